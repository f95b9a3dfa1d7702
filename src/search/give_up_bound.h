// The bound above which an evaluation of the shape curves gives up: once what it has combined
// shows that the cost must lie above the bound, a search need not know more of a move it will
// not take. It also tells which shapes of a curve can still lead to a cost within the bound,
// so that an evaluation may drop the others before combining them.
#ifndef FLOORPLAN_GIVE_UP_BOUND_H_
#define FLOORPLAN_GIVE_UP_BOUND_H_

#include <cmath>
#include <vector>

#include "root_cost.h"
#include "shape_leaves.h"

namespace floorplan {

class give_up_bound {
 public:
  // From now on the bound is `above` (HUGE_VALL: none), and nothing has given up.
  void set(long double above) {
    // Giving up is sure only with room for the rounding of the sums that the bound takes.
    above_ = above * (1 + 1e-9L);
    bounded_ = above_ != HUGE_VALL;
    gave_up_ = false;
  }
  // The bound, with its room for rounding.
  [[nodiscard]] long double above() const { return above_; }
  // Whether there is a bound: an evaluation may give up.
  [[nodiscard]] bool bounded() const { return bounded_; }
  // Whether the evaluation under the bound has given up.
  [[nodiscard]] bool gave_up() const { return gave_up_; }
  void give_up() { gave_up_ = true; }

  // Whether a floorplan that holds a shape of least area `least` and, apart from it, at least
  // `outside` more lies above the bound (a sum that is no number lies within none).
  [[nodiscard]] bool passed_by(double least, double outside) const {
    return bounded_ && !(static_cast<long double>(least + outside) <= above_);
  }

  // Copies to `into` the shapes of `operand` that can lead to a cost within the bound with
  // `outside` of area beside them, the cost aimed at `aim` when it has sides. Returns whether
  // any can.
  bool keep_within(const std::vector<shape_point>& operand, double outside,
                   const fixed_outline& aim, std::vector<shape_point>& into) const;

 private:
  long double above_ = HUGE_VALL;
  bool bounded_ = false;
  bool gave_up_ = false;
};

}  // namespace floorplan

#endif  // FLOORPLAN_GIVE_UP_BOUND_H_
