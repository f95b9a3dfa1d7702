// The bounds on a floorplan's aspect ratio (width over height) that the searches keep to: the
// classic run accepts no floorplan outside them, and shape curves weigh one outside them only
// at a penalty.
#ifndef FLOORPLAN_SHAPE_LIMITS_H_
#define FLOORPLAN_SHAPE_LIMITS_H_

constexpr long double MIN_ASPECT_RATIO = 0.5L;
constexpr long double MAX_ASPECT_RATIO = 2;

// Whether `aspect_ratio` lies within the bounds, ends included. A NaN lies within none.
constexpr bool within_aspect_bounds(long double aspect_ratio) {
  return MIN_ASPECT_RATIO <= aspect_ratio && aspect_ratio <= MAX_ASPECT_RATIO;
}

#endif  // FLOORPLAN_SHAPE_LIMITS_H_
