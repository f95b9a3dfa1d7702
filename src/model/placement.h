// The placement of an evaluated floorplan: where every module lies and the region of every cut.
// Origin at the lower-left corner, x to the right, y upward. "V" puts its first operand on the
// left and its second to its right; "H" its first at the bottom and its second above it. Each
// operand starts at the lower-left corner of the space its cut gives it; what it leaves free is
// dead space.
//
// Each vertex takes the shape that the evaluation chose for it: the root slot 0 of its record,
// and a cut's children the pair of their slots whose combination the evaluation last wrote into
// the cut's slot, recovered by replaying the evaluation's rule in its order. A leaf takes its
// module's slot as read (0) or turned (1).
//
// A cut that holds no shape (its slot is empty: some leaf below it names no module, or has no
// slot of non-zero width) places nothing below it: such a floorplan has fewer rectangles than
// leaves, and the leaves left out are listed in `unplaced`.
#ifndef FLOORPLAN_PLACEMENT_H_
#define FLOORPLAN_PLACEMENT_H_

#include <string>
#include <vector>

#include "floorplan.h"

namespace floorplan {

// An axis-parallel rectangle: lower-left corner, width and height.
struct rectangle {
  long double x = 0;
  long double y = 0;
  long double width = 0;
  long double height = 0;
};

struct placed_module {
  char name = EMPTY_MARK;
  rectangle shape;
  int orientation = 0;  // 0 as read, 1 turned: the slot of its record that it takes
  bool turned = false;  // slot 1: the module turned by a quarter turn
  int block = -1;       // the number of the block, where the floorplan is of numbered blocks
};

struct placed_cut {
  char type = EMPTY_MARK;  // "H" or "V"
  int level = 0;
  rectangle region;  // its own shape: the space it gives its two operands
  rectangle first;   // the shape its first operand takes, at its lower-left corner
  rectangle second;  // the shape its second operand takes, right of or above the first
};

struct placement {
  rectangle bounding_box;              // the root's slot 0 at the origin
  std::vector<placed_module> modules;  // in the order of the topology
  std::vector<placed_cut> cuts;        // in pre-order, the root first
  std::string unplaced;                // names of the leaves that got no rectangle, in order
  long double dead_area = 0;           // box's area less the modules' areas, cut by cut

  [[nodiscard]] long double module_area() const;
};

// The lower-left corner of a cut's second operand when its first takes `first`: right of it
// for "V", above it for "H".
struct corner {
  long double x;
  long double y;
};
corner second_operand_corner(char cut, const rectangle& first);

// The dead space of `cut`: its region less the shapes its two operands take.
long double dead_area(const placed_cut& cut);

// The placement of the tree under `root`, as evaluated by `cost`.
// REQUIRES: a cut root of a tree that `cost` has evaluated.
placement place_floorplan(const tree& root);

}  // namespace floorplan

#endif  // FLOORPLAN_PLACEMENT_H_
