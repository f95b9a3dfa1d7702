#include "curve_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "random_netlist.h"
#include "shape_curve.h"
#include "test_support.h"

namespace floorplan {

namespace {

// The places of the leaves alone, reckoned in double, are those of the whole placement, which
// sums the sides in long double: each leaf's corner, its sides and whether it is turned, and
// the box they take, for hard and soft blocks, under every root shape. Fails when an operand's
// corner moves the wrong way, takes the wrong point of its curve, or a leaf's turn is misread.
TEST(CurvePlacementTest, LeavesAlonePlacedAsInTheWholePlacement) {
  struct placement_case {
    const char* label;
    bool soft;
  };
  const placement_case cases[] = {{"hard blocks", false}, {"some soft blocks", true}};
  for (const placement_case& each : cases) {
    SCOPED_TRACE(each.label);
    const netlist blocks = random_netlist(21, {30, 0, 0, each.soft, 2});
    shape_curves curves(block_leaves(blocks));
    std::mt19937 random(4);
    std::vector<shape_curves::leaf_spot> spots;
    for (int trial = 0; trial < 40; ++trial) {
      ASSERT_TRUE(curves.evaluate(random_block_topology(random, blocks.size())));
      for (std::size_t point = 0; point < curves.root_curve().size(); ++point) {
        curves.choose(point);
        const placement whole = curves.place();
        const shape_curves::leaves_box box = curves.place_leaves(spots);
        ASSERT_EQ(spots.size(), blocks.size());
        const double tolerance = 1e-9 * (box.width + box.height);
        EXPECT_NEAR(box.width, static_cast<double>(whole.bounding_box.width), tolerance);
        EXPECT_NEAR(box.height, static_cast<double>(whole.bounding_box.height), tolerance);
        for (const placed_module& module : whole.modules) {
          const shape_curves::leaf_spot& spot = spots[static_cast<std::size_t>(module.block)];
          EXPECT_NEAR(spot.corner[0], static_cast<double>(module.shape.x), tolerance);
          EXPECT_NEAR(spot.corner[1], static_cast<double>(module.shape.y), tolerance);
          EXPECT_NEAR(spot.sides[0], static_cast<double>(module.shape.width), tolerance);
          EXPECT_NEAR(spot.sides[1], static_cast<double>(module.shape.height), tolerance);
          EXPECT_EQ(spot.turned, module.turned);
        }
      }
    }
  }
}

}  // namespace

}  // namespace floorplan
