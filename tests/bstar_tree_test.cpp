#include "bstar_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "compaction.h"
#include "draw_source.h"
#include "random_netlist.h"
#include "run_observer.h"
#include "shape_curve.h"
#include "thorough.h"

namespace floorplan {

namespace {

// Hard blocks of the given sides, numbered in order.
std::vector<leaf_shapes> hard_leaves(
    const std::vector<std::pair<long double, long double>>& sides) {
  netlist blocks;
  for (std::size_t k = 0; k < sides.size(); ++k) {
    blocks.add_block(hard_block("b" + std::to_string(k), sides[k].first, sides[k].second));
  }
  return block_leaves(blocks);
}

// Random hard and soft blocks, with a terminal among them (which no node holds).
netlist random_blocks(std::mt19937& random, int count) {
  netlist blocks;
  std::uniform_real_distribution<double> side(1, 20);
  for (int k = 0; k < count; ++k) {
    const std::string name = "b" + std::to_string(k);
    if (k % 5 == 4) {
      blocks.add_block(soft_block(name, side(random) * side(random), 0.5L, 3));
    } else {
      blocks.add_block(hard_block(name, side(random), side(random)));
    }
    if (k == count / 2) blocks.add_block(terminal_block("pad"));
  }
  return blocks;
}

// What is wrong with `tree` over the `count` blocks of `leaves` with shapes: the links one way
// and not the other, a node reached twice or never from the root, a block held twice or by no
// node, sides a leaf does not have. Empty when nothing is.
std::string tree_fault(const bstar_tree& tree, const std::vector<leaf_shapes>& leaves) {
  if (tree.root() == NO_NODE || tree[tree.root()].parent != NO_NODE) return "no proper root";
  std::vector<int> reached(static_cast<std::size_t>(tree.size()), 0);
  std::set<block_number> held;
  std::vector<int> pending{tree.root()};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    if (node < 0 || node >= tree.size()) return "a link out of the tree";
    if (reached[static_cast<std::size_t>(node)]++ > 0) return "a node reached twice";
    const bstar_node& each = tree[node];
    if (!held.insert(each.block).second) return "a block held twice";
    if (each.block >= leaves.size() || each.sides >= leaves[each.block].sides.size()) {
      return "sides its leaf does not have";
    }
    for (const int child : {each.left, each.right}) {
      if (child == NO_NODE) continue;
      if (child < 0 || child >= tree.size()) return "a link out of the tree";
      if (tree[child].parent != node) return "a child whose parent is another";
      pending.push_back(child);
    }
  }
  if (std::count(reached.begin(), reached.end(), 1) != tree.size()) return "a node not reached";
  std::size_t with_shapes = 0;
  for (const leaf_shapes& leaf : leaves) with_shapes += leaf.shapes.empty() ? 0 : 1;
  if (held.size() != with_shapes) return "a block held by no node";
  return "";
}

// The packing as plainly as it can be reckoned: in pre-order, each block at the x its parent
// gives it, on top of the highest block placed before it that overlaps it in x.
std::vector<packed_block> plain_packing(const bstar_tree& tree,
                                        const std::vector<leaf_shapes>& leaves) {
  std::vector<packed_block> at(static_cast<std::size_t>(tree.size()));
  std::vector<int> placed;
  std::vector<int> pending{tree.root()};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    const bstar_node& each = tree[node];
    packed_block& block = at[static_cast<std::size_t>(node)];
    const leaf_sides& sides = sides_of(tree, node, leaves);
    block.width = static_cast<double>(sides.width);
    block.height = static_cast<double>(sides.height);
    if (each.parent != NO_NODE) {
      const packed_block& parent = at[static_cast<std::size_t>(each.parent)];
      block.x = tree[each.parent].left == node ? parent.x + parent.width : parent.x;
    }
    // A block that starts within a hair of this one's right side (their sums of sides round
    // apart) lies beside it.
    const double right = block.x + block.width;
    for (const int other : placed) {
      const packed_block& below = at[static_cast<std::size_t>(other)];
      if (below.x < right - right * 1e-8 && block.x < below.x + below.width) {
        block.y = std::max(block.y, below.y + below.height);
      }
    }
    placed.push_back(node);
    if (each.right != NO_NODE) pending.push_back(each.right);
    if (each.left != NO_NODE) pending.push_back(each.left);
  }
  return at;
}

// Whether the placement puts every block of the tree once, with sides its block may take (a hard
// block's own, or turned; a soft block's area within its ratio bounds, turned or not), none
// overlapping another.
std::string placement_fault(const placement& layout, const netlist& blocks) {
  std::vector<int> seen(blocks.size(), 0);
  for (const placed_module& module : layout.modules) {
    const auto number = static_cast<block_number>(module.block);
    if (number >= blocks.size() || seen[number]++ > 0) return "a block placed twice or unknown";
    const block& own = blocks[number];
    const long double width = module.shape.width;
    const long double height = module.shape.height;
    if (own.kind == block_kind::hard) {
      const bool as_given = width == own.width && height == own.height;
      const bool turned = width == own.height && height == own.width;
      if (!as_given && !turned) return "a hard block's sides changed: " + own.name;
    } else {
      // A soft block may lie turned, as a hard one does: its ratio is then width over height.
      const long double ratio = module.turned ? width / height : height / width;
      if (std::fabs(width * height - own.area) > 1e-9L * own.area ||
          ratio < own.min_ratio * (1 - 1e-12L) || ratio > own.max_ratio * (1 + 1e-12L)) {
        return "a soft block out of its bounds: " + own.name;
      }
    }
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind != block_kind::terminal && seen[number] != 1) return "a block left out";
  }
  for (std::size_t k = 0; k < layout.modules.size(); ++k) {
    for (std::size_t j = k + 1; j < layout.modules.size(); ++j) {
      const rectangle& one = layout.modules[k].shape;
      const rectangle& other = layout.modules[j].shape;
      const long double across =
          std::min(one.x + one.width, other.x + other.width) - std::max(one.x, other.x);
      const long double up =
          std::min(one.y + one.height, other.y + other.height) - std::max(one.y, other.y);
      // Touching blocks may share an edge to the rounding of their sums.
      const long double slack = 1e-12L * (layout.bounding_box.width + layout.bounding_box.height);
      if (across > slack && up > slack) return "two blocks overlap";
    }
  }
  return "";
}

// A node: block, sides, parent, left, right.
bstar_node node(block_number block, int parent, int left, int right, std::size_t sides = 0) {
  return {block, sides, parent, left, right};
}

TEST(BstarPackingTest, PlacesWorkedCasesWhereTheContourPutsThem) {
  struct worked_case {
    const char* name;
    std::vector<std::pair<long double, long double>> sides;  // by block
    std::vector<bstar_node> nodes;
    int root;
    std::vector<packed_block> expected;  // by node
    long double width;
    long double height;
  };
  const worked_case cases[] = {
      {"a left child lies right of its parent, on the floor",
       {{2, 1}, {1, 3}},
       {node(0, NO_NODE, 1, NO_NODE), node(1, 0, NO_NODE, NO_NODE)},
       0,
       {{0, 0, 2, 1}, {2, 0, 1, 3}},
       3,
       3},
      {"a right child lies above its parent at its x, on the highest it overlaps",
       {{2, 1}, {1, 3}, {3, 1}},
       {node(0, NO_NODE, 1, 2), node(1, 0, NO_NODE, NO_NODE), node(2, 0, NO_NODE, NO_NODE)},
       0,
       {{0, 0, 2, 1}, {2, 0, 1, 3}, {0, 3, 3, 1}},
       3,
       4},
      {"a narrow right child sits on its parent alone",
       {{2, 1}, {1, 3}, {1, 1}},
       {node(0, NO_NODE, 1, 2), node(1, 0, NO_NODE, NO_NODE), node(2, 0, NO_NODE, NO_NODE)},
       0,
       {{0, 0, 2, 1}, {2, 0, 1, 3}, {0, 1, 1, 1}},
       3,
       3},
      {"a turned block takes its sides exchanged",
       {{4, 1}, {1, 2}},
       {node(0, NO_NODE, 1, NO_NODE, 1), node(1, 0, NO_NODE, NO_NODE)},
       0,
       {{0, 0, 1, 4}, {1, 0, 1, 2}},
       2,
       4},
      {"a left child of a right child lies on what the left subtree left below it",
       // root 0 (3x1); its left 1 (1x2) at x 3; its right 2 (1x1) at (0,1); 2's left 3 (3x1)
       // at x 1 over [1,4): on the root (top 1) and on block 1 (top 2), so at y 2.
       {{3, 1}, {1, 2}, {1, 1}, {3, 1}},
       {node(0, NO_NODE, 1, 2), node(1, 0, NO_NODE, NO_NODE), node(2, 0, 3, NO_NODE),
        node(3, 2, NO_NODE, NO_NODE)},
       0,
       {{0, 0, 3, 1}, {3, 0, 1, 2}, {0, 1, 1, 1}, {1, 2, 3, 1}},
       4,
       3},
      {"a row's sides summed round past a block the other row ends at: it lies beside it",
       // root 0 (0.3x1); its left 1 (1x5) from x 0.3; its right 2 (0.1x1) at (0,1); 2's left 3
       // (0.2x1) ends at 0.1 + 0.2, a hair past 0.3 in double: on the root, not on block 1.
       {{0.3, 1}, {1, 5}, {0.1, 1}, {0.2, 1}},
       {node(0, NO_NODE, 1, 2), node(1, 0, NO_NODE, NO_NODE), node(2, 0, 3, NO_NODE),
        node(3, 2, NO_NODE, NO_NODE)},
       0,
       {{0, 0, 0.3, 1}, {0.3, 0, 1, 5}, {0, 1, 0.1, 1}, {0.1, 1, 0.2, 1}},
       0.3 + 1.0,
       5},
      {"a chain of left children is a row, the root not the first node",
       {{1, 1}, {2, 2}, {1, 3}},
       {node(0, 2, NO_NODE, NO_NODE), node(1, NO_NODE, 2, NO_NODE), node(2, 1, 0, NO_NODE)},
       1,
       {{3, 0, 1, 1}, {0, 0, 2, 2}, {2, 0, 1, 3}},
       4,
       3},
  };
  for (const worked_case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::vector<leaf_shapes> leaves = hard_leaves(each.sides);
    const bstar_tree tree(each.nodes, each.root);
    bstar_packing packed;
    packed.pack(tree, leaves);
    ASSERT_EQ(packed.at().size(), each.expected.size());
    for (std::size_t k = 0; k < each.expected.size(); ++k) {
      SCOPED_TRACE("node " + std::to_string(k));
      EXPECT_EQ(packed.at()[k].x, each.expected[k].x);
      EXPECT_EQ(packed.at()[k].y, each.expected[k].y);
      EXPECT_EQ(packed.at()[k].width, each.expected[k].width);
      EXPECT_EQ(packed.at()[k].height, each.expected[k].height);
    }
    EXPECT_EQ(packed.width(), each.width);
    EXPECT_EQ(packed.height(), each.height);
  }
}

TEST(BstarTreeTest, StartsAsATreeOverTheBlocksWithShapes) {
  std::mt19937 random(7);
  const netlist blocks = random_blocks(random, 12);
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const bstar_tree tree(leaves);
  EXPECT_EQ(tree.size(), 12);
  EXPECT_EQ(tree_fault(tree, leaves), "");
}

// One random move of each kind in turn on `tree`, as a search makes them.
void random_move(bstar_tree& tree, const std::vector<leaf_shapes>& leaves, std::mt19937& random,
                 int kind) {
  const auto any_node = [&] { return static_cast<int>(random() % tree.size()); };
  const draw_function draw = [&random] { return static_cast<int>(random() >> 1); };
  if (kind == 0) {
    const int node = any_node();
    tree.set_sides(node, random() % leaves[tree[node].block].sides.size());
  } else if (kind == 1) {
    tree.swap_blocks(any_node(), any_node());
  } else {
    const int detached = tree.remove(any_node(), draw);
    int target = any_node();
    while (target == detached) target = any_node();
    tree.insert(detached, target, random() % 2 == 0);
  }
}

// Every move keeps the tree a tree of every block once, and the contour packs it as the plain
// reckoning does, to a floorplan of every block once, none overlapping, each block's sides its own.
TEST(BstarTreeTest, RandomMovesKeepATreeThatPacksLegally) {
  std::mt19937 random(2027);
  for (int trial = 0; trial < 20; ++trial) {
    const netlist blocks = random_blocks(random, 3 + trial);
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    bstar_tree tree(leaves);
    bstar_packing packed;
    for (int move = 0; move < 300; ++move) {
      const int kind = static_cast<int>(random() % 3);
      random_move(tree, leaves, random, kind);
      const std::string fault = tree_fault(tree, leaves);
      ASSERT_EQ(fault, "") << "trial " << trial << ", move " << move << " of kind " << kind;
      if (move % 10 != 0) continue;
      packed.pack(tree, leaves);
      const std::vector<packed_block> plain = plain_packing(tree, leaves);
      for (std::size_t k = 0; k < plain.size(); ++k) {
        ASSERT_EQ(packed.at()[k].x, plain[k].x) << "node " << k;
        ASSERT_EQ(packed.at()[k].y, plain[k].y) << "node " << k;
      }
      const placement layout = placement_of(tree, packed, leaves);
      ASSERT_EQ(placement_fault(layout, blocks), "") << "trial " << trial << ", move " << move;
      long double area = 0;
      for (const placed_module& module : layout.modules) {
        area += module.shape.width * module.shape.height;
      }
      EXPECT_NEAR(static_cast<double>(layout.dead_area),
                  static_cast<double>(packed.width() * packed.height() - area), 1e-6);
    }
  }
}

// A packed tree's floorplan, read back as a tree, packs to the same floorplan; a floorplan with
// gaps reads back as a tree all the same, whose packing is legal.
TEST(BstarTreeTest, APackedFloorplanReadsBackToATreeThatPacksTheSame) {
  std::mt19937 random(49);
  int same = 0;
  const int trials = 40;
  for (int trial = 0; trial < trials; ++trial) {
    const netlist blocks = random_blocks(random, 4 + trial % 20);
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    bstar_tree tree(leaves);
    for (int move = 0; move < 100; ++move) random_move(tree, leaves, random, move % 3);
    bstar_packing packed;
    packed.pack(tree, leaves);
    placement layout = placement_of(tree, packed, leaves);
    const bstar_tree again = tree_of_placement(layout, leaves);
    ASSERT_EQ(tree_fault(again, leaves), "") << "trial " << trial;
    bstar_packing repacked;
    repacked.pack(again, leaves);
    const placement relaid = placement_of(again, repacked, leaves);
    ASSERT_EQ(placement_fault(relaid, blocks), "");
    same += relaid.bounding_box.width == layout.bounding_box.width &&
                    relaid.bounding_box.height == layout.bounding_box.height
                ? 1
                : 0;
    // With gaps: every block moved up and right by a share of its number.
    for (placed_module& module : layout.modules) {
      module.shape.x *= 1.5L;
      module.shape.y += module.block;
    }
    const bstar_tree spread = tree_of_placement(layout, leaves);
    ASSERT_EQ(tree_fault(spread, leaves), "") << "trial " << trial;
  }
  EXPECT_EQ(same, trials);
}

// A slicing floorplan pushed left and down until no block moves reads back as a tree that packs
// every block where it lies: a block that two nodes could claim, one of them laid before what
// it rests on, goes to the other (else the packing would drop it below its place).
TEST(BstarTreeTest, ACompactedSlicingFloorplanReadsBackToATreeThatPacksItWhereItLies) {
  random_netlist_shape shape;
  shape.blocks = 40;
  shape.nets = 0;
  shape.terminals = 0;
  for (const unsigned seed : {1U, 2U, 3U, 4U}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    shape.soft = seed > 2;
    const netlist blocks = random_netlist(seed, shape);
    const std::vector<leaf_shapes> block_sides = block_leaves(blocks);
    symbols chain;
    for (block_number number = 0; number < blocks.size(); ++number) {
      chain.push_back(static_cast<symbol>(number));
      if (number > 0) chain.push_back(SIDE_BY_SIDE_CUT);
    }
    ending_keeper ending;
    std::ostringstream out;
    draw_source draws(seed);
    anneal_thorough(
        chain, block_sides, [](const symbols& topology) { return std::to_string(topology.size()); },
        out, draws.draw(), &ending);
    const placement pushed = packed_left_and_down(ending.ending().layout);
    // The soft blocks as the slicing search sized them.
    const std::vector<leaf_shapes> leaves = leaves_with_sides_of(pushed, block_sides);
    const bstar_tree tree = tree_of_placement(pushed, leaves);
    ASSERT_EQ(tree_fault(tree, leaves), "");
    bstar_packing packed;
    packed.pack(tree, leaves);
    const placement relaid = placement_of(tree, packed, leaves);
    const long double slack = 1e-9L * (pushed.bounding_box.width + pushed.bounding_box.height);
    int moved = 0;
    for (const placed_module& module : relaid.modules) {
      for (const placed_module& before : pushed.modules) {
        if (before.block != module.block) continue;
        moved += std::fabs(before.shape.x - module.shape.x) > slack ||
                         std::fabs(before.shape.y - module.shape.y) > slack
                     ? 1
                     : 0;
      }
    }
    EXPECT_EQ(moved, 0);
  }
}

// Which block a floorplan read as a tree gives each node as its left and its right child. A
// block two nodes could claim goes to the one the packing reaches first, the left subtree before
// the right; a block whose bottom lies at a node's top, at its right side, is the left child of
// the node above, not of that one. Both trees would pack the same: only their shape tells.
TEST(BstarTreeTest, ReadsEachBlockAsTheChildThePackingReachesItBy) {
  struct reading_case {
    const char* name;
    std::vector<rectangle> shapes;              // block k's, as placed
    std::vector<std::pair<int, int>> children;  // node k's left and right
  };
  const reading_case cases[] = {
      {"a block above the root's left child and right of its right one",
       {{0, 0, 2, 1}, {2, 0, 1, 1}, {0, 1, 2, 1}, {2, 1, 1, 1}},
       {{1, 2}, {NO_NODE, 3}, {NO_NODE, NO_NODE}, {NO_NODE, NO_NODE}}},
      {"a block at the root's upper right corner",
       {{0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}},
       {{NO_NODE, 2}, {NO_NODE, NO_NODE}, {1, NO_NODE}}},
  };
  for (const reading_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<long double, long double>> sides;
    placement layout;
    for (std::size_t k = 0; k < c.shapes.size(); ++k) {
      const rectangle& shape = c.shapes[k];
      sides.emplace_back(shape.width, shape.height);
      layout.modules.push_back({EMPTY_MARK, shape, 0, false, static_cast<int>(k)});
      layout.bounding_box.width = std::max(layout.bounding_box.width, shape.x + shape.width);
      layout.bounding_box.height = std::max(layout.bounding_box.height, shape.y + shape.height);
    }
    const std::vector<leaf_shapes> leaves = hard_leaves(sides);
    const bstar_tree tree = tree_of_placement(layout, leaves);
    ASSERT_EQ(tree_fault(tree, leaves), "");
    EXPECT_EQ(tree.root(), 0);
    for (int k = 0; k < tree.size(); ++k) {
      SCOPED_TRACE("node " + std::to_string(k));
      EXPECT_EQ(tree[k].block, static_cast<block_number>(k));
      EXPECT_EQ(std::make_pair(tree[k].left, tree[k].right),
                c.children[static_cast<std::size_t>(k)]);
    }
  }
}

// Each move on its own, on a tree where it cannot pass unnoticed.
TEST(BstarTreeTest, EachMoveDoesWhatItSays) {
  const std::vector<leaf_shapes> leaves = hard_leaves({{1, 2}, {2, 1}, {3, 1}, {1, 1}});
  const bstar_tree start(leaves);  // 0 with left 1 and right 2; 1 with left 3
  {
    SCOPED_TRACE("rotate");
    bstar_tree tree = start;
    tree.set_sides(2, 1);
    EXPECT_EQ(sides_of(tree, 2, leaves).width, 1);
    EXPECT_TRUE(sides_of(tree, 2, leaves).turned);
  }
  {
    SCOPED_TRACE("swap");
    bstar_tree tree = start;
    tree.set_sides(3, 1);
    tree.swap_blocks(0, 3);
    EXPECT_EQ(tree[0].block, 3U);
    EXPECT_EQ(tree[0].sides, 1U);
    EXPECT_EQ(tree[3].block, 0U);
    EXPECT_EQ(tree[3].sides, 0U);
    EXPECT_EQ(tree[0].left, 1);
    EXPECT_EQ(tree_fault(tree, leaves), "");
  }
  {
    SCOPED_TRACE("remove a root of two children, down its right side");
    bstar_tree tree = start;
    const int detached = tree.remove(0, [] { return 1; });
    EXPECT_EQ(detached, 2);
    EXPECT_EQ(tree[detached].block, 0U);
    EXPECT_EQ(tree[0].block, 2U);  // block 2 came up into the root
    EXPECT_EQ(tree[0].right, NO_NODE);
    EXPECT_EQ(tree[0].left, 1);
    tree.insert(detached, 3, false);
    EXPECT_EQ(tree[3].right, detached);
    EXPECT_EQ(tree[detached].parent, 3);
    EXPECT_EQ(tree_fault(tree, leaves), "");
  }
  {
    SCOPED_TRACE("remove a node of one child, which takes its place; insert above a child");
    bstar_tree tree = start;
    const int detached = tree.remove(1, [] { return 0; });
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(tree[0].left, 3);
    EXPECT_EQ(tree[3].parent, 0);
    tree.insert(detached, 0, true);
    EXPECT_EQ(tree[0].left, 1);
    EXPECT_EQ(tree[1].left, 3);
    EXPECT_EQ(tree[3].parent, 1);
    EXPECT_EQ(tree_fault(tree, leaves), "");
  }
}

}  // namespace

}  // namespace floorplan
