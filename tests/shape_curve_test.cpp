#include "shape_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "anneal.h"
#include "floorplan.h"
#include "geometry.h"
#include "test_support.h"
#include "thorough.h"

namespace floorplan {

namespace {

// Shapes as the curves hold them, in double.
using shape = std::pair<double, double>;

// The area and aspect ratio of a shape, reckoned in long double as the cost is.
long double area_of(double width, double height) {
  return static_cast<long double>(width) * height;
}
long double ratio_of(double width, double height) {
  return static_cast<long double>(width) / height;
}

// The floorplan's shape with module k turned when bit k of `turns` is set: the plain recursive
// evaluation of the postfix expression.
shape shape_with(const std::string& topology, node* const* modules, unsigned turns) {
  std::vector<shape> stack;
  int leaf = 0;
  for (const char c : topology) {
    if (!is_cut_operator(c)) {
      const node& record = *find_module(modules, c);
      const bool turned = ((turns >> leaf++) & 1U) != 0;
      const auto width = static_cast<double>(record.x[0]);
      const auto height = static_cast<double>(record.y[0]);
      stack.emplace_back(turned ? height : width, turned ? width : height);
      continue;
    }
    const shape second = stack.back();
    stack.pop_back();
    const shape first = stack.back();
    stack.pop_back();
    stack.push_back(c == 'V'
                        ? shape{first.first + second.first, std::max(first.second, second.second)}
                        : shape{std::max(first.first, second.first), first.second + second.second});
  }
  return stack.back();
}

// Modules of `names`, with areas from 1 to 60 and aspect ratios from 0.25 to 4 drawn from
// `random`.
void add_random_modules(std::mt19937& random, const std::string& names, module_table& modules) {
  std::uniform_real_distribution<long double> area(1, 60);
  std::uniform_real_distribution<long double> ratio(0.25L, 4);
  for (const char name : names) modules.add().set(name, ratio(random), area(random));
}

// The penalty factor beyond the aspect bounds, as the README states it: the square of the
// factor by which the ratio lies beyond the nearer bound.
long double penalty_of(long double ratio) {
  const long double beyond = ratio > 2 ? ratio / 2 : ratio < 0.5L ? 0.5L / ratio : 1;
  return beyond * beyond;
}

// The cost over the root shapes `front`: the least area of those within the aspect bounds, or,
// when none lies within them, the least penalised area.
struct front_cost {
  long double cost = -1;
  bool bounded = false;  // taken within the bounds
};
front_cost cost_over(const std::set<shape>& front) {
  front_cost bounded{-1, true};
  front_cost penalised{-1, false};
  for (const shape& s : front) {
    const long double a = area_of(s.first, s.second);
    const long double r = ratio_of(s.first, s.second);
    if (r >= MIN_ASPECT_RATIO && r <= MAX_ASPECT_RATIO) {
      if (bounded.cost < 0 || a < bounded.cost) bounded.cost = a;
    }
    const long double penalty = a * penalty_of(r);
    if (penalised.cost < 0 || penalty < penalised.cost) penalised.cost = penalty;
  }
  return bounded.cost >= 0 ? bounded : penalised;
}

// Against every orientation of every module: the curve is exactly the shapes that none beats
// in both dimensions, its least area is the least of all, and the cost is the least area of
// those shapes within the bounds (or the least penalised one), the chosen shape giving it.
TEST(ShapeCurveTest, CurveIsTheParetoFrontOfEveryOrientation) {
  std::mt19937 random(10);
  std::uniform_real_distribution<long double> area(1, 30);
  std::uniform_real_distribution<long double> ratio(0.25L, 4);
  const std::string pool = "abcdefgijk";
  for (int trial = 0; trial < 300; ++trial) {
    const std::string names = pool.substr(0, 2 + trial % 9);
    module_table modules;
    for (const char name : names) {
      // Now and then a square module, whose two orientations are one shape.
      modules.add().set(name, trial % 7 == 0 ? 1 : ratio(random), area(random));
    }
    const std::string topology = random_topology(random, names);
    SCOPED_TRACE(topology);

    std::vector<shape> every;
    for (unsigned turns = 0; turns < (1U << names.size()); ++turns) {
      every.push_back(shape_with(topology, modules.slots(), turns));
    }
    std::set<shape> front;
    for (const shape& candidate : every) {
      const bool beaten = std::any_of(every.begin(), every.end(), [&](const shape& other) {
        return other != candidate && other.first <= candidate.first &&
               other.second <= candidate.second;
      });
      if (!beaten) front.insert(candidate);
    }

    shape_curves curves(modules.slots());
    ASSERT_TRUE(curves.evaluate(topology));
    std::set<shape> curve;
    for (const shape_point& point : curves.root_curve()) curve.emplace(point.width, point.height);
    EXPECT_EQ(curve, front);
    EXPECT_EQ(curves.root_curve().size(), front.size());  // no shape twice

    // The cost is taken over the root's shapes, the front: a dominated shape is no candidate.
    long double least = 0;
    for (const shape& s : front) {
      const long double a = area_of(s.first, s.second);
      if (least == 0 || a < least) least = a;
    }
    long double curve_least = area_of(curves.root_curve()[0].width, curves.root_curve()[0].height);
    for (const shape_point& point : curves.root_curve()) {
      curve_least = std::min(curve_least, area_of(point.width, point.height));
    }
    EXPECT_EQ(curve_least, least);
    const front_cost expected = cost_over(front);
    EXPECT_EQ(curves.cost(), expected.cost);
    const shape_point& chosen = curves.root_curve()[curves.chosen()];
    if (expected.bounded) {
      EXPECT_EQ(area_of(chosen.width, chosen.height), curves.cost());
    }
  }
}

// The shapes of `every` that no other beats in both dimensions, each once.
std::set<shape> front_of(std::vector<shape> every) {
  std::sort(every.begin(), every.end());
  std::set<shape> front;
  for (const shape& candidate : every) {
    // In increasing width, then height: beaten by none before it when lower than all of them.
    if (front.empty() || candidate.second < front.rbegin()->second) front.insert(candidate);
  }
  return front;
}

// A walk whose sum rounds to the width (side by side) or the height (stacked) of the shape it
// kept last makes a shape that beats that one: the curve holds the new one alone, never a
// shape that another beats.
TEST(ShapeCurveTest, ShapesThatTieByRoundingLeaveOnlyTheBetterOne) {
  const double just_over_one = std::nextafter(1.0, 2.0);
  const auto leaf_of = [](const std::vector<shape>& shapes) {
    leaf_shapes leaf;
    for (const shape& each : shapes) {
      leaf.shapes.push_back({each.first, each.second, static_cast<int>(leaf.sides.size()), -1});
      leaf.sides.push_back({each.first, each.second, false});
    }
    leaf.area = shapes.front().first * shapes.front().second;
    return leaf;
  };
  struct tie_case {
    const char* label;
    std::vector<shape> first;
    std::vector<shape> second;
    symbol cut;
    std::vector<shape> curve;
  };
  // 1 + 4 and just over 1 + 4 both round to 5.
  const tie_case cases[] = {
      {"side by side", {{1, 10}, {just_over_one, 9}}, {{4, 5}}, SIDE_BY_SIDE_CUT, {{5, 9}}},
      {"stacked", {{9, just_over_one}, {10, 1}}, {{5, 4}}, STACKED_CUT, {{9, 5}}},
  };
  for (const tie_case& each : cases) {
    SCOPED_TRACE(each.label);
    shape_curves curves({leaf_of(each.first), leaf_of(each.second)});
    ASSERT_TRUE(curves.evaluate(symbols{0, 1, each.cut}));
    std::vector<shape> curve;
    for (const shape_point& point : curves.root_curve()) {
      curve.emplace_back(point.width, point.height);
    }
    EXPECT_EQ(curve, each.curve);
  }
}

// Taking each cut either way, the curve is exactly the shapes that none beats over every
// orientation of every module and every direction of every cut, and the cost is taken over
// them. The chosen topology, its cuts taken as written, offers the chosen shape among its
// own, and places its modules soundly.
TEST(ShapeCurveTest, CutsTakenEitherWayMakeTheFrontOfEveryDirection) {
  std::mt19937 random(15);
  const std::string pool = "abcdefg";
  for (int trial = 0; trial < 120; ++trial) {
    const std::string names = pool.substr(0, 2 + trial % 6);
    module_table modules;
    add_random_modules(random, names, modules);
    const std::string topology = random_topology(random, names);
    SCOPED_TRACE(topology);
    std::vector<std::size_t> cuts;
    for (std::size_t k = 0; k < topology.size(); ++k) {
      if (is_cut_operator(topology[k])) cuts.push_back(k);
    }

    std::vector<shape> every;
    for (unsigned ways = 0; ways < (1U << cuts.size()); ++ways) {
      std::string written = topology;
      for (std::size_t k = 0; k < cuts.size(); ++k) {
        written[cuts[k]] = ((ways >> k) & 1) != 0 ? 'V' : 'H';
      }
      for (unsigned turns = 0; turns < (1U << names.size()); ++turns) {
        every.push_back(shape_with(written, modules.slots(), turns));
      }
    }
    const std::set<shape> front = front_of(every);

    shape_curves either(modules.slots(), cut_ways::either);
    ASSERT_TRUE(either.evaluate(topology));
    std::set<shape> curve;
    for (const shape_point& point : either.root_curve()) curve.emplace(point.width, point.height);
    EXPECT_EQ(curve, front);
    EXPECT_EQ(either.root_curve().size(), front.size());
    EXPECT_EQ(either.cost(), cost_over(front).cost);

    const std::string chosen = either.chosen_topology();
    ASSERT_EQ(chosen.size(), topology.size());
    for (std::size_t k = 0; k < topology.size(); ++k) {
      EXPECT_EQ(is_cut_operator(chosen[k]), is_cut_operator(topology[k]));
      if (!is_cut_operator(topology[k])) {
        EXPECT_EQ(chosen[k], topology[k]);
      }
    }
    const shape_point& shape_chosen = either.root_curve()[either.chosen()];
    shape_curves as_chosen(modules.slots());
    ASSERT_TRUE(as_chosen.evaluate(chosen));
    EXPECT_TRUE(std::any_of(
        as_chosen.root_curve().begin(), as_chosen.root_curve().end(), [&](const shape_point& p) {
          return p.width == shape_chosen.width && p.height == shape_chosen.height;
        }));
    const placement result = either.place();
    EXPECT_EQ(result.bounding_box.width, shape_chosen.width);
    EXPECT_EQ(result.bounding_box.height, shape_chosen.height);
    expect_sound_geometry(result, chosen, modules.slots());
  }
}

// The chosen shape's placement is sound floorplan geometry, with its bounding box the chosen shape.
TEST(ShapeCurveTest, PlacementOfTheChosenShapeIsSound) {
  std::mt19937 random(11);
  std::string pool = "0123456789abcdefgijklmnopqrstuvwxyz";
  for (int trial = 0; trial < 300; ++trial) {
    std::shuffle(pool.begin(), pool.end(), random);
    const std::string names = pool.substr(0, 2 + trial % 34);
    module_table modules;
    add_random_modules(random, names, modules);
    const std::string topology = random_topology(random, names);
    SCOPED_TRACE(topology);
    shape_curves curves(modules.slots());
    ASSERT_TRUE(curves.evaluate(topology));
    const placement result = curves.place();
    const shape_point& chosen = curves.root_curve()[curves.chosen()];
    EXPECT_EQ(result.bounding_box.width, chosen.width);
    EXPECT_EQ(result.bounding_box.height, chosen.height);
    ASSERT_EQ(result.modules.size(), names.size());
    expect_sound_geometry(result, topology, modules.slots());
  }
}

// One set of curves evaluating topology after topology, which takes the curves of the subtrees
// each shares with the kept one, gives what fresh curves give: along a walk that keeps some of
// its moves and evaluates the rest from there, across refused topologies, and across
// topologies of other lengths kept in between.
TEST(ShapeCurveTest, EvaluationsInTurnEqualFreshOnes) {
  std::mt19937 random(12);
  const std::string names = "0123456789abcdefgijk";
  module_table modules;
  add_random_modules(random, names, modules);
  const draw_function draw = [&random] { return static_cast<int>(random() >> 1); };
  const auto expect_fresh = [&modules](const shape_curves& reused, const std::string& topology) {
    SCOPED_TRACE(topology);
    shape_curves fresh(modules.slots());
    ASSERT_TRUE(fresh.evaluate(topology));
    ASSERT_EQ(reused.root_curve().size(), fresh.root_curve().size());
    for (std::size_t k = 0; k < fresh.root_curve().size(); ++k) {
      EXPECT_EQ(reused.root_curve()[k].width, fresh.root_curve()[k].width);
      EXPECT_EQ(reused.root_curve()[k].height, fresh.root_curve()[k].height);
    }
    EXPECT_EQ(reused.cost(), fresh.cost());
    EXPECT_EQ(reused.chosen(), fresh.chosen());
    const placement kept = reused.place();
    const placement made = fresh.place();
    ASSERT_EQ(kept.modules.size(), made.modules.size());
    for (std::size_t k = 0; k < made.modules.size(); ++k) {
      EXPECT_EQ(kept.modules[k].name, made.modules[k].name);
      EXPECT_EQ(kept.modules[k].shape.x, made.modules[k].shape.x);
      EXPECT_EQ(kept.modules[k].shape.y, made.modules[k].shape.y);
      EXPECT_EQ(kept.modules[k].turned, made.modules[k].turned);
    }
  };

  shape_curves reused(modules.slots());
  // A short topology kept first, whose cut the longer one then holds.
  ASSERT_TRUE(reused.evaluate("01V"));
  reused.keep();
  std::string topology = "01V" + random_topology(random, names.substr(2)) + "H";
  for (int step = 0; step < 600; ++step) {
    if (step % 50 == 25) {
      // Refused, and then not kept: the walk goes on from the topology kept before.
      EXPECT_FALSE(reused.evaluate(topology.substr(0, topology.size() - 2) + "zV"));
      reused.keep();
    }
    if (step % 50 == 40) {
      const std::string shorter = random_topology(random, names.substr(0, 3 + step % 17));
      ASSERT_TRUE(reused.evaluate(shorter));
      expect_fresh(reused, shorter);
      if (step % 100 == 40) reused.keep();
    }
    // Every move from the topology kept last; one in three is kept in turn.
    const std::string next = randomize(topology, draw);
    ASSERT_TRUE(reused.evaluate(next));
    expect_fresh(reused, next);
    if (step % 3 == 0) {
      topology = next;
      reused.keep();
      // Kept twice, or evaluated again once kept: nothing changes.
      if (step % 9 == 0) reused.keep();
      if (step % 9 == 3) {
        ASSERT_TRUE(reused.evaluate(topology));
        expect_fresh(reused, topology);
      }
    }
  }
  // Curves let go are used again: a kept and a last topology hold at most one curve per name.
  EXPECT_LE(reused.curves_held(), 2 * names.size());
}

// Modules of `names` drawn from `random`, as the curves over them take them.
node* const* random_modules(std::mt19937& random, const std::string& names, module_table& modules) {
  add_random_modules(random, names, modules);
  return modules.slots();
}

// What a walk of evaluations from a kept topology starts from: modules of `names` and draws,
// both from `random` seeded with `seed`, and curves that keep a random topology of those names
// (drawn again while the curves refuse it, as curves that take cuts either way may).
struct kept_walk {
  kept_walk(unsigned seed, const std::string& names, cut_ways ways = cut_ways::as_written)
      : random(seed),
        reused(random_modules(random, names, modules), ways),
        topology(random_topology(random, names)) {
    while (!reused.evaluate(topology)) {
      EXPECT_EQ(ways, cut_ways::either) << "refused as written: " << topology;
      topology = random_topology(random, names);
    }
    reused.keep();
  }
  kept_walk(const kept_walk&) = delete;
  kept_walk& operator=(const kept_walk&) = delete;

  std::mt19937 random;
  module_table modules;
  const draw_function draw = [this] { return static_cast<int>(random() >> 1); };
  shape_curves reused;
  std::string topology;
};

// Checks the evaluation that `reused` made under `bound` against `fresh`, which evaluated the
// same topology whole: one that gave up says a cost above the bound, as the true cost is, and
// no more than the true cost; one that did not has the true cost. Returns whether it gave up.
bool expect_bounded(const shape_curves& reused, const shape_curves& fresh, long double bound) {
  if (!reused.gave_up()) {
    EXPECT_EQ(reused.cost(), fresh.cost());
    return false;
  }
  EXPECT_GT(fresh.cost(), bound);
  EXPECT_GT(reused.cost(), bound);
  EXPECT_LE(reused.cost(), fresh.cost());
  return true;
}

// An evaluation gives up only on a topology whose cost lies above the bound it is given, and
// then says a cost above that bound; one that does not give up has the cost fresh curves give.
// Evaluations given up are not kept, and those after them are evaluated from the kept one.
TEST(ShapeCurveTest, EvaluationsGiveUpOnlyAboveTheirBound) {
  kept_walk walk(13, "0123456789abcdefgijkl");
  const module_table& modules = walk.modules;
  shape_curves& reused = walk.reused;
  std::string& topology = walk.topology;
  int given_up = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string next = randomize(topology, walk.draw);
    SCOPED_TRACE(next);
    shape_curves fresh(modules.slots());
    ASSERT_TRUE(fresh.evaluate(next));
    // Bounds about the cost of the topology moved from, as a search gives them, and about the
    // move's own cost, to its exact value.
    for (const long double bound : {reused.cost() * 0.9L, reused.cost(), reused.cost() * 1.02L,
                                    fresh.cost() * 0.999L, fresh.cost(), fresh.cost() * 1.001L}) {
      ASSERT_TRUE(reused.evaluate(next, bound));
      if (expect_bounded(reused, fresh, bound)) {
        ++given_up;
        reused.keep();  // does nothing
      } else {
        EXPECT_EQ(reused.chosen(), fresh.chosen());
      }
    }
    if (step % 4 == 0) {
      ASSERT_TRUE(reused.evaluate(next));
      reused.keep();
      topology = next;
    }
  }
  EXPECT_GT(given_up, 100);
}

// An exchange or a turn of subtrees evaluated incrementally costs what the moved
// topology costs in place, gives up only above its bound, and leaves the kept evaluation as it
// was: the next evaluation from it, kept or not, given up or not, is what fresh curves give.
TEST(ShapeCurveTest, MovesEvaluatedIncrementallyCostWhatTheyCostInPlace) {
  kept_walk walk(14, "0123456789abcdefgijkl");
  const module_table& modules = walk.modules;
  shape_curves& reused = walk.reused;
  std::string& topology = walk.topology;
  int exchanges = 0;
  int turns = 0;
  int given_up = 0;
  for (int step = 0; step < 1500; ++step) {
    std::string next;
    move_made made;
    thorough_move(topology, repeated_cuts(topology), walk.draw, next, &made);
    SCOPED_TRACE(topology + " -> " + next);
    shape_curves fresh(modules.slots());
    ASSERT_TRUE(fresh.evaluate(next));
    exchanges += made.kind == move_made::exchange ? 1 : 0;
    turns += made.kind == move_made::turn ? 1 : 0;
    for (const long double bound : {HUGE_VALL, fresh.cost() * 1.001L, fresh.cost(),
                                    fresh.cost() * 0.999L, fresh.cost() * 0.9L}) {
      if (made.kind == move_made::exchange) {
        reused.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                                 static_cast<std::size_t>(made.second_end), bound);
      } else if (made.kind == move_made::turn) {
        reused.evaluate_turn(static_cast<std::size_t>(made.first_end), bound);
      } else {
        break;
      }
      if (expect_bounded(reused, fresh, bound)) ++given_up;
    }
    // In place from the kept topology: given up at times, and kept at times.
    ASSERT_TRUE(reused.evaluate(next, step % 5 == 1 ? fresh.cost() * 0.99L : HUGE_VALL));
    if (!reused.gave_up()) {
      EXPECT_EQ(reused.cost(), fresh.cost());
      if (step % 3 == 0) {
        reused.keep();
        topology = next;
      }
    }
  }
  EXPECT_GT(exchanges, 900);
  EXPECT_GT(turns, 25);
  EXPECT_GT(given_up, 500);
}

// Aimed at an outline, the cost is the least area of the box that holds both a root shape and
// the outline, whatever the shape's ratio; the chosen shape is, of those whose box is least,
// the one of least area, so a floorplan that fits takes its smallest fitting shape and costs
// the outline's area. Moves evaluated incrementally, given up or not, cost what they
// cost in place, and with cuts either way too. The default aim brings the usual cost back.
TEST(ShapeCurveTest, CurvesAimedAtAnOutlineCostTheBoxHoldingBoth) {
  int given_up = 0;  // mostly with cuts either way, whose incremental evaluations drop shapes
  for (const cut_ways ways : {cut_ways::as_written, cut_ways::either}) {
    kept_walk walk(15, "0123456789abcdefgijkl", ways);
    const std::string names = "0123456789abcdefgijkl";
    const module_table& modules = walk.modules;
    long double area = 0;
    for (const char name : names) {
      const node& module = *find_module(modules.slots(), name);
      area += module.x[0] * module.y[0];
    }
    // A wide outline that some floorplans fit, and one they never fit.
    const fixed_outline roomy{std::sqrt(2.6L * area), std::sqrt(2.6L * area) / 1.3L};
    const fixed_outline tight{std::sqrt(area / 2), std::sqrt(area / 2)};
    int fitting = 0;
    for (int step = 0; step < 600; ++step) {
      const fixed_outline& aim = step % 2 == 0 ? roomy : tight;
      walk.reused.aim_at(aim);
      std::string next;
      move_made made;
      if (ways == cut_ways::as_written) {
        thorough_move(walk.topology, repeated_cuts(walk.topology), walk.draw, next, &made);
      } else if (!exchange_move(walk.topology, walk.draw, next, made)) {
        continue;
      }
      shape_curves fresh(modules.slots(), ways);
      fresh.aim_at(aim);
      if (!fresh.evaluate(next)) continue;  // grown too long
      SCOPED_TRACE(walk.topology + " -> " + next);
      long double least = HUGE_VALL;
      long double least_area = HUGE_VALL;
      for (const shape_point& point : fresh.root_curve()) {
        const long double box = std::max<long double>(point.width, aim.width) *
                                std::max<long double>(point.height, aim.height);
        const long double point_area = area_of(point.width, point.height);
        if (box < least || (box == least && point_area < least_area)) {
          least = box;
          least_area = point_area;
        }
      }
      ASSERT_EQ(fresh.cost(), least);
      const shape_point& chosen = fresh.root_curve()[fresh.chosen()];
      EXPECT_EQ(area_of(chosen.width, chosen.height), least_area);
      if (least == aim.width * aim.height) {
        ++fitting;
        EXPECT_LE(chosen.width, aim.width);
        EXPECT_LE(chosen.height, aim.height);
      }
      for (const long double bound : {HUGE_VALL, least * 1.001L, least, least * 0.999L}) {
        if (made.kind == move_made::exchange) {
          walk.reused.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                                        static_cast<std::size_t>(made.second_end), bound);
        } else if (made.kind == move_made::turn) {
          walk.reused.evaluate_turn(static_cast<std::size_t>(made.first_end), bound);
        } else {
          break;
        }
        if (walk.reused.overgrown()) break;
        if (expect_bounded(walk.reused, fresh, bound)) ++given_up;
      }
      ASSERT_TRUE(walk.reused.evaluate(next));
      EXPECT_EQ(walk.reused.cost(), least);
      walk.reused.keep();
      walk.topology = next;
      // Without an aim, the usual cost again.
      walk.reused.aim_at({});
      shape_curves plain(modules.slots(), ways);
      ASSERT_TRUE(plain.evaluate(next));
      ASSERT_TRUE(walk.reused.evaluate(next));
      EXPECT_EQ(walk.reused.cost(), plain.cost());
      walk.reused.keep();
    }
    EXPECT_GT(fitting, 20);
  }
  EXPECT_GT(given_up, 100);
}

// Taking cuts either way, an exchange evaluated incrementally first drops the shapes
// that cannot lead to a cost within its bound. Still it gives up only above the bound, and
// otherwise costs what the exchanged topology costs in place, whole. That holds too for a
// bound just above a root shape beyond the aspect bounds that costs less than the cost: a
// shape within them, which goes first, may have been dropped (the walk over 21 modules meets
// that case). Curves that grow too long refuse the topology in place, and say nothing
// incrementally.
TEST(ShapeCurveTest, ExchangesEvaluatedIncrementallyWithCutsEitherWayCostWhatTheyCostInPlace) {
  for (const std::string names : {"0123456789abcdefgijkl", "0123456789abcdefg", "01234567"}) {
    SCOPED_TRACE(names);
    kept_walk walk(16, names, cut_ways::either);
    const module_table& modules = walk.modules;
    shape_curves& reused = walk.reused;
    std::string& topology = walk.topology;
    int given_up = 0;
    int beyond_bounds = 0;
    int refused = 0;
    for (int step = 0; step < 1000; ++step) {
      std::string next;
      move_made made;
      ASSERT_TRUE(exchange_move(topology, walk.draw, next, made));
      SCOPED_TRACE(topology + " -> " + next);
      shape_curves fresh(modules.slots(), cut_ways::either);
      if (!fresh.evaluate(next)) {
        EXPECT_FALSE(reused.evaluate(next));
        ++refused;
        continue;
      }
      long double least_beyond = HUGE_VALL;  // penalised, beyond the aspect bounds
      for (const shape_point& point : fresh.root_curve()) {
        const long double ratio = static_cast<long double>(point.width) / point.height;
        if (ratio < MIN_ASPECT_RATIO || ratio > MAX_ASPECT_RATIO) {
          least_beyond =
              std::min(least_beyond, area_of(point.width, point.height) * penalty_of(ratio));
        }
      }
      long double beyond_bound = HUGE_VALL;
      if (least_beyond < fresh.cost()) {
        ++beyond_bounds;
        beyond_bound = least_beyond * 1.0001L;
      }
      const long double kept_cost = reused.cost();
      for (const long double bound :
           {HUGE_VALL, fresh.cost() * 1.001L, fresh.cost(), fresh.cost() * 0.999L,
            fresh.cost() * 0.9L, kept_cost, kept_cost * 1.05L, kept_cost * 3, beyond_bound}) {
        reused.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                                 static_cast<std::size_t>(made.second_end), bound);
        if (!reused.overgrown() && expect_bounded(reused, fresh, bound)) ++given_up;
      }
      ASSERT_TRUE(reused.evaluate(next));
      EXPECT_EQ(reused.cost(), fresh.cost());
      if (step % 3 == 0) {
        reused.keep();
        topology = next;
      }
    }
    EXPECT_GT(given_up, 1500);
    EXPECT_GT(beyond_bounds, 50);
    if (names.size() > 10) {
      EXPECT_GT(refused, 10);
    }
  }
}

TEST(ShapeCurveTest, PenaltyBeyondTheBoundsIsTheSquareOfTheFactorBeyond) {
  struct penalty_case {
    long double ratio;
    long double penalty;
  };
  const penalty_case cases[] = {
      {1, 1}, {0.5L, 1}, {2, 1}, {4, 4}, {0.25L, 4}, {3, 2.25L}, {1.0L / 3, 2.25L}, {8, 16},
  };
  for (const penalty_case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.ratio));
    EXPECT_DOUBLE_EQ(static_cast<double>(aspect_penalty(c.ratio)), static_cast<double>(c.penalty));
  }

  // Unit squares in a row or a column: n by 1 costs its area n times the penalty.
  module_table squares;
  for (const char name : std::string("abcd")) squares.add().set(name, 1, 1);
  struct cost_case {
    const char* topology;
    long double cost;
  };
  const cost_case costs[] = {
      {"abV", 2},         {"abcVV", 3 * 2.25L}, {"abcHH", 3 * 2.25L}, {"abcdVVV", 4 * 4},
      {"abcdHHH", 4 * 4}, {"abVcdVH", 4},       {"abcdVVH", 6},  // a row of three on a: 3 by 2,
                                                                 // dead space and all, within the
                                                                 // bounds
  };
  shape_curves curves(squares.slots());
  for (const cost_case& c : costs) {
    SCOPED_TRACE(c.topology);
    ASSERT_TRUE(curves.evaluate(c.topology));
    EXPECT_DOUBLE_EQ(static_cast<double>(curves.cost()), static_cast<double>(c.cost));
  }
}

// Bounds set in place of the default ones: the cost is the least area within them, else the
// least area times the square of how far beyond them it lies. Unit squares: a row of four is 4
// by 1, two rows of two 2 by 2.
TEST(ShapeCurveTest, AspectBoundsSetInPlaceOfTheDefaultOnesGiveTheCost) {
  module_table squares;
  for (const char name : std::string("abcd")) squares.add().set(name, 1, 1);
  const struct {
    aspect_bounds bounds;
    const char* topology;
    long double cost;
  } cases[] = {
      {{}, "abcdVVV", 4 * 4},
      {{}, "abVcdVH", 4},
      {{0.1L, 10}, "abcdVVV", 4},
      {{5, 10}, "abcdVVV", 4 * 1.25L * 1.25L},
      {{5, 10}, "abVcdVH", 4 * 25},  // within the default bounds, not within these
      {{0.1L, 0.2L}, "abcdVVV", 4 * 20 * 20},
      {{0, HUGE_VALL}, "abcdVVV", 4},
      {{0, HUGE_VALL}, "abcdHHH", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.topology) + " within " + std::to_string(c.bounds.low) + " to " +
                 std::to_string(c.bounds.high));
    shape_curves curves(squares.slots());
    curves.bound_aspect(c.bounds);
    ASSERT_TRUE(curves.evaluate(c.topology));
    EXPECT_DOUBLE_EQ(static_cast<double>(curves.cost()), static_cast<double>(c.cost));
  }
}

TEST(ShapeCurveTest, NamesWithoutAPlainModuleAreRefused) {
  module_table modules;
  modules.add().set('a', 1, 4);
  modules.add().set('z', 1, 0);  // area 0: no shape
  shape_curves curves(modules.slots());
  EXPECT_TRUE(curves.evaluate("aaV"));
  EXPECT_FALSE(curves.evaluate("abV"));
  EXPECT_FALSE(curves.evaluate("azV"));
  // Refused again at the same name, not evaluated with what its place held before.
  EXPECT_FALSE(curves.evaluate("azH"));
  EXPECT_TRUE(curves.evaluate("aaH"));
  EXPECT_FALSE(curves.evaluate("aaHbV"));

  // Sides that a long double holds but a double cannot: below its least value, beyond its
  // greatest.
  module_table extreme;
  extreme.add().set('a', 1, 4);
  extreme.add().set('u', 1, 1e-700L);
  extreme.add().set('o', 1, 1e700L);
  shape_curves held(extreme.slots());
  EXPECT_FALSE(held.evaluate("auV"));
  EXPECT_FALSE(held.evaluate("aoV"));
  EXPECT_FALSE(has_plain_shape(*find_module(extreme.slots(), 'u')));

  // A name takes its last record, whichever has a shape.
  module_table repeated;
  repeated.add().set('a', 1, 4);
  repeated.add().set('a', 1, 0);
  repeated.add().set('b', 1, 0);
  repeated.add().set('b', 4, 4);
  shape_curves latest(repeated.slots());
  EXPECT_FALSE(latest.evaluate("abV"));
  EXPECT_TRUE(latest.evaluate("bbV"));
  EXPECT_EQ(latest.root_curve().front().width * latest.root_curve().front().height, 8);
}

// A soft block's leaf for the sizing: shapes of its area along the hyperbola, either way round
// within its bounds, in increasing width, close enough that the least rectangle holding a shape
// between two neighbours wastes under a quarter of a percent; a hard block's two orientations; a
// terminal none.
TEST(BlockLeavesTest, SoftShapesCoverTheirBoundsFinely) {
  netlist blocks;
  blocks.add_block(soft_block("wide_range", 900, 0.25L, 4));
  blocks.add_block(soft_block("one_way", 600, 2, 3));  // turned: 1/3 to 1/2
  blocks.add_block(soft_block("fixed", 800, 1, 1));
  blocks.add_block(hard_block("hard", 30, 20));
  blocks.add_block(terminal_block("pad"));
  const std::vector<leaf_shapes> leaves = sizing_leaves(block_leaves(blocks));
  ASSERT_EQ(leaves.size(), blocks.size());
  for (block_number number = 0; number < 3; ++number) {
    const block& soft = blocks[number];
    const leaf_shapes& leaf = leaves[number];
    SCOPED_TRACE(soft.name);
    ASSERT_FALSE(leaf.shapes.empty());
    ASSERT_EQ(leaf.sides.size(), leaf.shapes.size());
    for (std::size_t k = 0; k < leaf.shapes.size(); ++k) {
      const leaf_sides& sides = leaf.sides[static_cast<std::size_t>(leaf.shapes[k].first)];
      EXPECT_LE(std::fabs(sides.width * sides.height - soft.area), soft.area * 1e-12L);
      const long double ratio =
          sides.turned ? sides.width / sides.height : sides.height / sides.width;
      EXPECT_GE(ratio, soft.min_ratio * (1 - 1e-12L));
      EXPECT_LE(ratio, soft.max_ratio * (1 + 1e-12L));
      if (k == 0) continue;
      const shape_point& before = leaf.shapes[k - 1];
      const shape_point& after = leaf.shapes[k];
      EXPECT_LT(before.width, after.width);
      // Neighbours with no gap between the bounds and their turned image: the box of the wider
      // one's width and the narrower one's height holds every shape between them.
      const bool same_way = leaf.sides[static_cast<std::size_t>(before.first)].turned ==
                            leaf.sides[static_cast<std::size_t>(after.first)].turned;
      if (same_way || (soft.min_ratio <= 1 && soft.max_ratio >= 1)) {
        EXPECT_LT(after.width * before.height, 1.0025 * static_cast<double>(soft.area));
      }
    }
    // Every ratio within its bounds, as given or turned, lies close to a shape of the curve:
    // none it may take is far from one the search weighs.
    std::vector<double> placed;
    for (const shape_point& each : leaf.shapes) placed.push_back(each.height / each.width);
    for (int k = 0; k <= 200; ++k) {
      const auto wanted = static_cast<double>(
          soft.min_ratio * std::pow(soft.max_ratio / soft.min_ratio, k / 200.0L));
      for (const double ratio : {wanted, 1 / wanted}) {
        double nearest = HUGE_VAL;
        for (const double each : placed) {
          nearest = std::min(nearest, std::max(each / ratio, ratio / each));
        }
        EXPECT_LE(nearest, 1.0051) << ratio;
      }
    }
    // And turned, as a turn of its subtree needs: the curve is its own mirror image.
    for (std::size_t k = 0; k < leaf.shapes.size(); ++k) {
      const shape_point& point = leaf.shapes[k];
      const shape_point& mirror = leaf.shapes[leaf.shapes.size() - 1 - k];
      EXPECT_NEAR(point.width, mirror.height, point.width * 1e-9);
    }
  }
  // A square of fixed shape: one shape, or its two mirror images where rounding leaves its
  // sides apart (as valgrind's arithmetic does).
  EXPECT_LE(leaves[2].shapes.size(), 2U);
  ASSERT_EQ(leaves[3].shapes.size(), 2U);
  EXPECT_EQ(leaves[3].shapes[0].width, 20);
  EXPECT_EQ(leaves[3].shapes[1].width, 30);
  EXPECT_TRUE(leaves[4].shapes.empty());
}

// The shapes that fresh curves over `modules` combine to evaluate `topology`: at each cut, the
// lengths of its operands' curves, each from fresh curves of its own.
std::size_t shapes_to_combine(const std::string& topology, node* const* modules, cut_ways ways) {
  const auto curve_length = [&](std::size_t from, std::size_t to) {
    shape_curves fresh(modules, ways);
    EXPECT_TRUE(fresh.evaluate(topology.substr(from, to - from + 1)));
    return fresh.root_curve().size();
  };
  std::vector<std::size_t> starts;  // of the subtrees read so far
  std::size_t shapes = 0;
  for (std::size_t end = 0; end < topology.size(); ++end) {
    if (!is_cut_operator(topology[end])) {
      starts.push_back(end);
      continue;
    }
    const std::size_t second = starts.back();
    starts.pop_back();
    // The cut's subtree starts where its first operand does, which stays on the stack.
    shapes += curve_length(starts.back(), second - 1) + curve_length(second, end - 1);
  }
  return shapes;
}

// The count of shapes combined measures what evaluations cost: a fresh one counts each cut's
// operands, one that reuses the kept topology counts only the cuts it combines anew, and one made
// incrementally counts what it combines too.
TEST(ShapeCurveTest, CountsTheShapesItCombines) {
  std::mt19937 random(11);
  module_table modules;
  const std::string names = "abcdefgh";
  node* const* slots = random_modules(random, names, modules);
  for (const cut_ways ways : {cut_ways::as_written, cut_ways::either}) {
    SCOPED_TRACE(ways == cut_ways::either ? "either way" : "as written");
    for (int walk = 0; walk < 20; ++walk) {
      const std::string topology = random_topology(random, names);
      shape_curves curves(slots, ways);
      ASSERT_TRUE(curves.evaluate(topology));
      EXPECT_EQ(curves.shapes_combined(), shapes_to_combine(topology, slots, ways));
      curves.keep();
      const std::size_t whole = curves.shapes_combined();
      ASSERT_TRUE(curves.evaluate(topology));
      EXPECT_EQ(curves.shapes_combined(), whole);  // nothing to combine anew
      // The first name exchanged with the root's second operand: the cuts above the first name
      // are combined anew, the second operand's own cuts are not.
      std::size_t second_start = topology.size() - 1;
      for (int need = 1; need > 0;) need += is_cut_operator(topology[--second_start]) ? 1 : -1;
      const std::string exchanged =
          topology.substr(second_start, topology.size() - 1 - second_start) +
          topology.substr(1, second_start - 1) + topology.front() + topology.back();
      const std::size_t before = curves.shapes_combined();
      curves.evaluate_exchange(0, topology.size() - 2);
      EXPECT_GT(curves.shapes_combined(), before);
      EXPECT_LE(curves.shapes_combined() - before, shapes_to_combine(exchanged, slots, ways));
    }
  }
}

}  // namespace

namespace {

// `count` soft blocks of random areas whose height over width lies from 1 / `span` to `span`.
netlist soft_set(std::mt19937& random, std::size_t count, long double span) {
  netlist blocks;
  for (std::size_t k = 0; k < count; ++k) {
    blocks.add_block(soft_block("s" + std::to_string(k),
                                static_cast<long double>(50 + random() % 1000), 1 / span, span));
  }
  return blocks;
}

}  // namespace

// A soft block of a large set offers its extremes and evenly spread ratios between, either way
// round: 300 of height over width 1/3 to 3 takes 10 x 30, 30 x 10, the square and four between.
TEST(BlockLeavesTest, SoftBlocksOfALargeSetOfferFewShapes) {
  std::mt19937 random(5);
  netlist blocks = soft_set(random, SOFT_FINE_MOST_BLOCKS, 2);
  blocks.add_block(soft_block("worked", 300, 1.0L / 3, 3));
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const leaf_shapes& leaf = leaves.back();
  // Each shape one of these, and each of these a shape. Rounding may
  // leave a shape and its turned image apart, as valgrind's arithmetic does.
  EXPECT_LE(leaf.shapes.size(), 2U * SOFT_SEARCH_SHAPES);
  const std::vector<double> widths = {10, 12.0094, 14.4225, 17.3205, 20.8008, 24.9805, 30};
  std::vector<bool> found(widths.size(), false);
  for (const shape_point& point : leaf.shapes) {
    EXPECT_NEAR(point.width * point.height, 300, 1e-9);
    const auto near = std::find_if(widths.begin(), widths.end(), [&point](double width) {
      return std::fabs(point.width - width) < 1e-4;
    });
    ASSERT_NE(near, widths.end()) << point.width;
    found[static_cast<std::size_t>(near - widths.begin())] = true;
  }
  EXPECT_EQ(found, std::vector<bool>(widths.size(), true));
  EXPECT_TRUE(leaf.soft());
  EXPECT_EQ(leaf.soft_area, 300);
  // The sizing's leaves of the same block are fine again, and bounded however wide the bounds.
  EXPECT_GT(sizing_leaves(leaves).back().shapes.size(), 100U);
  blocks.add_block(soft_block("boundless", 300, 1e-30L, 1e30L));
  EXPECT_LE(sizing_leaves(block_leaves(blocks)).back().shapes.size(),
            2U * (MOST_SOFT_SIZING_STEPS + 1));
}

// Over soft blocks of any bounds, no cut's curve grows past MOST_SOFT_CURVE_POINTS, so that what
// a run holds does not grow with the bounds' width; the thinned curves cost no less than whole
// ones, and not far more, and with each cut either way they stay within the bound too.
TEST(ShapeCurveTest, CurvesOverSoftBlocksStayWithinTheirBound) {
  std::mt19937 random(36);
  for (const long double span : {3.0L, 10.0L, 1000.0L}) {
    SCOPED_TRACE(static_cast<double>(span));
    const netlist blocks = soft_set(random, 120, span);
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    for (const leaf_shapes& each : leaves) {
      EXPECT_LE(each.shapes.size(), 2U * SOFT_SEARCH_SHAPES);
    }
    for (int trial = 0; trial < 3; ++trial) {
      const symbols topology = random_block_topology(random, blocks.size());
      shape_curves thinned(leaves);
      shape_curves either(leaves, cut_ways::either);
      shape_curves whole(leaves);
      whole.set_most_points(0);
      ASSERT_EQ(thinned.most_points(), MOST_SOFT_CURVE_POINTS);
      ASSERT_TRUE(thinned.evaluate(topology));
      ASSERT_TRUE(either.evaluate(topology));
      ASSERT_TRUE(whole.evaluate(topology));
      EXPECT_LE(thinned.longest_curve(), MOST_SOFT_CURVE_POINTS);
      EXPECT_LE(either.longest_curve(), MOST_SOFT_CURVE_POINTS);
      // A wider bound after the usual one on this thread costs what it costs on a thread of its
      // own: the thinning's picks are those of the bound asked for.
      const auto wider_cost = [&leaves, &topology]() {
        shape_curves wider(leaves);
        wider.set_most_points(MOST_SOFT_CURVE_POINTS + MOST_SOFT_CURVE_POINTS / 2);
        EXPECT_TRUE(wider.evaluate(topology));
        return wider.cost();
      };
      long double on_its_own = 0;
      std::thread([&on_its_own, &wider_cost]() { on_its_own = wider_cost(); }).join();
      EXPECT_EQ(wider_cost(), on_its_own);
      EXPECT_GE(thinned.cost(), whole.cost());
      EXPECT_LE(thinned.cost(), 1.5L * whole.cost());
    }
  }
}

// A cut of two soft blocks' fine leaves: its thinned curve keeps the least area of the whole one.
TEST(ShapeCurveTest, ThinnedCurvesKeepTheirLeastArea) {
  std::mt19937 random(17);
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    netlist blocks;
    for (const char* name : {"a", "b"}) {
      const long double least = 0.2L + static_cast<long double>(random() % 10) / 10;
      blocks.add_block(soft_block(name, static_cast<long double>(50 + random() % 1000), least,
                                  least * static_cast<long double>(2 + random() % 20)));
    }
    const std::vector<leaf_shapes> leaves = sizing_leaves(block_leaves(blocks));
    const symbols topology{0, 1, trial % 2 == 0 ? SIDE_BY_SIDE_CUT : STACKED_CUT};
    const auto least_area = [&](std::size_t most) {
      shape_curves curves(leaves);
      curves.set_most_points(most);
      EXPECT_TRUE(curves.evaluate(topology));
      double least = HUGE_VAL;
      for (const shape_point& point : curves.root_curve()) {
        least = std::min(least, point.width * point.height);
      }
      return least;
    };
    EXPECT_EQ(least_area(5), least_area(0));
  }
}

// A thinned curve and its mirror image keep the same shapes: a subtree turned incrementally costs
// exactly what the turned topology costs in place, as the search relies on.
TEST(ShapeCurveTest, ThinnedCurvesTurnAsTheirSubtreesDo) {
  std::mt19937 random(63);
  const netlist blocks = soft_set(random, 80, 4);
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    const symbols topology = random_block_topology(random, blocks.size());
    shape_curves curves(leaves);
    ASSERT_TRUE(curves.evaluate(topology));
    curves.keep();
    // A subtree that ends at a cut, turned: each operator of it the other one.
    std::size_t end = 0;
    while (!is_cut_operator(topology[end]) || end + 1 == topology.size()) {
      end = random() % topology.size();
    }
    std::size_t start = end;
    for (int open = 2; open > 0;) open += is_cut_operator(topology[--start]) ? 1 : -1;
    symbols turned = topology;
    for (std::size_t k = start; k <= end; ++k) {
      if (is_cut_operator(turned[k])) turned[k] = other_cut(turned[k]);
    }
    curves.evaluate_turn(end);
    const long double incremental = curves.cost();
    shape_curves fresh(leaves);
    ASSERT_TRUE(fresh.evaluate(turned));
    EXPECT_EQ(incremental, fresh.cost());
  }
}

}  // namespace floorplan
