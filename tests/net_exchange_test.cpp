#include "net_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "floorplan_cost.h"
#include "geometry.h"
#include "random_netlist.h"
#include "run_observer.h"
#include "shape_curve.h"
#include "shape_leaves.h"
#include "soft_sizing.h"
#include "test_support.h"
#include "thorough.h"
#include "topology.h"
#include "wirelength.h"

namespace floorplan {

namespace {

// The HPWL of `blocks`' nets on `layout`.
long double hpwl(const netlist& blocks, const placement& layout) {
  return half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
}

placed_floorplan exchanged(const netlist& blocks, const placed_floorplan& placed) {
  return exchange_for_nets(placed,
                           [&blocks](const placement& layout) { return hpwl(blocks, layout); });
}

// The placement that fresh curves over `blocks` give `topology`.
placement curves_placement(const netlist& blocks, const symbols& topology) {
  shape_curves curves(block_leaves(blocks));
  EXPECT_TRUE(curves.evaluate(topology));
  return curves.place();
}

// Four 10 x 10 blocks and a pad on the left edge at `pad`, on one net with the blocks `on`.
netlist four_squares(point pad, const std::vector<block_number>& on) {
  netlist blocks;
  for (const char* name : {"a", "b", "c", "d"}) blocks.add_block(hard_block(name, 10, 10));
  const block_number terminal = *blocks.add_block(terminal_block("p"));
  blocks.set_position(terminal, pad);
  net pulled{"pulled", {}};
  for (const block_number number : on) pulled.pins.push_back({number});
  pulled.pins.push_back({terminal});
  blocks.nets.push_back(pulled);
  return blocks;
}

// The placement's modules lie in the order of its topology's leaves, the same as `given`'s
// by block (shape and orientation), none overlapping, each cut holding its operands.
void expect_same_blocks_moved(const placed_floorplan& given, const placed_floorplan& result) {
  const placement& layout = result.layout;
  ASSERT_EQ(layout.modules.size(), given.layout.modules.size());
  EXPECT_EQ(layout.bounding_box.x, given.layout.bounding_box.x);
  EXPECT_EQ(layout.bounding_box.y, given.layout.bounding_box.y);
  EXPECT_EQ(layout.bounding_box.width, given.layout.bounding_box.width);
  EXPECT_EQ(layout.bounding_box.height, given.layout.bounding_box.height);
  EXPECT_EQ(layout.dead_area, given.layout.dead_area);
  EXPECT_EQ(layout.cuts.size(), given.layout.cuts.size());
  std::vector<const placed_module*> by_block(layout.modules.size() + 1, nullptr);
  for (const placed_module& module : given.layout.modules) {
    by_block[static_cast<std::size_t>(module.block)] = &module;
  }
  std::size_t leaf = 0;
  const long double box_sides = layout.bounding_box.width + layout.bounding_box.height;
  const long double slack = 1e-12L * box_sides;
  for (const symbol code : result.topology) {
    if (is_cut_operator(code)) continue;
    const placed_module& module = layout.modules[leaf++];
    SCOPED_TRACE(module.block);
    ASSERT_EQ(module.block, code);
    const placed_module& before = *by_block[static_cast<std::size_t>(module.block)];
    EXPECT_EQ(module.shape.width, before.shape.width);
    EXPECT_EQ(module.shape.height, before.shape.height);
    EXPECT_EQ(module.turned, before.turned);
    EXPECT_TRUE(inside(module.shape, layout.bounding_box, slack));
    // Sides added up in another order may differ in their last bit.
    for (std::size_t j = 0; j + 1 < leaf; ++j) {
      EXPECT_LE(overlap(module.shape, layout.modules[j].shape), slack * box_sides) << "and " << j;
    }
  }
  for (const placed_cut& cut : layout.cuts) {
    EXPECT_TRUE(inside(cut.first, cut.region, slack));
    EXPECT_TRUE(inside(cut.second, cut.region, slack));
    EXPECT_LE(cut.type == 'V' ? cut.first.x + cut.first.width : cut.first.y + cut.first.height,
              (cut.type == 'V' ? cut.second.x : cut.second.y) + slack);
  }
}

// A topology of block numbers and cuts written with spaces between ("0 1 V"), and back.
symbols read_topology(const std::string& text) {
  symbols topology;
  std::istringstream fields(text);
  for (std::string field; fields >> field;) {
    topology.push_back(field == "V"   ? SIDE_BY_SIDE_CUT
                       : field == "H" ? STACKED_CUT
                                      : static_cast<symbol>(std::stoi(field)));
  }
  return topology;
}
std::string written_topology(const symbols& topology) {
  std::string written;
  for (const symbol code : topology) {
    written += (written.empty() ? "" : " ") +
               (is_cut_operator(code) ? std::string(1, cut_character(code)) : std::to_string(code));
  }
  return written;
}

// A random set of `count` blocks (every fifth soft) with nets among near ones and pads, each
// net on a pad for the first `pads`.
netlist random_set(unsigned seed, std::size_t count, std::size_t pads) {
  random_netlist_shape shape;
  shape.blocks = count;
  shape.terminals = pads;
  shape.nets = 3 * count / 2;
  shape.soft = true;
  shape.reach = 6;
  return random_netlist(seed, shape);
}

// `blocks` with every hard block soft, of its area and of height over width 1/3 to 3.
netlist made_soft(const netlist& blocks) {
  netlist soft;
  for (const block& each : blocks.blocks()) {
    if (each.kind == block_kind::hard) {
      soft.add_block(soft_block(each.name, each.width * each.height, 1.0L / 3, 3));
    } else {
      const block_number number = *soft.add_block(each);
      if (each.position) soft.set_position(number, *each.position);
    }
  }
  soft.nets = blocks.nets;
  return soft;
}

// Keeps the placement and the topology that a search ends with.
class ending_floorplan : public run_observer {
 public:
  void finished(const floorplan_view& ending) override {
    layout = *ending.layout;
    topology = ending.topology;
  }
  [[nodiscard]] bool reads_candidates() const override { return false; }
  placement layout;
  std::string topology;
};

}  // namespace

// Worked cases: a pad on the left edge pulls its net's blocks to it. One exchange takes a block
// over; where the net spans two columns, only the exchange of every side-by-side cut within the
// stack brings both across, since either alone leaves the net as long.
TEST(NetExchangeTest, ExchangesOperandsWhereThatShortensANet) {
  struct exchange_case {
    const char* name;
    const char* topology;
    std::vector<block_number> on;
    const char* expected;
    long double before;
    long double after;
  };
  const exchange_case cases[] = {
      // b's centre at (15, 5), the pad at (0, 5): 15 long, then 5 once b lies left of a.
      {"one exchange", "0 1 V", {1}, "1 0 V", 15, 5},
      // b at (15, 5) and d at (15, 15), the pad at (0, 10): 15 across and 10 up, then 5 across.
      {"every side-by-side cut of a stack", "0 1 V 2 3 V H", {1, 3}, "1 0 V 3 2 V H", 25, 15},
      // a at (5, 5) already beside the pad: nothing shortens it.
      {"nothing to gain", "0 1 V", {0}, "0 1 V", 5, 5},
  };
  for (const exchange_case& c : cases) {
    SCOPED_TRACE(c.name);
    const point pad = c.on.size() == 1 ? point{0, 5} : point{0, 10};
    const netlist blocks = four_squares(pad, c.on);
    const symbols topology = read_topology(c.topology);
    const placed_floorplan given{topology, curves_placement(blocks, topology)};
    EXPECT_EQ(hpwl(blocks, given.layout), c.before);
    const placed_floorplan result = exchanged(blocks, given);
    EXPECT_EQ(written_topology(result.topology), c.expected);
    EXPECT_EQ(hpwl(blocks, result.layout), c.after);
    expect_same_blocks_moved(given, result);
  }
}

// Over random mixed sets with nets and pads, sized as a run sizes them: the pass never lengthens
// the nets, keeps the box, the dead space and every block's shape, and leaves the placement
// legal and in its topology's order; and a second pass finds nothing more that a first would.
TEST(NetExchangeTest, NeverLengthensTheNetsNorMovesTheBox) {
  int shortened = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const netlist blocks = random_set(seed, 30, 10);
    std::mt19937 random(seed);
    const symbols topology = random_block_topology(random, 30);
    const std::vector<leaf_shapes> leaves = block_leaves(blocks);
    const placement given = curves_placement(blocks, topology);
    const placed_floorplan sized{topology, size_soft_blocks(leaves, topology, {}, given)};
    const placed_floorplan result = exchanged(blocks, sized);
    const long double before = hpwl(blocks, sized.layout);
    const long double after = hpwl(blocks, result.layout);
    EXPECT_LE(after, before);
    shortened += after < before ? 1 : 0;
    expect_same_blocks_moved(sized, result);
    const placed_floorplan again = exchanged(blocks, result);
    EXPECT_EQ(hpwl(blocks, again.layout), after);
  }
  // Random topologies leave nets to shorten: a pass that never exchanges would pass the rest.
  EXPECT_GE(shortened, 10);
}

// The whole search over a set with soft blocks and nets, in an outline, by a cost that weighs
// wirelength: its ending floorplan is exchanged for its nets (a pass over it finds nothing
// more), and the topology it reports is the one its placement lies in. Sized alone, seed 6's
// ending floorplan had nets an exchange shortens.
TEST(NetExchangeTest, ASearchOfSoftBlocksWithNetsEndsExchanged) {
  for (unsigned seed = 5; seed <= 7; ++seed) {
    SCOPED_TRACE(seed);
    const netlist blocks = made_soft(random_set(seed, 40, 12));
    const long double side = std::sqrt(1.15L * blocks.block_area());
    weighted_cost cost(blocks, 0.5L, fixed_outline{side, side});
    std::mt19937 random(seed);
    const symbols start = random_block_topology(random, 40);
    ending_floorplan ending;
    std::ostringstream report;
    std::srand(seed);
    anneal_thorough(start, block_leaves(blocks), written_topology, report, std::rand, &ending, true,
                    &cost);
    const placed_floorplan ended{read_topology(ending.topology), ending.layout};
    expect_same_blocks_moved(ended, ended);  // its modules in its topology's order, apart
    const placed_floorplan again = exchanged(blocks, ended);
    EXPECT_EQ(hpwl(blocks, again.layout), hpwl(blocks, ended.layout));
  }
}

}  // namespace floorplan
