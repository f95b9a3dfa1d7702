#include "soft_sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "floorplan_cost.h"
#include "geometry.h"
#include "shape_curve.h"
#include "test_support.h"
#include "thorough.h"
#include "topology.h"

namespace floorplan {

namespace {

// Every block of `blocks` placed once, apart from the others and inside the placement's
// bounding box (and `outline`, when it has sides); a hard block in its own sides either way round;
// a soft block of its area with its height over width within its bounds, as given or turned.
void expect_legal(const netlist& blocks, const placement& result, const fixed_outline& outline) {
  const long double slack = 1e-9L * (result.bounding_box.width + result.bounding_box.height);
  std::vector<int> seen(blocks.size(), 0);
  for (std::size_t i = 0; i < result.modules.size(); ++i) {
    const placed_module& module = result.modules[i];
    const block& own = blocks[static_cast<block_number>(module.block)];
    SCOPED_TRACE(own.name);
    ++seen[static_cast<std::size_t>(module.block)];
    const rectangle& shape = module.shape;
    if (own.kind == block_kind::hard) {
      EXPECT_EQ(module.turned ? shape.height : shape.width, own.width);
      EXPECT_EQ(module.turned ? shape.width : shape.height, own.height);
    } else {
      EXPECT_NEAR(static_cast<double>(shape.width * shape.height), static_cast<double>(own.area),
                  static_cast<double>(own.area) * 1e-12);
      const long double ratio =
          module.turned ? shape.width / shape.height : shape.height / shape.width;
      EXPECT_GE(ratio, own.min_ratio * (1 - 1e-12L));
      EXPECT_LE(ratio, own.max_ratio * (1 + 1e-12L));
    }
    EXPECT_TRUE(inside(shape, result.bounding_box, slack));
    if (outline.width > 0) {
      EXPECT_LE(shape.x + shape.width, outline.width);
      EXPECT_LE(shape.y + shape.height, outline.height);
    }
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_EQ(overlap(shape, result.modules[j].shape), 0) << "and block " << j;
    }
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind != block_kind::terminal) {
      EXPECT_EQ(seen[number], 1) << number;
    }
  }
}

// The placement that fresh curves over `leaves` give `topology`.
placement curves_placement(const std::vector<leaf_shapes>& leaves, const symbols& topology,
                           const fixed_outline& aim = {}) {
  shape_curves curves(leaves);
  curves.aim_at(aim);
  EXPECT_TRUE(curves.evaluate(topology));
  return curves.place();
}

}  // namespace

// Soft blocks in rows and columns, nested, whose bounding box their areas fill exactly: each takes
// the side its cut shares, and its area the other; none is left a sliver of dead space, however
// coarsely the curves' shapes sample the blocks.
TEST(SoftSizingTest, FillsAnOutlineThatItsBlocksFillExactly) {
  struct sizing_case {
    const char* name;
    std::vector<long double> areas;
    symbols topology;
    fixed_outline outline;
    std::vector<rectangle> shapes;  // of the blocks in their order
  };
  constexpr symbol V = SIDE_BY_SIDE_CUT;
  constexpr symbol H = STACKED_CUT;
  const std::vector<sizing_case> cases = {
      {"row",
       {100, 200, 300},
       {0, 1, V, 2, V},
       {60, 10},
       {{0, 0, 10, 10}, {10, 0, 20, 10}, {30, 0, 30, 10}}},
      {"column",
       {100, 200, 300},
       {0, 1, H, 2, H},
       {10, 60},
       {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 30, 10, 30}}},
      {"wide row",
       {100, 200, 300},
       {0, 1, V, 2, V},
       {75, 8},
       {{0, 0, 12.5L, 8}, {12.5L, 0, 25, 8}, {37.5L, 0, 37.5L, 8}}},
      {"column beside a block",
       {100, 200, 600},
       {0, 1, H, 2, V},
       {90, 10},
       {{0, 0, 30, 10.0L / 3}, {0, 10.0L / 3, 30, 20.0L / 3}, {30, 0, 60, 10}}},
      {"two columns side by side",
       {100, 200, 300, 600},
       {0, 1, H, 2, 3, H, V},
       {40, 30},
       {{0, 0, 10, 10}, {0, 10, 10, 20}, {10, 0, 30, 10}, {10, 10, 30, 20}}},
      {"a row under a block",
       {100, 200, 300},
       {0, 1, V, 2, H},
       {30, 20},
       {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 30, 10}}},
  };
  for (const sizing_case& c : cases) {
    SCOPED_TRACE(c.name);
    netlist blocks;
    for (std::size_t k = 0; k < c.areas.size(); ++k) {
      blocks.add_block(soft_block("s" + std::to_string(k), c.areas[k], 0.1L, 10));
    }
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    const sizing_goal goal{c.outline, {}, {}};
    const placement sized =
        size_soft_blocks(leaves, c.topology, goal, curves_placement(leaves, c.topology, c.outline));
    const double slack = 1e-12 * static_cast<double>(c.outline.width + c.outline.height);
    EXPECT_NEAR(static_cast<double>(sized.bounding_box.width), static_cast<double>(c.outline.width),
                slack);
    EXPECT_NEAR(static_cast<double>(sized.bounding_box.height),
                static_cast<double>(c.outline.height), slack);
    EXPECT_NEAR(static_cast<double>(sized.dead_area), 0, 1e-9);
    ASSERT_EQ(sized.modules.size(), c.shapes.size());
    for (std::size_t k = 0; k < c.shapes.size(); ++k) {
      SCOPED_TRACE(k);
      const rectangle& shape = sized.modules[k].shape;
      const rectangle& wanted = c.shapes[k];
      EXPECT_NEAR(static_cast<double>(shape.x), static_cast<double>(wanted.x), slack);
      EXPECT_NEAR(static_cast<double>(shape.y), static_cast<double>(wanted.y), slack);
      EXPECT_NEAR(static_cast<double>(shape.width), static_cast<double>(wanted.width), slack);
      EXPECT_NEAR(static_cast<double>(shape.height), static_cast<double>(wanted.height), slack);
    }
    const bool fits = sized.bounding_box.width <= c.outline.width &&
                      sized.bounding_box.height <= c.outline.height;
    expect_legal(blocks, sized, fits ? c.outline : fixed_outline{});
  }
}

// Two squares that a soft block of twice their area can close in: the block takes the side the
// squares' column leaves, whatever shape its few search shapes would have given it.
TEST(SoftSizingTest, ClosesTheDeadSpaceBesideHardBlocks) {
  netlist blocks;
  blocks.add_block(hard_block("top", 10, 10));
  blocks.add_block(hard_block("bottom", 10, 10));
  blocks.add_block(soft_block("soft", 230, 0.25L, 4));
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const symbols topology{0, 1, STACKED_CUT, 2, SIDE_BY_SIDE_CUT};
  const placement given = curves_placement(leaves, topology);
  const placement sized = size_soft_blocks(leaves, topology, {}, given);
  EXPECT_GT(given.bounding_box.width * given.bounding_box.height, 430);
  EXPECT_NEAR(static_cast<double>(sized.bounding_box.width), 21.5, 1e-12);
  EXPECT_EQ(sized.bounding_box.height, 20);
  EXPECT_NEAR(static_cast<double>(sized.dead_area), 0, 1e-9);
  expect_legal(blocks, sized, {});
}

// The bounds of a second pass: each soft block's within the factor either way of the ratio it
// was placed at (its own, unturned), and never past its own; hard blocks as they were.
TEST(SoftSizingTest, NarrowsEachSoftBlockAboutItsPlacedRatio) {
  netlist blocks;
  blocks.add_block(soft_block("free", 100, 0.25L, 4));
  blocks.add_block(soft_block("at its bound", 100, 0.25L, 4));
  blocks.add_block(soft_block("turned", 100, 0.5L, 4));
  blocks.add_block(hard_block("hard", 10, 20));
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  placement sized;
  sized.modules.push_back({EMPTY_MARK, {0, 0, 10, 10}, 0, false, 0});  // ratio 1
  sized.modules.push_back({EMPTY_MARK, {10, 0, 5, 20}, 0, false, 1});  // ratio 4
  sized.modules.push_back({EMPTY_MARK, {15, 0, 20, 5}, 1, true, 2});   // its own ratio 4
  sized.modules.push_back({EMPTY_MARK, {35, 0, 20, 10}, 1, true, 3});
  const std::vector<leaf_shapes> near = leaves_near(leaves, sized, 2);
  const struct {
    long double min_ratio;
    long double max_ratio;
  } wanted[] = {{0.5L, 2}, {2, 4}, {2, 4}, {0, 0}};
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    SCOPED_TRACE(blocks[k].name);
    EXPECT_DOUBLE_EQ(static_cast<double>(near[k].min_ratio),
                     static_cast<double>(wanted[k].min_ratio));
    EXPECT_DOUBLE_EQ(static_cast<double>(near[k].max_ratio),
                     static_cast<double>(wanted[k].max_ratio));
    EXPECT_EQ(near[k].soft_area, leaves[k].soft_area);
  }
}

// Random mixed sets and topologies, with and without an outline: the sizing never does worse
// than the placement it is given, and every placement it makes is legal.
TEST(SoftSizingTest, SizesRandomMixedSetsLegallyAndNeverWorse) {
  std::mt19937 random(36);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    netlist blocks;
    const std::size_t count = 3 + random() % 12;
    long double area = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::string name = "b" + std::to_string(k);
      if (random() % 3 == 0) {
        blocks.add_block(hard_block(name, 1 + random() % 20, 1 + random() % 20));
      } else {
        const long double least = 0.1L + static_cast<long double>(random() % 10) / 10;
        blocks.add_block(soft_block(name, 10 + random() % 400, least, least * (1 + random() % 9)));
      }
      area += blocks[k].area;
    }
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    const symbols topology = random_block_topology(random, count);
    fixed_outline outline;
    if (trial % 2 == 1) {
      const long double side = std::sqrt(area * 1.3L);
      outline = {side, side};
    }
    const placement given = curves_placement(leaves, topology, outline);
    const sizing_goal goal{outline, {}, {}};
    const placement sized = size_soft_blocks(leaves, topology, goal, given);
    EXPECT_FALSE(sized_better(goal, given.bounding_box, sized.bounding_box));
    const bool fits = outline.width > 0 && sized.bounding_box.width <= outline.width &&
                      sized.bounding_box.height <= outline.height;
    expect_legal(blocks, sized, fits ? outline : fixed_outline{});
  }
}

// A cost that weighs more than the area ranks placements that both fit by itself, and only
// those: a miss still loses to a fit, whatever it would cost.
TEST(SoftSizingTest, RanksPlacementsThatFitByThePlacedCost) {
  struct ranking_case {
    const char* name;
    rectangle candidate;
    rectangle incumbent;
    bool by_cost;  // the goal has a placed cost: the height
    bool better;
  };
  const fixed_outline outline{10, 10};
  const ranking_case cases[] = {
      {"both fit, lower but larger", {0, 0, 9, 2}, {0, 0, 1, 3}, true, true},
      {"both fit, larger by area alone", {0, 0, 9, 2}, {0, 0, 1, 3}, false, false},
      {"both fit, higher", {0, 0, 1, 3}, {0, 0, 9, 2}, true, false},
      {"a miss that would cost less", {0, 0, 11, 1}, {0, 0, 9, 9}, true, false},
      {"a fit against a miss", {0, 0, 9, 9}, {0, 0, 11, 1}, true, true},
  };
  for (const ranking_case& c : cases) {
    SCOPED_TRACE(c.name);
    sizing_goal goal{outline, {}, {}};
    if (c.by_cost)
      goal.placed_cost = [](const placement& layout) { return layout.bounding_box.height; };
    placement candidate;
    candidate.bounding_box = c.candidate;
    placement incumbent;
    incumbent.bounding_box = c.incumbent;
    EXPECT_EQ(sized_better(goal, candidate, incumbent), c.better);
  }
}

// Two soft blocks side by side fill every height their bounds allow: by area alone all tie,
// and a cost that asks for the lowest gets the lowest the blocks can take.
TEST(SoftSizingTest, SizesForThePlacedCostAmongShapesThatFit) {
  netlist blocks;
  blocks.add_block(soft_block("s0", 100, 1.0L / 3, 3));
  blocks.add_block(soft_block("s1", 100, 1.0L / 3, 3));
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const symbols topology{0, 1, SIDE_BY_SIDE_CUT};
  const fixed_outline outline{100, 100};
  const placement given = curves_placement(leaves, topology, outline);
  sizing_goal goal{outline, {}, {}};
  goal.placed_cost = [](const placement& layout) { return layout.bounding_box.height; };
  const placement sized = size_soft_blocks(leaves, topology, goal, given);
  EXPECT_NEAR(static_cast<double>(sized.bounding_box.height), std::sqrt(100.0 / 3), 0.05);
  EXPECT_NEAR(static_cast<double>(sized.dead_area), 0, 1e-6);
  expect_legal(blocks, sized, outline);
}

namespace {

// Keeps the placement that a search ends with.
class ending_placement : public run_observer {
 public:
  void finished(const floorplan_view& ending) override { layout = *ending.layout; }
  [[nodiscard]] bool reads_candidates() const override { return false; }
  placement layout;
};

}  // namespace

// The whole search over a mixed set of hard and soft blocks, by area alone and into an outline:
// its ending placement is legal, fits, and its report's area is the placement's.
TEST(SoftSizingTest, SearchEndsWithALegalPlacementOfAMixedSet) {
  netlist blocks;
  std::mt19937 random(7);
  for (int k = 0; k < 16; ++k) {
    const std::string name = "b" + std::to_string(k);
    if (k % 4 == 0) {
      blocks.add_block(hard_block(name, 4 + random() % 12, 4 + random() % 12));
    } else {
      blocks.add_block(soft_block(name, 20 + random() % 200, 1.0L / 3, 3));
    }
  }
  const long double side = std::sqrt(1.15L * blocks.block_area());
  symbols chain{0};
  for (symbol k = 1; k < 16; ++k) {
    chain.push_back(k);
    chain.push_back(SIDE_BY_SIDE_CUT);
  }
  const topology_writer write = [](const symbols& topology) {
    return std::to_string(topology.size());
  };
  for (const bool outlined : {false, true}) {
    SCOPED_TRACE(outlined ? "outline" : "area alone");
    const fixed_outline outline = outlined ? fixed_outline{side, side} : fixed_outline{};
    weighted_cost cost(blocks, 0, outline);
    ending_placement ending;
    std::ostringstream report;
    std::srand(3);
    anneal_thorough(chain, block_leaves(blocks), write, report, std::rand, &ending, true,
                    outlined ? &cost : nullptr);
    expect_legal(blocks, ending.layout, outline);
    const std::string text = report.str();
    const std::string head = "Ending Cost: ";
    const long double reported = std::stold(text.substr(text.find(head) + head.size()));
    const long double area = ending.layout.bounding_box.width * ending.layout.bounding_box.height;
    EXPECT_NEAR(static_cast<double>(reported), static_cast<double>(area),
                static_cast<double>(1e-5L * area));
    if (!outlined) {
      EXPECT_LT(area, 1.02L * blocks.block_area());
    }
  }
}

namespace {

// A balanced topology of `count` (a power of two) blocks whose cuts turn at each level: pairs
// side by side, pairs of pairs stacked, and so on.
symbols alternating_topology(symbol count) {
  symbols topology;
  std::vector<int> levels;  // of the subtrees on the stack
  for (symbol k = 0; k < count; ++k) {
    topology.push_back(k);
    levels.push_back(0);
    while (levels.size() >= 2 && levels.back() == levels[levels.size() - 2]) {
      const int level = levels.back();
      levels.pop_back();
      levels.back() = level + 1;
      topology.push_back(level % 2 == 0 ? SIDE_BY_SIDE_CUT : STACKED_CUT);
    }
  }
  return topology;
}

}  // namespace

// Soft blocks of random areas under a balanced topology, where no sizing fills the floorplan
// exactly: the second pass, with each block's shapes close about the ratio the first gave it,
// closes more of the dead space than the first pass alone, and by much more than the placement
// it was given.
TEST(SoftSizingTest, RefinesItsFirstSizing) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE(trial);
    netlist blocks;
    for (int k = 0; k < 64; ++k) {
      blocks.add_block(soft_block("s" + std::to_string(k), 10 + random() % 400, 0.5L, 2));
    }
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    const symbols topology = alternating_topology(64);
    const placement given = curves_placement(leaves, topology);
    const auto dead = [&blocks](const placement& each) {
      return 1 - blocks.block_area() / (each.bounding_box.width * each.bounding_box.height);
    };
    const placement first = sizing_pass(leaves, sizing_leaves(leaves), topology, {}, given);
    const placement sized = size_soft_blocks(leaves, topology, {}, given);
    EXPECT_LT(dead(sized), dead(first) - 1e-4L);
    EXPECT_LT(dead(sized), dead(given) / 1.5L);
    expect_legal(blocks, sized, {});
  }
}

}  // namespace floorplan
