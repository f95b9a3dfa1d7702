#include "root_cost.h"

#include <algorithm>
#include <cmath>

namespace floorplan {

namespace {

// The cost of a floorplan aimed at an outline of `aim` whose root has `root` for its curve,
// and the shape it takes: the least area of the box that holds both a shape and the outline,
// of the shapes whose boxes are that least the one of least area.
long double aimed_root_cost(const std::vector<shape_point>& root, const fixed_outline& aim,
                            std::size_t& chosen) {
  long double least = HUGE_VALL;
  long double least_area = HUGE_VALL;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const long double box =
        std::max(width_of(root[k]), aim.width) * std::max(height_of(root[k]), aim.height);
    const long double area = area_of(root[k]);
    if (box < least || (box == least && area < least_area)) {
      least = box;
      least_area = area;
      chosen = k;
    }
  }
  return least;
}

}  // namespace

long double aspect_penalty(long double aspect_ratio, const aspect_bounds& bounds) {
  long double beyond = 1;
  if (aspect_ratio > bounds.high) beyond = aspect_ratio / bounds.high;
  if (aspect_ratio < bounds.low) beyond = bounds.low / aspect_ratio;
  return beyond * beyond;
}

long double root_cost(const std::vector<shape_point>& root, const fixed_outline& aim,
                      const aspect_bounds& bounds, std::size_t& chosen) {
  if (aim.width > 0) return aimed_root_cost(root, aim, chosen);
  // The least area within the bounds; else the least penalised area.
  long double least = 0;
  bool within = false;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const long double area = area_of(root[k]);
    // Once a shape within the bounds is chosen, one of no less area cannot take its place,
    // whatever its ratio.
    if (within && area >= least) continue;
    const long double ratio = width_of(root[k]) / height_of(root[k]);
    const bool bounded = bounds.within(ratio);
    const long double cost = bounded ? area : area * aspect_penalty(ratio, bounds);
    if (k == 0 || (bounded && !within) || (bounded == within && cost < least)) {
      least = cost;
      chosen = k;
      within = within || bounded;
    }
  }
  return least;
}

}  // namespace floorplan
