// The weighted cost of the thorough search: the wirelength it reckons on each move is the one
// the report prints, its normalisation by the first random walk, and the outline: the root
// shape it chooses fits when one can, and no floorplan that does not fit costs less than one
// that does.
#include "floorplan_cost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "benchmark_support.h"
#include "shape_curve.h"
#include "starts.h"
#include "thorough.h"
#include "wirelength.h"

namespace floorplan {

namespace {

// The blocks from `first` to before `end` of `leaves` as a balanced topology, its cuts turning
// at each level: a floorplan not far from a square.
void write_balanced(const symbols& leaves, std::size_t first, std::size_t end, bool side_by_side,
                    symbols& topology) {
  if (end - first == 1) {
    topology.push_back(leaves[first]);
    return;
  }
  const std::size_t middle = first + (end - first) / 2;
  write_balanced(leaves, first, middle, !side_by_side, topology);
  write_balanced(leaves, middle, end, !side_by_side, topology);
  topology.push_back(side_by_side ? SIDE_BY_SIDE_CUT : STACKED_CUT);
}

// Seeded topologies over every block of `blocks`: a walk of the search's moves from the chain,
// or from the balanced topology.
std::vector<symbols> walked_topologies(const netlist& blocks, int count, bool balanced = false) {
  symbols topology;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) continue;
    topology.push_back(static_cast<symbol>(number));
    if (topology.size() > 1 && !balanced) topology.push_back(SIDE_BY_SIDE_CUT);
  }
  if (balanced) {
    const symbols leaves = topology;
    topology.clear();
    write_balanced(leaves, 0, leaves.size(), true, topology);
  }
  std::mt19937 random(11);
  const draw_function draw = [&random] { return static_cast<int>(random() >> 1); };
  std::vector<symbols> walked;
  for (int k = 0; k < count; ++k) {
    topology = thorough_move(topology, draw);
    walked.push_back(topology);
  }
  return walked;
}

// A pin turned the wrong way, a block's place from its curve's point off by one, or a terminal
// left out shows here: the figure the search minimises is the one the report prints, and the
// one it reckons of a placement given whole.
TEST(WeightedCostTest, ItsWirelengthIsTheOneOfThePlacement) {
  const netlist blocks = read_small_example(true);
  shape_curves curves(block_leaves(blocks));
  weighted_cost cost(blocks, 0.5L, std::nullopt);
  weighted_cost in_outline(blocks, 0.5L, fixed_outline{1e6, 1e6});
  int turned = 0;
  for (const symbols& topology : walked_topologies(blocks, 200)) {
    ASSERT_TRUE(curves.evaluate(topology));
    // The cost within an outline of the placement itself, as the sizing of soft blocks asks it,
    // is the one reckoned of the curves.
    const long double reckoned = in_outline.cost(curves);
    EXPECT_NEAR(static_cast<double>(in_outline.placed_cost(curves.place())),
                static_cast<double>(reckoned), static_cast<double>(reckoned) * 1e-12);
    cost.cost(curves);
    const placement layout = curves.place();
    for (const placed_module& module : layout.modules) turned += module.turned ? 1 : 0;
    const long double exact = half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
    const floorplan_measures& measured = *cost.measures();
    EXPECT_NEAR(static_cast<double>(measured.wirelength), static_cast<double>(exact),
                static_cast<double>(exact) * 1e-12);
    // Soft blocks' sides are summed in double here, in long double there.
    EXPECT_NEAR(static_cast<double>(measured.width), static_cast<double>(layout.bounding_box.width),
                static_cast<double>(layout.bounding_box.width) * 1e-12);
    EXPECT_NEAR(static_cast<double>(measured.height),
                static_cast<double>(layout.bounding_box.height),
                static_cast<double>(layout.bounding_box.height) * 1e-12);
    EXPECT_EQ(measured.area, curves.cost());
  }
  EXPECT_GT(turned, 0);  // the walk put some blocks turned
}

// The costs of the walk come back as (1 - W) area / A0 + W HPWL / L0, A0 and L0 its means;
// before, the search had no scale to set its temperature by.
TEST(WeightedCostTest, TheFirstWalkSetsTheNormalisation) {
  const netlist blocks = read_small_example(true);
  shape_curves curves(block_leaves(blocks));
  const long double weight = 0.25L;
  weighted_cost cost(blocks, weight, std::nullopt);
  std::vector<floorplan_measures> measured;
  std::vector<long double> walked;
  for (const symbols& topology : walked_topologies(blocks, 50)) {
    ASSERT_TRUE(curves.evaluate(topology));
    walked.push_back(cost.cost(curves));
    measured.push_back(*cost.measures());
  }
  long double areas = 0;
  long double lengths = 0;
  for (const floorplan_measures& each : measured) {
    areas += each.area;
    lengths += each.wirelength;
  }
  const long double mean_area = areas / 50;
  const long double mean_length = lengths / 50;
  cost.normalise(walked);
  for (std::size_t k = 0; k < walked.size(); ++k) {
    SCOPED_TRACE(k);
    const long double expected =
        (1 - weight) * measured[k].area / mean_area + weight * measured[k].wirelength / mean_length;
    EXPECT_NEAR(static_cast<double>(walked[k]), static_cast<double>(expected), 1e-12);
  }
  // Afterwards each floorplan costs the same under the same normalisation.
  ASSERT_TRUE(curves.evaluate(walked_topologies(blocks, 50).back()));
  EXPECT_EQ(cost.cost(curves), walked.back());
}

// Outlines a hair larger than a floorplan's own: the chosen root shape fits whenever one of the
// root curve does, and is the least of those in area unless area has no weight, else the one
// least penalised with its area; and every
// floorplan that fits costs less than every one that does not. Seeking a fit first keeps all of
// that and what a fit costs; only a miss's cost leaves its wirelength unreckoned.
TEST(WeightedCostTest, TheOutlineChoosesAShapeThatFitsAndRanksFittingFirst) {
  const netlist blocks = read_small_example(true);
  shape_curves curves(block_leaves(blocks));
  const std::vector<symbols> topologies = walked_topologies(blocks, 60);
  for (const long double weight : {0.0L, 0.5L, 1.0L}) {
    for (const std::size_t sample : {std::size_t{5}, std::size_t{30}}) {
      ASSERT_TRUE(curves.evaluate(topologies[sample]));
      const shape_point middle = curves.root_curve()[curves.root_curve().size() / 2];
      const fixed_outline outline{middle.width * (1 + 1e-6), middle.height * (1 + 1e-6)};
      weighted_cost weighing(blocks, weight, outline);
      for (const bool seeking : {false, true}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(weight)) + " " + std::to_string(sample) +
                     (seeking ? " seeking a fit" : ""));
        weighted_cost cost(blocks, weight, outline);
        if (seeking) {
          EXPECT_TRUE(cost.fit_first());
        }
        long double worst_fitting = -HUGE_VALL;
        long double best_missing = HUGE_VALL;
        for (const symbols& topology : topologies) {
          ASSERT_TRUE(curves.evaluate(topology));
          const long double weighed = weighing.cost(curves);
          const long double reckoned = cost.cost(curves);
          const std::vector<shape_point>& root = curves.root_curve();
          long double least_fitting = HUGE_VALL;
          for (const shape_point& shape : root) {
            if (shape.width <= outline.width && shape.height <= outline.height) {
              least_fitting = std::min(least_fitting, static_cast<long double>(shape.width) *
                                                          static_cast<long double>(shape.height));
            }
          }
          const floorplan_measures& measured = *cost.measures();
          EXPECT_EQ(measured.fits, least_fitting != HUGE_VALL);
          EXPECT_EQ(measured.wirelength_reckoned, weight > 0 && (measured.fits || !seeking));
          if (measured.fits) {
            if (weight < 1) {  // else area counts for nothing
              EXPECT_EQ(measured.area, least_fitting);
            }
            const shape_point& chosen = root[curves.chosen()];
            EXPECT_LE(chosen.width, outline.width);
            EXPECT_LE(chosen.height, outline.height);
            EXPECT_EQ(reckoned, weighed);
            worst_fitting = std::max(worst_fitting, reckoned);
          } else {
            // Of the shapes that all miss, the one whose area and excess together cost least.
            const auto missing_terms = [&](const shape_point& shape) {
              const auto width = static_cast<long double>(shape.width);
              const auto height = static_cast<long double>(shape.height);
              return (seeking ? 1 : 1 - weight) * width * height +
                     OUTLINE_PENALTY * outline_excess(outline, width, height);
            };
            const long double chosen_terms = missing_terms(root[curves.chosen()]);
            for (const shape_point& shape : root) {
              EXPECT_LE(chosen_terms, missing_terms(shape) * (1 + 1e-12L));
            }
            best_missing = std::min(best_missing, reckoned);
          }
        }
        EXPECT_NE(worst_fitting, -HUGE_VALL);  // the sample itself fits
        EXPECT_NE(best_missing, HUGE_VALL);
        EXPECT_LT(worst_fitting, best_missing);
      }
    }
  }
  weighted_cost free(blocks, 0.5L, std::nullopt);
  EXPECT_FALSE(free.fit_first());  // no outline to seek
}

// Blocks of whole sides in an outline of whole sides often touch it: a row of four blocks 100
// by 10 fits an outline 100 wide to the last digit, as the report judges it from the
// placement, while one a hair narrower misses. A margin that only shrinks the outline would
// have the search never see such a fit, and seek one to its end.
TEST(WeightedCostTest, AFloorplanTouchingTheOutlineFits) {
  netlist blocks;
  for (const long double width : {10.0L, 20.0L, 30.0L, 40.0L}) {
    blocks.add_block(hard_block("b" + std::to_string(static_cast<int>(width)), width, 10));
  }
  const symbols row = {0, 1, SIDE_BY_SIDE_CUT, 2, SIDE_BY_SIDE_CUT, 3, SIDE_BY_SIDE_CUT};
  shape_curves curves(block_leaves(blocks));
  const struct {
    fixed_outline outline;
    bool fits;
  } cases[] = {
      {{100, 11}, true},
      {{100, 10}, true},
      {{100 * (1 - 1e-12L), 11}, false},
      {{99, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.outline.width)) + " x " +
                 std::to_string(static_cast<double>(c.outline.height)));
    for (const long double weight : {0.0L, 0.5L}) {
      weighted_cost cost(blocks, weight, c.outline);
      ASSERT_TRUE(curves.evaluate(row));
      cost.cost(curves);
      EXPECT_EQ(cost.measures()->fits, c.fits);
      const rectangle extent = curves.place().bounding_box;
      EXPECT_EQ(extent.width <= c.outline.width && extent.height <= c.outline.height, c.fits);
    }
  }
}

// How far a floorplan misses an outline of one enormous side, or of tiny ones, still tells
// misses apart: their costs differ as the model here says (the area and wirelength terms, or the
// whole area alone while seeking a fit, and OUTLINE_PENALTY times the log of each side's excess),
// and stay within a double. A mark of a fitting floorplan's worst cost reckoned from the
// outline's own area (5e26 for 1e25 by 50) would swallow the differences, and an excess over an
// area of 1e-600 would pass 1e600.
TEST(WeightedCostTest, MissesOfExtremeOutlinesStayApart) {
  const netlist blocks = read_small_example(true);
  shape_curves curves(block_leaves(blocks));
  const std::vector<symbols> topologies = walked_topologies(blocks, 40);
  const fixed_outline outlines[] = {
      {1e25L, 50}, {50, 1e25L}, {1e-300L, 1e-300L}, {1e-300L, 1e300L}};
  for (const fixed_outline& outline : outlines) {
    for (const long double weight : {0.0L, 0.5L, 1.0L}) {
      for (const bool seeking : {false, true}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(outline.width)) + " x " +
                     std::to_string(static_cast<double>(outline.height)) + ", weight " +
                     std::to_string(static_cast<double>(weight)) + (seeking ? ", seeking" : ""));
        weighted_cost cost(blocks, weight, outline);
        if (seeking) cost.fit_first();
        // Before the walk is normalised its means are 1.
        const auto model = [&](const floorplan_measures& measured) {
          const long double over =
              std::log(std::max(measured.width, outline.width) / outline.width) +
              std::log(std::max(measured.height, outline.height) / outline.height);
          const long double terms =
              seeking ? measured.area : (1 - weight) * measured.area + weight * measured.wirelength;
          return terms + OUTLINE_PENALTY * over;
        };
        std::vector<std::pair<long double, long double>> missing;  // cost, model
        for (const symbols& topology : topologies) {
          ASSERT_TRUE(curves.evaluate(topology));
          const long double reckoned = cost.cost(curves);
          EXPECT_TRUE(std::isfinite(static_cast<double>(reckoned)))
              << static_cast<double>(reckoned);
          if (!cost.measures()->fits) missing.emplace_back(reckoned, model(*cost.measures()));
        }
        ASSERT_GT(missing.size(), 1U);
        for (std::size_t k = 1; k < missing.size(); ++k) {
          const long double expected = missing[k].second - missing[0].second;
          const long double found = missing[k].first - missing[0].first;
          EXPECT_NEAR(static_cast<double>(found), static_cast<double>(expected),
                      1e-9 * (1 + std::fabs(static_cast<double>(expected))));
        }
      }
    }
  }
}

// A search that wants a cost only below a limit is told every cost below it to the last bit, and
// is turned away only where the whole cost passes the limit: by the curves giving up above the
// cost's area limit, by the cost stopping before it places the floorplan, or partway through its
// nets. A floor of the cost that rose above it, or a limit taken one rounding too tight, would
// turn away a move the search takes.
TEST(WeightedCostTest, ACostStopsShortOnlyWhereItPassesItsLimit) {
  const netlist blocks = read_benchmark(FLOORPLAN_SOURCE_DIR "/bench/sets/hard49");
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  long double area = 0;
  for (const leaf_shapes& each : leaves) area += each.area;
  shape_curves curves(leaves);
  // Floorplans far from a square and near it: these fit the roomier outline.
  std::vector<symbols> topologies = walked_topologies(blocks, 40);
  for (symbols& each : walked_topologies(blocks, 40, true)) topologies.push_back(std::move(each));
  int curves_gave_up = 0;
  int before_placing = 0;
  int partway = 0;
  int told = 0;
  for (const long double weight : {0.25L, 0.5L, 1.0L}) {
    // No outline (the area term weighs most), and outlines that the walk misses.
    for (const long double room : {0.0L, 1.1L, 3.0L}) {
      SCOPED_TRACE("weight " + std::to_string(static_cast<double>(weight)) + ", room " +
                   std::to_string(static_cast<double>(room)));
      const long double side = std::sqrt(room * area);
      weighted_cost cost(blocks, weight,
                         room > 0 ? std::optional<fixed_outline>({side, side}) : std::nullopt);
      std::vector<long double> walked;
      for (const symbols& topology : topologies) {
        ASSERT_TRUE(curves.evaluate(topology));
        walked.push_back(cost.cost(curves));
      }
      cost.normalise(walked);
      for (const symbols& topology : topologies) {
        ASSERT_TRUE(curves.evaluate(topology));
        const long double whole = cost.cost(curves);
        const long double wirelength = cost.measures()->wirelength;
        for (const long double share : {0.001L, 0.1L, 0.5L, 0.9L, 0.99L, 0.999L, 1.0L, 1.01L}) {
          for (const long double allowance : {0.0L, whole * 1e-4L}) {
            const cost_limit limit{whole * share - allowance, allowance};
            ASSERT_TRUE(curves.evaluate(topology, cost.area_limit(limit)));
            const long double limited = cost.cost(curves, limit);
            if (!cost.gave_up()) {
              ++told;
              EXPECT_EQ(limited, whole);
              EXPECT_EQ(cost.measures()->wirelength, wirelength);
              continue;
            }
            EXPECT_TRUE(limit.passed_by(whole)) << static_cast<double>(share);
            EXPECT_TRUE(limit.passed_by(limited)) << static_cast<double>(share);
            if (curves.gave_up()) {
              ++curves_gave_up;
            } else if (cost.measures()->wirelength == 0) {
              ++before_placing;
            } else {
              EXPECT_LT(cost.measures()->wirelength, wirelength);
              ++partway;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(told, 0);
  EXPECT_GT(curves_gave_up, 0);
  EXPECT_GT(before_placing, 0);
  EXPECT_GT(partway, 0);
}

// A floor beside of a move is never more than its cost in place, so that a search turns away on
// it only what it would turn away anyway: over exchanges from a walk of kept topologies, with no
// outline and with outlines that floorplans fit or miss, and a row that touches its outline to
// the last digit, which only the placement judges a fit. Where the cost reckons no wirelength
// the floor is the cost itself.
TEST(WeightedCostTest, AFloorBesideIsNoMoreThanTheCostInPlace) {
  const netlist blocks = read_benchmark(FLOORPLAN_SOURCE_DIR "/bench/sets/hard49");
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  long double area = 0;
  for (const leaf_shapes& each : leaves) area += each.area;
  std::mt19937 random(5);
  const draw_function draw = [&random] { return static_cast<int>(random() >> 1); };
  int equal = 0;
  for (const long double weight : {0.0L, 0.5L, 1.0L}) {
    for (const long double room : {0.0L, 1.1L, 3.0L}) {
      for (const bool seeking : {false, true}) {
        SCOPED_TRACE("weight " + std::to_string(static_cast<double>(weight)) + ", room " +
                     std::to_string(static_cast<double>(room)) + (seeking ? ", seeking" : ""));
        const long double side = std::sqrt(room * area);
        weighted_cost cost(blocks, weight,
                           room > 0 ? std::optional<fixed_outline>({side, side}) : std::nullopt);
        if (seeking) cost.fit_first();
        shape_curves curves(leaves);
        for (const symbols& topology : walked_topologies(blocks, 30, true)) {
          ASSERT_TRUE(curves.evaluate(topology));
          curves.keep();
          symbols moved;
          move_made made;
          ASSERT_TRUE(exchange_move(topology, draw, moved, made));
          curves.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                                   static_cast<std::size_t>(made.second_end));
          const long double floor = cost.incremental_lower_bound(curves);
          ASSERT_TRUE(curves.evaluate(moved));
          const long double whole = cost.cost(curves);
          EXPECT_LE(floor, whole);
          if (!cost.measures()->wirelength_reckoned) {
            EXPECT_EQ(floor, whole);
            ++equal;
          }
        }
      }
    }
  }
  EXPECT_GT(equal, 0);
  // Four blocks in a row, 100 by 10 in any order, in an outline of 100 by 10.
  netlist row_blocks;
  for (const long double width : {10.0L, 20.0L, 30.0L, 40.0L}) {
    row_blocks.add_block(hard_block("b" + std::to_string(static_cast<int>(width)), width, 10));
  }
  const symbols row = {0, 1, SIDE_BY_SIDE_CUT, 2, SIDE_BY_SIDE_CUT, 3, SIDE_BY_SIDE_CUT};
  shape_curves curves(block_leaves(row_blocks));
  weighted_cost cost(row_blocks, 0.5L, fixed_outline{100, 10});
  ASSERT_TRUE(curves.evaluate(row));
  curves.keep();
  curves.evaluate_exchange(0, 3);  // the first block and the third
  const long double floor = cost.incremental_lower_bound(curves);
  const symbols exchanged = {2, 1, SIDE_BY_SIDE_CUT, 0, SIDE_BY_SIDE_CUT, 3, SIDE_BY_SIDE_CUT};
  ASSERT_TRUE(curves.evaluate(exchanged));
  const long double whole = cost.cost(curves);
  EXPECT_TRUE(cost.measures()->fits);
  EXPECT_LE(floor, whole);
}

}  // namespace

namespace {

// The area alone asked of a floorplan's measures, as a search that places without curves asks
// it (the B*-tree search, the compaction), is what the curves reckon of the same floorplan: its
// area, times the penalty beyond the aspect bounds. A penalty left out, or taken of the ratio
// the wrong way up, shows on the bounds that the walk's floorplans pass.
TEST(FloorplanCostTest, TheAreaAloneOfMeasuresIsTheCurvesOwnCost) {
  const netlist blocks = read_small_example(false);
  const struct {
    const char* name;
    aspect_bounds bounds;
  } cases[] = {{"the default bounds", {}},
               {"narrow bounds", {0.9L, 1.1L}},
               {"wide floorplans only", {3, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shape_curves curves(block_leaves(blocks));
    curves.bound_aspect(c.bounds);
    floorplan_cost area_alone(c.bounds);
    int penalised = 0;
    for (const symbols& topology : walked_topologies(blocks, 60)) {
      ASSERT_TRUE(curves.evaluate(topology));
      const placement layout = curves.place();
      floorplan_measures measured;
      measured.width = layout.bounding_box.width;
      measured.height = layout.bounding_box.height;
      measured.area = measured.width * measured.height;
      const long double cost = area_alone.cost(measured);
      EXPECT_NEAR(static_cast<double>(cost), static_cast<double>(curves.cost()),
                  static_cast<double>(curves.cost()) * 1e-12);
      penalised += cost > measured.area ? 1 : 0;
    }
    if (c.bounds.low > 1) {
      EXPECT_GT(penalised, 0);  // the walk's floorplans are near square
    }
  }
}

// The choice among starts weighs a start's ending floorplan as its search weighed it: a fit by
// the same (1 - W) area / A0 + W HPWL / L0, a miss (the search seeking a fit first) by its area
// and penalty, the same amount above another miss as the search's cost puts it.
TEST(FloorplanCostTest, TheChoiceAmongStartsWeighsAsTheSearch) {
  const netlist blocks = read_small_example(true);
  const fixed_outline outline{30, 30};
  for (const long double weight : {0.0L, 0.3L, 1.0L}) {
    SCOPED_TRACE(static_cast<double>(weight));
    weighted_cost cost(blocks, weight, outline);
    std::vector<long double> walked;
    for (const long double side : {20.0L, 24.0L, 28.0L}) {
      floorplan_measures measured;
      measured.width = side;
      measured.height = side + 1;
      measured.area = side * (side + 1);
      measured.wirelength = 10 * side;
      walked.push_back(cost.cost(measured));
    }
    cost.normalise(walked);
    const auto outcome_of = [&cost](const floorplan_measures& measured, bool fits) {
      start_outcome outcome;
      outcome.ending_cost = measured.area;
      outcome.wirelength = measured.wirelength;
      outcome.fits = fits;
      outcome.miss_penalty =
          fits ? 0 : outline_penalty(*cost.outline(), measured.width, measured.height);
      outcome.weighing = cost.weighing();
      return outcome;
    };
    floorplan_measures fit;
    fit.width = 25;
    fit.height = 22;
    fit.area = 25 * 22;
    fit.wirelength = 260;
    const long double search_cost = cost.cost(fit);
    const long double chosen = choice_costs({outcome_of(fit, true)})[0];
    EXPECT_NEAR(static_cast<double>(chosen), static_cast<double>(search_cost),
                static_cast<double>(search_cost) * 1e-15);
    ASSERT_TRUE(cost.fit_first());
    floorplan_measures near_miss = fit;
    near_miss.width = 33;
    near_miss.area = 33 * 22;
    near_miss.fits = false;
    floorplan_measures far_miss = near_miss;
    far_miss.height = 40;
    far_miss.area = 33 * 40;
    const long double search_rise = cost.cost(far_miss) - cost.cost(near_miss);
    const std::vector<long double> chosen_misses =
        choice_costs({outcome_of(near_miss, false), outcome_of(far_miss, false)});
    EXPECT_NEAR(static_cast<double>(chosen_misses[1] - chosen_misses[0]),
                static_cast<double>(search_rise), static_cast<double>(search_rise) * 1e-12);
  }
}

}  // namespace

}  // namespace floorplan
