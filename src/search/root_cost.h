// What a floorplan costs from its root's curve: the least area of a root shape whose aspect
// ratio lies within the bounds, else the least area times a penalty that grows with the
// distance from the bound; or, aimed at an outline, the least area of the box that holds both
// a root shape and the outline. Reckoned in long double from the curve's doubles.
#ifndef FLOORPLAN_ROOT_COST_H_
#define FLOORPLAN_ROOT_COST_H_

#include <cstddef>
#include <vector>

#include "shape_leaves.h"
#include "shape_limits.h"

namespace floorplan {

// A rectangle that the floorplan must fit in, its lower-left corner at the floorplan's. The
// curves' cost may aim at one (shape_curves::aim_at); one of no sides is no outline.
struct fixed_outline {
  long double width = 0;
  long double height = 0;
};

// The penalty factor for an aspect ratio outside the bounds: 1 within them, growing with the
// square of the factor by which the ratio lies beyond the nearer bound.
long double aspect_penalty(long double aspect_ratio, const aspect_bounds& bounds = {});

// The cost of a floorplan whose root has `root` for its curve, aimed at `aim` when it has
// sides, else within `bounds`; `chosen` is set to the shape it takes. Aimed, of the shapes whose
// boxes are that least the one of least area; within bounds, the first of least cost, a shape
// within the bounds before every one beyond them.
// REQUIRES: `root` not empty.
long double root_cost(const std::vector<shape_point>& root, const fixed_outline& aim,
                      const aspect_bounds& bounds, std::size_t& chosen);

}  // namespace floorplan

#endif  // FLOORPLAN_ROOT_COST_H_
