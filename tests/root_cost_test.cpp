#include "root_cost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace floorplan {

namespace {

std::vector<shape_point> curve_of(const std::vector<std::pair<double, double>>& shapes) {
  std::vector<shape_point> curve;
  curve.reserve(shapes.size());
  for (const auto& [width, height] : shapes) curve.push_back({width, height, 0, 0, 'V'});
  return curve;
}

// The shape a root curve's cost takes, and what it costs, for each way the cost is reckoned:
// within the aspect bounds the least area, before any shape beyond them however small; beyond
// them all, the least penalised area; aimed at an outline, the least box holding the shape and
// the outline, of those the least area.
TEST(RootCostTest, ChoosesTheShapeTheCostTakes) {
  struct cost_case {
    const char* label;
    std::vector<std::pair<double, double>> curve;
    fixed_outline aim;
    aspect_bounds bounds;
    std::size_t chosen;
    long double cost;
  };
  const cost_case cases[] = {
      {"least area within the bounds", {{1, 10}, {2, 4}, {4, 2.5L}, {10, 0.5}}, {}, {}, 1, 8},
      {"within the bounds before a smaller one beyond", {{1, 4}, {2, 3}, {8, 0.25}}, {}, {}, 1, 6},
      {"none within: the least penalised", {{1, 9}, {9, 1.5}}, {}, {}, 1, 121.5L},
      {"bounds set in place of the default", {{1, 4}, {2, 3}, {8, 0.25}}, {}, {0.1L, 0.3L}, 0, 4},
      {"without end", {{1, 4}, {2, 3}, {8, 0.25}}, {}, {0.1L, HUGE_VALL}, 2, 2},
      {"aimed: the box holding both", {{1, 10}, {3, 3}, {10, 1}}, {4, 4}, {}, 1, 16},
      {"aimed: of equal boxes the least area", {{1, 6}, {2, 5}, {3, 4.5}}, {4, 6}, {}, 0, 24},
      {"aimed: beyond the aspect bounds too", {{1, 8}, {8, 1}}, {1, 8}, {}, 0, 8},
  };
  for (const cost_case& each : cases) {
    SCOPED_TRACE(each.label);
    std::size_t chosen = 99;
    EXPECT_EQ(root_cost(curve_of(each.curve), each.aim, each.bounds, chosen), each.cost);
    EXPECT_EQ(chosen, each.chosen);
  }
}

}  // namespace

}  // namespace floorplan
