#include "clustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "random_netlist.h"

namespace floorplan {

namespace {

// Every hard and soft block of `blocks` in exactly one cluster, as cluster_of says; members in
// increasing order and numbered by first member; areas the sums of the members'; the plan's caps
// kept by every cluster of more than one member.
void expect_partition(const netlist& blocks, const cluster_level& level,
                      const clustering_plan& plan) {
  ASSERT_EQ(level.cluster_of.size(), blocks.size());
  ASSERT_EQ(level.area.size(), level.members.size());
  std::vector<int> seen(blocks.size(), 0);
  std::size_t aim =
      (blocks.size() - blocks.count(block_kind::terminal) + plan.members_per_cluster - 1) /
      plan.members_per_cluster;
  const long double most_area = plan.area_cap * blocks.block_area() / static_cast<long double>(aim);
  for (std::size_t cluster = 0; cluster < level.members.size(); ++cluster) {
    SCOPED_TRACE("cluster " + std::to_string(cluster));
    const std::vector<block_number>& members = level.members[cluster];
    ASSERT_FALSE(members.empty());
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end()));
    if (cluster > 0) {
      EXPECT_LT(level.members[cluster - 1].front(), members.front());
    }
    long double area = 0;
    for (const block_number member : members) {
      ++seen[member];
      EXPECT_EQ(level.cluster_of[member], cluster);
      area += blocks[member].area;
    }
    EXPECT_NEAR(static_cast<double>(level.area[cluster]), static_cast<double>(area),
                1e-9 * static_cast<double>(area));
    if (members.size() > 1) {
      EXPECT_LE(level.area[cluster], most_area);
      EXPECT_LE(members.size(), plan.most_members);
    }
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    const bool terminal = blocks[number].kind == block_kind::terminal;
    EXPECT_EQ(seen[number], terminal ? 0 : 1) << blocks[number].name;
    if (terminal) {
      EXPECT_EQ(level.cluster_of[number], NO_CLUSTER);
    }
  }
}

struct partition_case {
  const char* name;
  random_netlist_shape shape;
  clustering_plan plan;
};

// Seeded netlists of every kind: nets among neighbours, soft blocks, no nets at all (grouped by
// size alone), a tight area cap.
TEST(ClusteringTest, ClustersPartitionTheBlocks) {
  const partition_case cases[] = {
      {"nets", {120, 8, 150, false}, {}},
      {"soft", {90, 4, 100, true}, {}},
      {"no nets", {100, 0, 0, false}, {}},
      {"pairs", {60, 6, 80, false}, {10, 2, 2, 1.5L}},
      {"tight cap", {200, 8, 300, false}, {20, 8, 16, 1.05L}},
  };
  for (const partition_case& each : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(each.name) + ", seed " + std::to_string(seed));
      const netlist blocks = random_netlist(seed, each.shape);
      const cluster_level level = cluster_blocks(blocks, each.plan);
      expect_partition(blocks, level, each.plan);
      // The level coarsens by at least half its aim: a matching that merges nothing, or stops
      // after one round, fails here.
      EXPECT_LE(level.members.size(), 2 * each.shape.blocks / each.plan.members_per_cluster + 1);
    }
  }
}

// Four equal blocks, a and b tied by three nets, c and d by three, a and c by one: the matching
// joins the heavy pairs, whatever their numbers.
TEST(ClusteringTest, HeavyTiesJoinFirst) {
  netlist blocks;
  for (const char* name : {"a", "c", "b", "d"}) blocks.add_block(hard_block(name, 10, 10));
  const block_number a = 0;
  const block_number c = 1;
  const block_number b = 2;
  const block_number d = 3;
  for (int i = 0; i < 3; ++i) {
    blocks.nets.push_back({"", {{a}, {b}}});
    blocks.nets.push_back({"", {{c}, {d}}});
  }
  blocks.nets.push_back({"", {{a}, {c}}});
  const cluster_level level = cluster_blocks(blocks, {1, 2, 2, 1.5L});
  ASSERT_EQ(level.members.size(), 2U);
  EXPECT_EQ(level.members[0], (std::vector<block_number>{a, b}));
  EXPECT_EQ(level.members[1], (std::vector<block_number>{c, d}));
  EXPECT_EQ(nets_cut(blocks, level), 1U);
}

// A net of many blocks weighs little per pair: two blocks tied by one net of their own join
// rather than two of a net of five, though both share one net.
TEST(ClusteringTest, WideNetsWeighLessPerPair) {
  netlist blocks;
  for (int i = 0; i < 6; ++i) blocks.add_block(hard_block("b" + std::to_string(i), 10, 10));
  blocks.nets.push_back({"", {{0}, {1}, {2}, {3}, {4}}});
  blocks.nets.push_back({"", {{0}, {5}}});
  const cluster_level level = cluster_blocks(blocks, {5, 6, 2, 10});
  EXPECT_EQ(level.cluster_of[0], level.cluster_of[5]);
}

// On nets among neighbours, the matching cuts far fewer nets than clusters of the same sizes
// drawn at random: a rating that ignores the ties cuts about as many.
TEST(ClusteringTest, CutsFewerNetsThanRandomClusters) {
  const netlist blocks = random_netlist(7, {400, 0, 600, false, 1});
  const cluster_level level = cluster_blocks(blocks, {});
  cluster_level drawn;
  drawn.cluster_of.assign(blocks.size(), NO_CLUSTER);
  std::vector<block_number> shuffled(blocks.size() - blocks.count(block_kind::terminal));
  std::iota(shuffled.begin(), shuffled.end(), 0);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::size_t next = 0;
  for (std::size_t cluster = 0; cluster < level.members.size(); ++cluster) {
    for (std::size_t i = 0; i < level.members[cluster].size(); ++i) {
      drawn.cluster_of[shuffled[next++]] = cluster;
    }
  }
  EXPECT_LT(3 * nets_cut(blocks, level), 2 * nets_cut(blocks, drawn));
}

TEST(ClusteringTest, CoarseBenchmarkHoldsClustersNetsAndTerminals) {
  netlist blocks;
  blocks.add_block(hard_block("a", 4, 2));        // 0, with b
  blocks.add_block(terminal_block("p"));          // 1
  blocks.add_block(hard_block("b", 6, 2));        // 2, with a
  blocks.add_block(soft_block("s", 9, 0.5L, 2));  // 3, alone
  blocks.add_block(terminal_block("q"));          // 4, no position
  blocks.set_position(1, {100, 50});
  blocks.nets.push_back({"inside", {{0}, {2, pin_direction::input, {50, 50}, {}}}});
  blocks.nets.push_back({"across", {{0}, {2}, {3}}});
  blocks.nets.push_back({"pad", {{3}, {1}}});
  blocks.nets.push_back({"pads", {{1}, {4}}});
  cluster_level level;
  level.cluster_of = {0, NO_CLUSTER, 0, 1, NO_CLUSTER};
  level.members = {{0, 2}, {3}};
  level.area = {20, 9};
  const netlist coarse = coarse_benchmark(blocks, level, 0.25L);
  ASSERT_EQ(coarse.size(), 4U);
  EXPECT_EQ(coarse[0].name, "#c0");
  EXPECT_EQ(coarse[0].kind, block_kind::soft);
  EXPECT_EQ(coarse[0].area, 25);
  EXPECT_EQ(coarse[0].min_ratio, CLUSTER_MIN_RATIO);
  EXPECT_EQ(coarse[0].max_ratio, CLUSTER_MAX_RATIO);
  // One member: the block itself, without the allowance.
  EXPECT_EQ(coarse[1].name, "#c1");
  EXPECT_EQ(coarse[1].kind, block_kind::soft);
  EXPECT_EQ(coarse[1].area, 9);
  EXPECT_EQ(coarse[1].min_ratio, 0.5L);
  EXPECT_EQ(coarse[2].name, "p");
  ASSERT_TRUE(coarse[2].position.has_value());
  EXPECT_EQ(coarse[2].position->x, 100);
  EXPECT_EQ(coarse[3].name, "q");
  EXPECT_FALSE(coarse[3].position.has_value());
  ASSERT_EQ(coarse.nets.size(), 3U);  // "inside" stays inside #c0
  const auto blocks_of = [](const net& each) {
    std::vector<block_number> numbers;
    for (const pin& at : each.pins) {
      numbers.push_back(at.block);
      EXPECT_EQ(at.offset.x, 0);
      EXPECT_EQ(at.offset.y, 0);
      EXPECT_EQ(at.percent.x, 0);
      EXPECT_EQ(at.percent.y, 0);
    }
    return numbers;
  };
  EXPECT_EQ(coarse.nets[0].name, "across");
  EXPECT_EQ(blocks_of(coarse.nets[0]), (std::vector<block_number>{0, 1}));
  EXPECT_EQ(blocks_of(coarse.nets[1]), (std::vector<block_number>{1, 2}));
  EXPECT_EQ(blocks_of(coarse.nets[2]), (std::vector<block_number>{2, 3}));
}

// Each level partitions the netlist below it, the levels stop at the threshold, and each coarse
// netlist's blocks carry their clusters' areas with the allowance.
TEST(ClusteringTest, HierarchyCoarsensToTheThreshold) {
  const netlist blocks = random_netlist(3, {600, 12, 800, true});
  const clustering_plan plan{40, 4, 8, 1.5L};
  std::vector<netlist> coarse;
  const std::vector<cluster_level> levels = cluster_hierarchy(blocks, plan, 0.1L, coarse);
  ASSERT_EQ(levels.size(), coarse.size());
  ASSERT_GE(levels.size(), 2U);
  const netlist* below = &blocks;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    SCOPED_TRACE("level " + std::to_string(l));
    EXPECT_GT(below->size() - below->count(block_kind::terminal), plan.most_top_blocks);
    expect_partition(*below, levels[l], plan);
    EXPECT_EQ(coarse[l].count(block_kind::terminal), 12U);
    for (std::size_t cluster = 0; cluster < levels[l].members.size(); ++cluster) {
      const long double allowed = levels[l].members[cluster].size() == 1 ? 1 : 1.1L;
      EXPECT_NEAR(static_cast<double>(coarse[l][cluster].area),
                  static_cast<double>(levels[l].area[cluster] * allowed), 1e-6);
    }
    below = &coarse[l];
  }
  EXPECT_LE(below->size() - below->count(block_kind::terminal), plan.most_top_blocks);
  std::vector<netlist> none;
  EXPECT_TRUE(cluster_hierarchy(blocks, {1000, 4, 8, 1.5L}, 0.1L, none).empty());
  EXPECT_TRUE(none.empty());
}

}  // namespace

}  // namespace floorplan
