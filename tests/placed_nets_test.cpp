// The nets as a weighted search measures them on every move. Their figure must be, to the last
// bit, the one a plain count gives (pin by pin in double, std::min and std::max, the nets added
// in order): the search decides on it, and the same run must take the same moves however the
// count is made. Pins off their blocks' centres and beyond their edges, turned blocks,
// terminals with and without positions, and nets of one pin or of terminals alone.
#include "placed_nets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "benchmark.h"
#include "benchmark_support.h"
#include "shape_curve.h"

namespace floorplan {

namespace {

using leaf_spot = shape_curves::leaf_spot;

// The figure counted the plain way, as the search counted it before.
double plain_wirelength(const netlist& blocks, const std::vector<leaf_spot>& spots) {
  double sum = 0;
  for (const net& each : blocks.nets) {
    double low_x = HUGE_VAL;
    double low_y = HUGE_VAL;
    double high_x = -HUGE_VAL;
    double high_y = -HUGE_VAL;
    bool counts = false;
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      double x = 0;
      double y = 0;
      if (on.kind == block_kind::terminal) {
        if (!on.position) continue;
        x = static_cast<double>(on.position->x);
        y = static_cast<double>(on.position->y);
      } else {
        const leaf_spot& spot = spots[at.block];
        const auto x_share = static_cast<double>(at.percent.x / 100);
        const auto y_share = static_cast<double>(at.percent.y / 100);
        const auto x_length = static_cast<double>(at.offset.x);
        const auto y_length = static_cast<double>(at.offset.y);
        x = spot.corner[0] + spot.sides[0] * (0.5 + (spot.turned ? y_share : x_share)) +
            (spot.turned ? y_length : x_length);
        y = spot.corner[1] + spot.sides[1] * (0.5 + (spot.turned ? -x_share : y_share)) +
            (spot.turned ? -x_length : y_length);
      }
      low_x = std::min(low_x, x);
      low_y = std::min(low_y, y);
      high_x = std::max(high_x, x);
      high_y = std::max(high_y, y);
      counts = true;
    }
    if (counts) sum += (high_x - low_x) + (high_y - low_y);
  }
  return sum;
}

// A pin at a share of its block's sides in percent, and one at lengths from its centre.
pin block_pin(block_number block, long double x_percent = 0, long double y_percent = 0) {
  pin at;
  at.block = block;
  at.percent = {x_percent, y_percent};
  return at;
}
pin length_pin(block_number block, long double x_offset, long double y_offset) {
  pin at;
  at.block = block;
  at.offset = {x_offset, y_offset};
  return at;
}

// Hard blocks a, b, c and a soft one s; terminals p and r with positions (r below and left of
// the origin), q without.
netlist nets_fixture() {
  netlist blocks;
  blocks.add_block(hard_block("a", 4, 2));
  blocks.add_block(hard_block("b", 6, 3));
  blocks.add_block(hard_block("c", 5, 5));
  blocks.add_block(soft_block("s", 9, 0.5L, 2));
  blocks.add_block(terminal_block("p"));
  blocks.add_block(terminal_block("q"));
  blocks.add_block(terminal_block("r"));
  blocks.set_position(4, {30, 7.25L});
  blocks.set_position(6, {-3, -0.1L});
  return blocks;
}

TEST(PlacedNetsTest, EachFigureIsThePlainCountsToTheLastBit) {
  struct net_case {
    const char* what;
    std::vector<pin> pins;
  };
  const std::vector<net_case> cases = {
      {"two centres", {block_pin(0), block_pin(1)}},
      {"pins off the centres",
       {block_pin(0, 50, -25), block_pin(1, -12.5L, 37), block_pin(3, 3, 3)}},
      {"a pin beyond its block's edge", {block_pin(2, 80, -65), block_pin(0, -50, 50)}},
      {"one pin", {block_pin(1, 10, 20)}},
      {"terminals alone", {block_pin(4), block_pin(6)}},
      {"a terminal without a position alone", {block_pin(5)}},
      {"a terminal and blocks", {block_pin(4), block_pin(0, 25, 25), block_pin(2)}},
      {"a terminal without a position and a block", {block_pin(5), block_pin(3, -40, 10)}},
      {"the same block twice", {block_pin(2, -30, 0), block_pin(2, 30, 45), block_pin(6)}},
      {"pins at lengths from the centres",
       {length_pin(0, 1.5L, -0.75L), length_pin(1, -4, 2), length_pin(3, 0.25L, 7)}},
      {"a pin at a length and one at a share", {length_pin(2, 9, -9), block_pin(1, 50, 50)}},
      {"no pins", {}},
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(0, 100);
  std::uniform_real_distribution<double> side(0.5, 20);
  for (const net_case& each : cases) {
    SCOPED_TRACE(each.what);
    netlist blocks = nets_fixture();
    blocks.nets.push_back({each.what, each.pins});
    // And every case beside the others, in one netlist.
    netlist all = nets_fixture();
    for (const net_case& other : cases) all.nets.push_back({other.what, other.pins});
    const placed_nets alone(blocks);
    const placed_nets together(all);
    for (int draw = 0; draw < 50; ++draw) {
      std::vector<leaf_spot> spots(blocks.size());
      for (block_number number = 0; number < 4; ++number) {
        spots[number] = {{coordinate(random), coordinate(random)},
                         {side(random), side(random)},
                         random() % 2 == 1};
      }
      EXPECT_EQ(alone.wirelength(spots), plain_wirelength(blocks, spots));
      EXPECT_EQ(together.wirelength(spots), plain_wirelength(all, spots));
    }
  }
}

// The example benchmark's nets, its blocks at random spots turned either way.
TEST(PlacedNetsTest, TheExampleBenchmarksFigureIsThePlainCounts) {
  for (const bool with_positions : {true, false}) {
    SCOPED_TRACE(with_positions ? "terminals placed" : "terminals left out");
    const netlist blocks = read_small_example(with_positions);
    const placed_nets nets(blocks);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> coordinate(0, 300);
    std::uniform_real_distribution<double> side(1, 60);
    for (int draw = 0; draw < 100; ++draw) {
      std::vector<leaf_spot> spots(blocks.size());
      for (leaf_spot& spot : spots) {
        spot = {{coordinate(random), coordinate(random)},
                {side(random), side(random)},
                random() % 2 == 1};
      }
      EXPECT_EQ(nets.wirelength(spots), plain_wirelength(blocks, spots));
    }
  }
}

}  // namespace

}  // namespace floorplan
