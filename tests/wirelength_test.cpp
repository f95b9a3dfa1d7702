#include "wirelength.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark.h"
#include "benchmark_support.h"
#include "placement.h"

namespace floorplan {

namespace {

// A block given 6 wide and 2 high, its lower-left corner at the origin: where each orientation
// puts a pin on the middle of its right edge (50, 0) and one on its upper-left corner (-50, 50).
TEST(WirelengthTest, APinTurnsAndMirrorsWithItsBlock) {
  const struct {
    orientation facing;
    point right_middle, upper_left;
  } cases[] = {
      {orientation::N, {6, 1}, {0, 2}},  {orientation::S, {0, 1}, {6, 0}},
      {orientation::E, {1, 0}, {2, 6}},  {orientation::W, {1, 6}, {0, 0}},
      {orientation::FN, {0, 1}, {6, 2}}, {orientation::FS, {6, 1}, {0, 0}},
      {orientation::FE, {1, 0}, {0, 6}}, {orientation::FW, {1, 6}, {2, 0}},
  };
  netlist blocks;
  blocks.add_block(hard_block("b", 6, 2));
  for (const auto& c : cases) {
    SCOPED_TRACE(orientation_name(c.facing));
    const placed_block on = place_hard_block(blocks, 0, 0, 0, c.facing);
    const point right = pin_position({0, pin_direction::input, {}, {50, 0}}, on);
    const point corner = pin_position({0, pin_direction::input, {}, {-50, 50}}, on);
    EXPECT_EQ(right.x, c.right_middle.x);
    EXPECT_EQ(right.y, c.right_middle.y);
    EXPECT_EQ(corner.x, c.upper_left.x);
    EXPECT_EQ(corner.y, c.upper_left.y);
  }
}

// An offset without '%' is a length from the centre, turned with the block but not scaled by
// its sides; one with '%' is a share of them. The block is 6 wide and 2 high at the origin, its
// centre (3, 1); the pin's place as each orientation puts it.
TEST(WirelengthTest, AnOffsetIsALengthOrAShareOfTheSides) {
  const struct {
    const char* nets_line;
    point offset, percent;
    orientation facing;
    point expected;
  } cases[] = {
      {"a B : 4 0", {4, 0}, {}, orientation::N, {7, 1}},
      {"a B : 4 0", {4, 0}, {}, orientation::E, {1, -1}},  // centre (1, 3), 4 below it
      {"a B : 4 0", {4, 0}, {}, orientation::FS, {7, 1}},
      {"a B : %4 %0", {}, {4, 0}, orientation::N, {3.24L, 1}},
      {"a B : %4 %0", {}, {4, 0}, orientation::E, {1, 3 - 0.24L}},
      {"a B : -1 %50", {-1, 0}, {0, 50}, orientation::N, {2, 2}},
      {"a B : -1 %50", {-1, 0}, {0, 50}, orientation::W, {0, 2}},  // centre (1, 3), left and down
  };
  netlist blocks;
  blocks.add_block(hard_block("a", 6, 2));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nets_line) + " lying " + orientation_name(c.facing));
    const placed_block on = place_hard_block(blocks, 0, 0, 0, c.facing);
    const point at = pin_position({0, pin_direction::bidirectional, c.offset, c.percent}, on);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

// The terminals' own span: each net's box of its placed terminals and the origin, in long
// double, the blocks' pins and the terminals without a position left out.
TEST(WirelengthTest, TerminalSpanHoldsTheOriginAndThePlacedTerminals) {
  netlist blocks = small_blocks();  // p (3) and q (4) are terminals
  blocks.add_block(terminal_block("r"));
  blocks.set_position(3, {-3, 5});
  blocks.set_position(5, {4, -1});
  const auto pin_on = [](block_number block) {
    return pin{block, pin_direction::bidirectional, {}, {}};
  };
  blocks.nets = {
      {"both", {pin_on(3), pin_on(5), pin_on(0)}},  // x -3 to 4, y -1 to 5: 13
      {"one", {pin_on(3), pin_on(4)}},              // q left out: 3 + 5
      {"blocks", {pin_on(0), pin_on(1)}},           // no terminal: 0
  };
  EXPECT_EQ(terminal_wirelength(blocks), 21);
  // Beyond double, as far apart upward as across.
  blocks.set_position(3, {0, 1e400L});
  blocks.set_position(5, {0, -1e400L});
  EXPECT_EQ(terminal_wirelength(blocks), 2e400L + 1e400L);
}

// Worked by hand: a (4 x 2) at the origin; b (6 x 2) turned at (5, 0), so 2 wide and 6 high;
// s (soft) 3 x 3 at (0, 2); the terminal p at (10, 10); q's position unknown.
TEST(WirelengthTest, SumsTheHalfPerimetersOfThePins) {
  netlist blocks = small_blocks();
  blocks.set_position(3, {10, 10});
  const auto pin_on = [](block_number block, long double x, long double y) {
    return pin{block, pin_direction::bidirectional, {}, {x, y}};
  };
  blocks.nets = {
      // a's upper-right corner (4, 2); b's right edge, turned to its lower edge: (6, 0).
      {"turned", {pin_on(0, 50, 50), pin_on(1, 50, 0)}},  // 2 + 2
      // b's upper-left corner, turned to its upper-right: (7, 6); p at (10, 10).
      {"terminal", {pin_on(1, -50, 50), pin_on(3, 0, 0)}},  // 3 + 4
      // q is left out, and a net of one pin costs nothing.
      {"unknown", {pin_on(0, 0, 0), pin_on(4, 0, 0)}},
      // s's centre (1.5, 3.5), a's lower-left corner (0, 0), q left out again.
      {"soft", {pin_on(2, 0, 0), pin_on(0, -50, -50), pin_on(4, 0, 0)}},  // 1.5 + 3.5
      {"empty", {}},
  };
  const std::vector<placed_block> placed = {
      place_hard_block(blocks, 0, 0, 0, orientation::N),
      place_hard_block(blocks, 1, 5, 0, orientation::E),
      {2, 0, 2, 3, 3, orientation::N},
  };
  const wirelength length = half_perimeter_wirelength(blocks, placed);
  EXPECT_EQ(length.total, 16);
  EXPECT_EQ(length.terminals_left_out, std::vector<block_number>{4});

  try {
    half_perimeter_wirelength(blocks, {placed[0], placed[1]});
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "wirelength: block s is not placed");
  }
}

// A turned block's pins turn with it only if its placed record says east: the placement's
// turned flag, not its slot, decides, and each module keeps its own block number.
TEST(WirelengthTest, PlacedBlocksTakeEachModuleAsPlaced) {
  placement layout;
  layout.modules.push_back({EMPTY_MARK, {1, 2, 3, 4}, 0, false, 5});
  layout.modules.push_back({EMPTY_MARK, {4, 0, 2, 6}, 1, true, 0});
  const std::vector<placed_block> placed = placed_blocks(layout);
  ASSERT_EQ(placed.size(), 2U);
  EXPECT_EQ(placed[0].block, 5U);
  EXPECT_EQ(placed[0].x, 1);
  EXPECT_EQ(placed[0].y, 2);
  EXPECT_EQ(placed[0].width, 3);
  EXPECT_EQ(placed[0].height, 4);
  EXPECT_EQ(placed[0].facing, orientation::N);
  EXPECT_EQ(placed[1].block, 0U);
  EXPECT_EQ(placed[1].facing, orientation::E);
}

}  // namespace

}  // namespace floorplan
