#include "bstar_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "anneal.h"
#include "benchmark.h"
#include "compaction.h"
#include "draw_source.h"
#include "floorplan_cost.h"
#include "geometry.h"
#include "legal_floorplan.h"
#include "placement.h"
#include "random_netlist.h"
#include "run_observer.h"
#include "shape_curve.h"
#include "thorough.h"

namespace floorplan {

namespace {

netlist six_blocks() {
  netlist blocks;
  blocks.add_block(hard_block("a", 4, 2));
  blocks.add_block(hard_block("b", 6, 2));
  blocks.add_block(hard_block("c", 3, 3));
  blocks.add_block(soft_block("s", 9, 0.5L, 2));
  blocks.add_block(hard_block("d", 1, 5));
  blocks.add_block(terminal_block("p"));
  blocks.add_block(hard_block("e", 2, 2));
  net joined;
  joined.pins = {{0}, {4}, {5}};
  blocks.nets.push_back(joined);
  joined.pins = {{1}, {3}};
  blocks.nets.push_back(joined);
  return blocks;
}

// Keeps what the run told: the least cost of a floorplan it stood on, and its ending placement.
class run_watcher : public run_observer {
 public:
  void started(const floorplan_view& initial) override { initial_area = initial.area; }
  void stepped(const step_record& step) override {
    least_current = std::min(least_current, step.current_area);
    if (step.best_area != least_current) best_behind = true;
    ++steps;
  }
  void finished(const floorplan_view& ending) override {
    ending_layout = *ending.layout;
    ending_area = ending.area;
  }
  long double initial_area = 0;
  long double least_current = HUGE_VALL;
  bool best_behind = false;  // a step told a best that is not the least current so far
  int steps = 0;
  placement ending_layout;
  long double ending_area = 0;
};

std::string search_report(const netlist& blocks, std::uint32_t seed, run_observer* observer,
                          weighted_cost* cost = nullptr) {
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  std::ostringstream out;
  draw_source draws(seed);
  anneal_bstar(blocks, leaves, out, draws.draw(), observer, cost);
  return out.str();
}

TEST(BstarSearchTest, ASeedGivesTheSameReportEveryTime) {
  const netlist blocks = six_blocks();
  const std::string first = search_report(blocks, 5, nullptr);
  EXPECT_EQ(search_report(blocks, 5, nullptr), first);
  EXPECT_NE(first.find("Ending Topology: "), std::string::npos);
}

// The report ends with the best floorplan the run stood on, placed whole and legally.
TEST(BstarSearchTest, EndsWithTheBestFloorplanPlacedLegally) {
  const netlist blocks = six_blocks();
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted, in an outline" : "area alone");
    run_watcher watcher;
    weighted_cost cost(blocks, 0.5L, fixed_outline{9, 9});
    search_report(blocks, 3, &watcher, weighted ? &cost : nullptr);
    EXPECT_GT(watcher.steps, 0);
    EXPECT_FALSE(watcher.best_behind);
    const placement& ending = watcher.ending_layout;
    EXPECT_EQ(ending.modules.size(), 6U);
    const long double area = ending.bounding_box.width * ending.bounding_box.height;
    EXPECT_EQ(watcher.ending_area, area);
    // Area alone, the best cost is the least area told (all within the aspect bounds here).
    if (!weighted) {
      EXPECT_EQ(watcher.least_current, area);
    } else {
      EXPECT_LE(ending.bounding_box.width, 9);
      EXPECT_LE(ending.bounding_box.height, 9);
    }
    // Blocks packed side by side touch to the rounding of their sums, in double.
    const long double slack = 1e-12L * (ending.bounding_box.width + ending.bounding_box.height);
    for (std::size_t k = 0; k < ending.modules.size(); ++k) {
      EXPECT_TRUE(inside(ending.modules[k].shape, ending.bounding_box, slack));
      for (std::size_t j = 0; j < k; ++j) {
        EXPECT_LE(overlap(ending.modules[k].shape, ending.modules[j].shape),
                  slack * (ending.bounding_box.width + ending.bounding_box.height))
            << k << " " << j;
      }
    }
    // Six blocks of 54 in all: a search that keeps its best ends well under twice that.
    EXPECT_LT(area, 70);
  }
}

// A run_watcher that does not read the candidates, so that the search may give up measuring
// the ones it turns down.
class outcome_watcher : public run_watcher {
 public:
  [[nodiscard]] bool reads_candidates() const override { return false; }
};

// Giving up on the wirelength of a candidate sure to be turned down changes no decision: a
// weighted search over enough nets to give up part way ends with the same report and floorplan
// whether its observer reads every candidate's cost whole or not, fitting an outline or not.
TEST(BstarSearchTest, GivingUpOnACandidateChangesNoDecision) {
  random_netlist_shape shape;
  shape.blocks = 8;
  shape.nets = 40;
  shape.soft = true;
  const netlist blocks = random_netlist(11, shape);
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const long double side = std::sqrt(blocks.block_area() * 1.15L);
  for (const std::optional<fixed_outline>& outline :
       {std::optional<fixed_outline>{}, std::optional<fixed_outline>{fixed_outline{side, side}}}) {
    SCOPED_TRACE(outline ? "in an outline" : "no outline");
    std::string reports[2];
    placement endings[2];
    for (int bounded = 0; bounded < 2; ++bounded) {
      run_watcher reading;
      outcome_watcher sparing;
      run_watcher& watcher = bounded == 1 ? sparing : reading;
      weighted_cost cost(blocks, 0.5L, outline);
      std::ostringstream out;
      draw_source draws(6);
      anneal_bstar(blocks, leaves, out, draws.draw(), &watcher, &cost);
      reports[bounded] = out.str();
      endings[bounded] = watcher.ending_layout;
    }
    EXPECT_EQ(reports[1], reports[0]);
    ASSERT_EQ(endings[1].modules.size(), endings[0].modules.size());
    for (std::size_t k = 0; k < endings[0].modules.size(); ++k) {
      EXPECT_EQ(endings[1].modules[k].shape.x, endings[0].modules[k].shape.x) << k;
      EXPECT_EQ(endings[1].modules[k].shape.y, endings[0].modules[k].shape.y) << k;
    }
  }
}

// Every block of `leaves` with shapes in one row, each at its first sides: a poor but legal
// start.
bstar_tree row_tree(const std::vector<leaf_shapes>& leaves) {
  std::vector<bstar_node> row;
  int node = 0;
  for (block_number number = 0; number < leaves.size(); ++number) {
    if (leaves[number].shapes.empty()) continue;
    row.push_back({number, 0, node - 1, NO_NODE, NO_NODE});
    if (node > 0) row[static_cast<std::size_t>(node - 1)].left = node;
    ++node;
  }
  return {row, 0};
}

// A search from a tree of the caller's starts from it and ends no worse than it.
TEST(BstarSearchTest, ASeededSearchEndsNoWorseThanItsStart) {
  const netlist blocks = six_blocks();
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const bstar_tree start = row_tree(leaves);
  bstar_packing packed;
  packed.pack(start, leaves);
  const placement start_layout = placement_of(start, packed, leaves);
  run_watcher watcher;
  std::ostringstream out;
  draw_source draws(8);
  anneal_bstar(blocks, leaves, out, draws.draw(), &watcher, nullptr, {&start});
  EXPECT_EQ(watcher.initial_area,
            start_layout.bounding_box.width * start_layout.bounding_box.height);
  EXPECT_LE(watcher.ending_area, watcher.initial_area);
  EXPECT_NE(out.str().find("Initial Topology: a[b[c[s[d[e -] -] -] -] -]\n"), std::string::npos)
      << out.str();
}

// A search given a floorplan of the caller's ends on it where its best tree costs more, placed,
// and on the tree where it costs the same or less: the report, the area and the placement told
// are then those of the one it ends on.
TEST(BstarSearchTest, EndsOnTheCallersFloorplanOnlyWhereTheBestTreeCostsMore) {
  const netlist blocks = six_blocks();
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const bstar_tree start = row_tree(leaves);
  run_watcher alone;
  std::ostringstream alone_out;
  draw_source alone_draws(5);
  anneal_bstar(blocks, leaves, alone_out, alone_draws.draw(), &alone, nullptr, {&start});
  const struct {
    const char* name;
    long double side;  // of the caller's floorplan's box; 0: the tree's own ending
    bool ends_on_it;
  } cases[] = {{"the caller's costs less", 1, true},
               {"the same cost", 0, false},
               {"the caller's costs more", 1000, false}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    recorded_floorplan own{alone.ending_layout, "caller's", alone.ending_area};
    if (each.side > 0) {
      own.layout.bounding_box = {0, 0, each.side, each.side};
      own.area = each.side * each.side;
    }
    run_watcher watcher;
    std::ostringstream out;
    draw_source draws(5);
    anneal_bstar(blocks, leaves, out, draws.draw(), &watcher, nullptr, {&start, false, &own});
    const std::string report = out.str();
    const std::string alone_report = alone_out.str();
    if (each.ends_on_it) {
      EXPECT_NE(report.find("Ending Topology: caller's\nEnding Cost: 1\n"), std::string::npos)
          << report;
      EXPECT_EQ(watcher.ending_area, own.area);
      EXPECT_EQ(watcher.ending_layout.bounding_box.width, each.side);
    } else {
      EXPECT_EQ(report, alone_report);
      EXPECT_EQ(watcher.ending_area, alone.ending_area);
    }
  }
}

// Soft blocks, every one of them, between 1/3 and 3 high over wide (as bench/sets/soft100's),
// of areas from `seed`.
netlist soft_blocks(std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> area(20, 2000);
  netlist blocks;
  for (int k = 0; k < count; ++k) {
    blocks.add_block(soft_block("s" + std::to_string(k), area(random), 1 / 3.0L, 3));
  }
  return blocks;
}

// On soft blocks, a B*-tree run reads the slicing floorplan back as it lies, the soft blocks as
// sized (sums of their sides along two rows meet a hair apart there), and ends no higher than
// the slicing search of the same seed.
TEST(BstarSearchTest, OnSoftBlocksReadsTheSlicingFloorplanBackAndEndsNoHigher) {
  const topology_writer write = [](const symbols& topology) {
    return std::to_string(topology.size());
  };
  for (const std::uint32_t seed : {1U, 2U}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const netlist blocks = soft_blocks(seed, 30);
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    const symbols chain = chain_of_blocks(blocks, SIDE_BY_SIDE_CUT);
    run_watcher slicing;
    run_watcher tree;
    std::ostringstream out;
    draw_source slicing_draws(seed);
    anneal_thorough(chain, leaves, write, out, slicing_draws.draw(), &slicing);
    draw_source tree_draws(seed);
    anneal_bstar_from_slicing(blocks, leaves, chain, write, out, tree_draws.draw(), &tree, nullptr,
                              {});
    const placement pushed = packed_left_and_down(slicing.ending_layout);
    const long double pushed_area = pushed.bounding_box.width * pushed.bounding_box.height;
    EXPECT_LE(std::fabs(tree.initial_area - pushed_area), 1e-12L * pushed_area);
    floorplan_cost area_alone;
    EXPECT_LE(area_alone.placed_cost(tree.ending_layout),
              area_alone.placed_cost(slicing.ending_layout));
  }
}

// A B*-tree run starts from the slicing search's ending floorplan, pushed left and down and
// read back as a tree: its initial floorplan is that one, packed where it lies, of no more area
// than the slicing search ended with; and it ends costing no more than it started, under the
// cost as the slicing search normalised it, area alone, with nets, and in an outline, after
// BSTAR_SEEDED_LEAST_STAGES stages at least.
TEST(BstarSearchTest, FromTheSlicingSearchEndsNoWorseThanItsEnding) {
  random_netlist_shape shape;
  shape.blocks = 8;
  shape.nets = 20;
  const netlist blocks = random_netlist(4, shape);
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  symbols chain;
  for (block_number number = 0; number < shape.blocks; ++number) {
    chain.push_back(static_cast<symbol>(number));
    if (number > 0) chain.push_back(SIDE_BY_SIDE_CUT);
  }
  const topology_writer write = [](const symbols& topology) {
    return std::to_string(topology.size());
  };
  const long double side = std::sqrt(blocks.block_area() * 1.2L);
  const struct {
    const char* name;
    bool weighted;
    std::optional<fixed_outline> outline;
  } cases[] = {{"area alone", false, std::nullopt},
               {"nets", true, std::nullopt},
               {"nets in an outline", true, fixed_outline{side, side}}};
  for (const auto& each : cases) {
    for (const std::uint32_t seed : {1U, 2U}) {
      SCOPED_TRACE(std::string(each.name) + ", seed " + std::to_string(seed));
      weighted_cost slicing_cost(blocks, 0.5L, each.outline);
      weighted_cost tree_cost(blocks, 0.5L, each.outline);
      run_watcher slicing;
      run_watcher tree;
      std::ostringstream out;
      draw_source slicing_draws(seed);
      anneal_thorough(chain, leaves, write, out, slicing_draws.draw(), &slicing, true,
                      each.weighted ? &slicing_cost : nullptr);
      draw_source tree_draws(seed);
      anneal_bstar_from_slicing(blocks, leaves, chain, write, out, tree_draws.draw(), &tree,
                                each.weighted ? &tree_cost : nullptr, {});
      const placement pushed = packed_left_and_down(slicing.ending_layout);
      const long double pushed_area = pushed.bounding_box.width * pushed.bounding_box.height;
      EXPECT_LE(std::fabs(tree.initial_area - pushed_area), 1e-12L * pushed_area);
      EXPECT_LE(tree.initial_area, slicing.ending_area * (1 + 1e-12L));
      // Cool from the start, a stage or two accept next to nothing: the search runs on.
      EXPECT_GE(tree.steps,
                BSTAR_SEEDED_LEAST_STAGES * BSTAR_MOVES_PER_BLOCK * static_cast<int>(shape.blocks));
      if (!each.weighted) {
        EXPECT_LE(tree.ending_area, tree.initial_area);
        continue;
      }
      // The same normalisation as the slicing search's: the tree search walked none of its own.
      ASSERT_TRUE(tree_cost.weighing().has_value());
      EXPECT_EQ(tree_cost.weighing()->mean_area, slicing_cost.weighing()->mean_area);
      EXPECT_EQ(tree_cost.weighing()->mean_wirelength, slicing_cost.weighing()->mean_wirelength);
      const long double start = tree_cost.placed_cost(pushed);
      EXPECT_LE(tree_cost.placed_cost(tree.ending_layout), start * (1 + 1e-12L));
    }
  }
}

// Each move drawn does what its draws say: kind (of four: sides, exchange, two of moves), then
// the nodes.
TEST(BstarSearchTest, MovesDoWhatTheirDrawsSay) {
  const netlist blocks = six_blocks();
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const bstar_tree start(leaves);  // node k holds block k, but node 5 block 6 (past the terminal)
  struct scripted_move {
    const char* name;
    std::vector<int> draws;
    std::vector<block_number> blocks;  // by node, after
    std::vector<std::size_t> sides;    // by node, after
  };
  const scripted_move cases[] = {
      {"node 2 turned", {0, 2, 0}, {0, 1, 2, 3, 4, 6}, {0, 0, 1, 0, 0, 0}},
      {"nodes 1 and 4 exchanged", {1, 1, 3}, {0, 4, 2, 3, 1, 6}, {0, 0, 0, 0, 0, 0}},
      {"nodes 4 and 0 exchanged, the second drawn past the first",
       {1, 4, 0},
       {4, 1, 2, 3, 0, 6},
       {0, 0, 0, 0, 0, 0}},
  };
  for (const scripted_move& each : cases) {
    SCOPED_TRACE(each.name);
    bstar_tree tree = start;
    std::size_t next = 0;
    bstar_move(tree, leaves, [&] { return each.draws.at(next++); });
    EXPECT_EQ(next, each.draws.size());
    for (int node = 0; node < tree.size(); ++node) {
      EXPECT_EQ(tree[node].block, each.blocks[static_cast<std::size_t>(node)]) << node;
      EXPECT_EQ(tree[node].sides, each.sides[static_cast<std::size_t>(node)]) << node;
    }
  }
  // A block moved: node 4 (a leaf, right child of 1) put as the right child of node 5.
  bstar_tree tree = start;
  std::size_t next = 0;
  const std::vector<int> draws = {2, 4, 4, 1};
  bstar_move(tree, leaves, [&] { return draws.at(next++); });
  EXPECT_EQ(tree[1].right, NO_NODE);
  EXPECT_EQ(tree[1].left, 3);
  EXPECT_EQ(tree[5].right, 4);
  EXPECT_EQ(tree[4].parent, 5);
}

}  // namespace

}  // namespace floorplan
