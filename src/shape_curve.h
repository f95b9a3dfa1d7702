// Shape curves of a slicing floorplan: for every vertex of a topology, every shape (width and
// height) that no other shape of its combinations beats in both dimensions, each module in both
// orientations. Each curve is kept in increasing width, so decreasing height, and a cut's curve
// comes from its operands' in time linear in their lengths. The floorplan's cost is the least
// area of a root shape whose aspect ratio lies within the bounds; when none does, the least
// area times a penalty that grows with the distance from the bound.
#ifndef FLOORPLAN_SHAPE_CURVE_H_
#define FLOORPLAN_SHAPE_CURVE_H_

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "floorplan.h"
#include "placement.h"

// One shape of a curve, with where it comes from: the points of the operands' curves it
// combines, or, for a module, the slot of its record (0 as read, 1 turned).
struct shape_point {
  long double width = 0;
  long double height = 0;
  int first = -1;
  int second = -1;
};

class shape_curves {
 public:
  // Curves over the records of `modules`; a name takes the last record that bears it. The
  // records are read here, once: their shapes as they are now are the leaves' curves.
  explicit shape_curves(node* const* modules);

  // Evaluates the postfix `topology`. Returns false when a name is borne by no module or a
  // module's shape is not positive and finite; nothing can be read of the curves then. The
  // curves of the prefix it shares with the topology evaluated last are kept, not recomputed.
  // REQUIRES: a valid postfix expression.
  bool evaluate(const std::string& topology);

  // The root's curve, in increasing width.
  [[nodiscard]] const std::vector<shape_point>& root_curve() const { return *at_[root_]; }

  // The root shape that the cost takes, and the cost.
  [[nodiscard]] std::size_t chosen() const { return chosen_; }
  [[nodiscard]] long double cost() const { return cost_; }

  // Where the chosen root shape puts every module (same geometry as place_floorplan).
  [[nodiscard]] placement place() const;

 private:
  void place(std::size_t position, std::size_t point, long double x, long double y,
             placement& result) const;

  std::array<std::vector<shape_point>, 256> leaf_curves_;  // by name; empty: no usable module
  std::string topology_;  // the last topology evaluated, up to a refused name
  // By position in the topology: a cut's own curve; the curve of any position, a leaf's being
  // its module's in leaf_curves_; and a cut's first operand.
  std::vector<std::vector<shape_point>> curves_;
  std::vector<const std::vector<shape_point>*> at_;
  std::vector<std::size_t> first_;
  std::vector<std::size_t> stack_;  // positions whose curves await their cut
  std::size_t root_ = 0;
  std::size_t chosen_ = 0;
  long double cost_ = 0;
};

// Whether the module's shape as read is a rectangle that the curves can take: its width and
// height positive and finite.
bool has_plain_shape(const node& module);

// The penalty factor for an aspect ratio outside the bounds: 1 within them, growing with the
// square of the factor by which the ratio lies beyond the nearer bound.
long double aspect_penalty(long double aspect_ratio);

#endif  // FLOORPLAN_SHAPE_CURVE_H_
