#include "shape_leaves.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "benchmark.h"
#include "floorplan.h"

namespace floorplan {

namespace {

// What the placement reads of each leaf through the table: whether its sides are turned, by
// leaf and by the sides' index, and whether the leaves are numbered blocks. A number beyond the
// leaves is an empty leaf, which a topology cannot use.
TEST(LeafTableTest, TellsEachLeafsSidesAndKind) {
  netlist blocks;
  blocks.add_block(hard_block("wide", 30, 20));
  blocks.add_block(terminal_block("pad"));
  blocks.add_block(hard_block("square", 5, 5));
  blocks.add_block(soft_block("soft", 100, 0.5L, 2));
  const leaf_table table(block_leaves(blocks));
  ASSERT_EQ(table.size(), 4U);
  EXPECT_TRUE(table.exact_sums());
  EXPECT_TRUE(table.any_soft());
  for (const symbol number : {symbol{0}, symbol{2}, symbol{3}}) {
    SCOPED_TRACE(number);
    const leaf_shapes& leaf = table.leaf(number);
    for (std::size_t side = 0; side < leaf.sides.size(); ++side) {
      EXPECT_EQ(table.turned(static_cast<std::size_t>(number), side), leaf.sides[side].turned)
          << side;
    }
  }
  // The hard block turned is its second sides: 20 by 30.
  EXPECT_FALSE(table.turned(0, 0));
  EXPECT_TRUE(table.turned(0, 1));
  EXPECT_TRUE(table.leaf(1).shapes.empty());
  EXPECT_TRUE(table.leaf(4).shapes.empty());
  EXPECT_TRUE(table.leaf(1000).shapes.empty());

  const leaf_table hard_only(block_leaves([] {
    netlist hard;
    hard.add_block(hard_block("a", 1, 2));
    return hard;
  }()));
  EXPECT_FALSE(hard_only.any_soft());
  EXPECT_TRUE(hard_only.exact_sums());
}

// A module file's leaves are placed as their curves hold them, not summed exactly.
TEST(LeafTableTest, ModuleLeavesAreNotSummedExactly) {
  module_table modules;
  modules.add().set('a', 1, 6);
  const leaf_table table(module_leaves(modules.slots()));
  EXPECT_FALSE(table.exact_sums());
  EXPECT_FALSE(table.any_soft());
  EXPECT_EQ(table.leaf(static_cast<symbol>('a')).name, 'a');
}

}  // namespace

}  // namespace floorplan
