/*
 * Exercises the numbered block store and the geometry of soft and turned blocks. Blocks are built
 * by the factory functions and added to a netlist, whose numbers then serve for lookup, counting
 * and placing. Results are compared exactly except for soft sides, which are computed and so get a
 * tolerance.
 */
#include "benchmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace floorplan {

namespace {

// A name belongs to one block: a second block of that name is refused and numbers nothing.
TEST(BenchmarkTest, NumbersBlocksInOrderAndRefusesATakenName) {
  netlist blocks;
  EXPECT_EQ(blocks.add_block(hard_block("bk1", 2, 3)), 0U);
  EXPECT_EQ(blocks.add_block(soft_block("bk2", 6, 0.5L, 2)), 1U);
  EXPECT_EQ(blocks.add_block(terminal_block("bk1")), std::nullopt);
  EXPECT_EQ(blocks.add_block(terminal_block("BK1")), 2U);
  ASSERT_EQ(blocks.size(), 3U);
  EXPECT_EQ(blocks[0].kind, block_kind::hard);
  EXPECT_EQ(blocks.find_block("bk1"), 0U);
  EXPECT_EQ(blocks.find_block("BK1"), 2U);
  // Lookup takes the whole name with its case: "bk" begins two names and matches neither.
  EXPECT_EQ(blocks.find_block("bk"), std::nullopt);
  // 2 x 3 for the hard block plus 6 for the soft one; the terminal adds nothing.
  EXPECT_EQ(blocks.block_area(), 12);
  EXPECT_EQ(blocks.count(block_kind::soft), 1U);
  EXPECT_EQ(blocks.count(block_kind::terminal), 1U);
}

TEST(BenchmarkTest, ASoftBlockKeepsItsAreaAtEveryRatio) {
  const block soft = soft_block("s", 50, 0.25L, 4);
  for (const long double ratio : {0.25L, 1.0L / 3, 1.0L, 2.0L, 4.0L}) {
    SCOPED_TRACE(static_cast<double>(ratio));
    const block_sides sides = soft_sides(soft, ratio);
    // Near 50 neighbouring doubles lie about 7e-15 apart, so the product, once cast, has to round
    // to exactly 50.
    EXPECT_NEAR(static_cast<double>(sides.width * sides.height), 50, 1e-15);
    EXPECT_NEAR(static_cast<double>(sides.height / sides.width), static_cast<double>(ratio), 1e-15);
  }
}

TEST(BenchmarkTest, OrientationsByNameAndTurn) {
  const struct {
    const char* name;
    orientation facing;
    bool turned;
  } cases[] = {{"N", orientation::N, false},   {"S", orientation::S, false},
               {"E", orientation::E, true},    {"W", orientation::W, true},
               {"FN", orientation::FN, false}, {"FS", orientation::FS, false},
               {"FE", orientation::FE, true},  {"FW", orientation::FW, true}};
  netlist blocks;
  blocks.add_block(hard_block("h", 5, 2));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(orientation_named(c.name), c.facing);
    EXPECT_STREQ(orientation_name(c.facing), c.name);
    EXPECT_EQ(is_turned(c.facing), c.turned);
    // A quarter turn swaps the sides: 5 x 2 becomes 2 x 5.
    const placed_block placed = place_hard_block(blocks, 0, 1, 2, c.facing);
    EXPECT_EQ(placed.width, c.turned ? 2 : 5);
    EXPECT_EQ(placed.height, c.turned ? 5 : 2);
  }
  for (const char* unknown : {"n", "", "R90", "NN", "F"}) {
    EXPECT_EQ(orientation_named(unknown), std::nullopt) << unknown;
  }
}

}  // namespace

}  // namespace floorplan
