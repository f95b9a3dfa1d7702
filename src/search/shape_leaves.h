// The leaves of the shape curves: what each block or module can be, its shapes in increasing
// width with the sides the placement gives it. A leaf is held by number, so any number of
// blocks with any names can be evaluated; a leaf of no shapes stands for a block that cannot
// be floorplanned, and a topology that names it is refused.
#ifndef FLOORPLAN_SHAPE_LEAVES_H_
#define FLOORPLAN_SHAPE_LEAVES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "benchmark.h"
#include "floorplan.h"
#include "topology.h"

namespace floorplan {

// One shape of a curve, with where it comes from: the points of the operands' curves it
// combines and how ('V' side by side, 'H' stacked), or, for a module, its orientation
// (0 as read, 1 turned) and no cut.
struct shape_point {
  double width = 0;
  double height = 0;
  int first = -1;
  int second = -1;
  char cut = 0;
};

// A shape's sides and area in the long double of the cost and the placement.
inline long double width_of(const shape_point& shape) {
  return static_cast<long double>(shape.width);
}
inline long double height_of(const shape_point& shape) {
  return static_cast<long double>(shape.height);
}
inline long double area_of(const shape_point& shape) { return width_of(shape) * height_of(shape); }

// What a leaf can be: its shapes in increasing width, each with the sides that the placement
// gives it (exact, where the curve holds them as a double holds them), and the area of the
// block. A leaf point's `first` is the index of its sides. No shapes: the leaf has no usable
// block, and a topology that names it is refused.
struct leaf_sides {
  long double width = 0;
  long double height = 0;
  bool turned = false;  // a hard block turned by a quarter turn
};
struct leaf_shapes {
  std::vector<shape_point> shapes;
  std::vector<leaf_sides> sides;  // by the shapes' `first`
  double area = 0;
  char name = EMPTY_MARK;  // a module's name; EMPTY_MARK for a numbered block
  // A soft block's own area and bounds on its height over width, which its shapes sample: the
  // sizing of a chosen floorplan (soft_sizing.h) gives it sides between them. A hard block's
  // leaf has a soft_area of 0.
  long double soft_area = 0;
  long double min_ratio = 0;
  long double max_ratio = 0;
  [[nodiscard]] bool soft() const { return soft_area > 0; }
};

// The leaves of a module file, by the code of their names (0 to 255): each module in both
// orientations, a name taking the last record that bears it. A module whose shape is not
// positive and finite as a double (see has_plain_shape) gives no shapes.
std::vector<leaf_shapes> module_leaves(node* const* modules);

// The leaves of a benchmark as a search weighs them, by block number: each hard block in both
// orientations, each soft block in at most 2 * SOFT_SEARCH_SHAPES shapes along its area's
// hyperbola, its two extremes and evenly spread ratios between them, either way round (in a set
// of at most SOFT_FINE_MOST_BLOCKS blocks, where curves are few, as finely as sizing_leaves
// gives them); a terminal gives no shapes. A block whose sides a double cannot hold gives none
// either (see block_leaf_fault). A soft block's shapes stay few whatever its bounds, so that curves
// over them stay short; the sizing of the chosen floorplan (soft_sizing.h) gives it its sides.
constexpr int SOFT_SEARCH_SHAPES = 7;
constexpr std::size_t SOFT_FINE_MOST_BLOCKS = 35;
std::vector<leaf_shapes> block_leaves(const netlist& blocks);

// The same leaves with each soft block's shapes close enough that the dead space a shape between
// two of them costs is below a quarter of a percent of the block (in MOST_SOFT_SIZING_STEPS steps
// of ratio at most either way round): what the sizing of one floorplan weighs. The hard ones stay
// as they are. A `step` of ratio other than SOFT_SIZING_STEP spaces the shapes by it instead.
constexpr int MOST_SOFT_SIZING_STEPS = 1000;
constexpr long double SOFT_SIZING_STEP = 1.005L;
std::vector<leaf_shapes> sizing_leaves(const std::vector<leaf_shapes>& leaves,
                                       long double step = SOFT_SIZING_STEP);

// Why the hard or soft block `number` cannot be a leaf of the curves: its sides, as a double
// holds them, are not positive and finite. Empty when it can.
std::string block_leaf_fault(const netlist& blocks, block_number number);

// Whether the module's shape as read is a rectangle that the curves can take: its width and
// height positive and finite as a double holds them.
bool has_plain_shape(const node& module);

// The leaves an evaluation reads, by number, with what the placement asks of them held close
// together: whether each leaf's sides are turned.
class leaf_table {
 public:
  explicit leaf_table(std::vector<leaf_shapes> leaves);

  // The leaf numbered `code`; an empty one beyond the numbers held.
  [[nodiscard]] const leaf_shapes& leaf(symbol code) const {
    const auto number = static_cast<std::size_t>(code);
    return number < leaves_.size() ? leaves_[number] : no_leaf_;
  }
  // Whether the sides `side` of leaf `number` are turned.
  // REQUIRES: a leaf held, and one of its sides.
  [[nodiscard]] bool turned(std::size_t number, std::size_t side) const {
    return turned_[turned_from_[number] + side] != 0;
  }
  // How many leaves are held.
  [[nodiscard]] std::size_t size() const { return leaves_.size(); }
  // Whether the leaves are numbered blocks, whose placement sums sides in long double, rather
  // than a module file's (see curve_placement::place).
  [[nodiscard]] bool exact_sums() const { return exact_sums_; }
  // Whether any leaf is a soft block.
  [[nodiscard]] bool any_soft() const { return any_soft_; }

 private:
  std::vector<leaf_shapes> leaves_;
  leaf_shapes no_leaf_;
  // By leaf number, where its sides start in turned_; by that and the sides' index, whether they
  // are turned.
  std::vector<std::size_t> turned_from_;
  std::vector<unsigned char> turned_;
  bool exact_sums_ = false;
  bool any_soft_ = false;
};

}  // namespace floorplan

#endif  // FLOORPLAN_SHAPE_LEAVES_H_
