// The geometry every placement must have, whichever search chose its shapes: rectangles inside
// the bounding box and apart, modules in the shapes of their records in the topology's order, each
// cut's operands left of (V) or below (H) one another, and module areas plus dead space adding
// up to the bounding box's area.
#ifndef FLOORPLAN_TESTS_GEOMETRY_H_
#define FLOORPLAN_TESTS_GEOMETRY_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "floorplan.h"
#include "placement.h"

namespace floorplan {

// Checks a placement by comparing rectangles, each a corner plus two sides, with a tolerance
// because sums of long doubles round. expect_sound_geometry scales that tolerance to the outline,
// then uses inside for containment and overlap for separation. Slack widens the outer rectangle on
// all four sides.
inline bool inside(const rectangle& inner, const rectangle& outer, long double slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

// Both extents must be positive before they are multiplied: rectangles apart in both directions
// have two negative extents, whose product would pass for an area. Spans 0 to 4 and 3 to 6 share 4
// - 3 = 1; edges that only touch share 0.
inline long double overlap(const rectangle& a, const rectangle& b) {
  const long double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const long double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

inline void expect_sound_geometry(const placement& result, const std::string& topology,
                                  node* const* modules) {
  EXPECT_TRUE(result.unplaced.empty());
  const long double box_area = result.bounding_box.width * result.bounding_box.height;
  const long double slack = 1e-12L * (result.bounding_box.width + result.bounding_box.height);
  const long double area_slack = slack * (result.bounding_box.width + result.bounding_box.height);
  std::string order;
  for (std::size_t i = 0; i < result.modules.size(); ++i) {
    const placed_module& module = result.modules[i];
    order += module.name;
    const node& record = *find_module(modules, module.name);
    EXPECT_EQ(module.shape.width, record.x[module.orientation]) << module.name;
    EXPECT_EQ(module.shape.height, record.y[module.orientation]) << module.name;
    EXPECT_EQ(module.turned, module.orientation == 1);
    EXPECT_LE(module.orientation, 1);
    EXPECT_TRUE(inside(module.shape, result.bounding_box, slack)) << module.name;
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_LE(overlap(module.shape, result.modules[j].shape), area_slack)
          << module.name << " and " << result.modules[j].name;
    }
  }
  std::string expected_order;
  for (const char c : topology) {
    if (!is_cut_operator(c)) expected_order += c;
  }
  EXPECT_EQ(order, expected_order);
  for (const placed_cut& cut : result.cuts) {
    EXPECT_TRUE(inside(cut.first, cut.region, slack));
    EXPECT_TRUE(inside(cut.second, cut.region, slack));
    if (cut.type == 'V') {
      EXPECT_LE(cut.first.x + cut.first.width, cut.second.x + slack);
    } else {
      EXPECT_LE(cut.first.y + cut.first.height, cut.second.y + slack);
    }
  }
  EXPECT_NEAR(static_cast<double>(result.module_area() + result.dead_area),
              static_cast<double>(box_area), 1e-9 * static_cast<double>(box_area));
  EXPECT_GE(result.dead_area, -area_slack);
}

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_GEOMETRY_H_
