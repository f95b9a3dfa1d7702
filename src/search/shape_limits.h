// The bounds on a floorplan's aspect ratio (width over height) that the searches keep to: the
// classic run accepts no floorplan outside them, and shape curves weigh one outside them only
// at a penalty.
#ifndef FLOORPLAN_SHAPE_LIMITS_H_
#define FLOORPLAN_SHAPE_LIMITS_H_

namespace floorplan {

constexpr long double MIN_ASPECT_RATIO = 0.5L;
constexpr long double MAX_ASPECT_RATIO = 2;

// Whether `aspect_ratio` lies within the bounds, ends included. A NaN lies within none.
constexpr bool within_aspect_bounds(long double aspect_ratio) {
  return MIN_ASPECT_RATIO <= aspect_ratio && aspect_ratio <= MAX_ASPECT_RATIO;
}

// Bounds that a run of the shape curves may set in place of those: `low` to `high`, ends
// included, 0 < low <= high; high may be without end. The default is the bounds above.
struct aspect_bounds {
  long double low = MIN_ASPECT_RATIO;
  long double high = MAX_ASPECT_RATIO;

  // Whether `aspect_ratio` lies within them. A NaN lies within none.
  [[nodiscard]] constexpr bool within(long double aspect_ratio) const {
    return low <= aspect_ratio && aspect_ratio <= high;
  }
};

}  // namespace floorplan

#endif  // FLOORPLAN_SHAPE_LIMITS_H_
