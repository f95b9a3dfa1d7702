// Where an evaluated topology puts its leaves once a root shape is chosen: each cut's point of
// the chosen shape names the points of its operands' curves that it combines, so the placement
// walks down from the root, putting each operand's corner where its cut puts it. Also the
// directions of the cuts behind the chosen shape, read back as a topology.
#ifndef FLOORPLAN_CURVE_PLACEMENT_H_
#define FLOORPLAN_CURVE_PLACEMENT_H_

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "curve_vertex.h"
#include "placement.h"
#include "shape_leaves.h"
#include "topology.h"

namespace floorplan {

class curve_placement {
 public:
  // Where a leaf lies, reckoned in double from the curves' shapes.
  struct leaf_spot {
    std::array<double, 2> corner{};  // x and y of the lower-left corner
    std::array<double, 2> sides{};   // width and height
    bool turned = false;
  };
  // The box the leaves take, at the origin.
  struct leaves_box {
    double width = 0;
    double height = 0;
  };

  // Placements of topologies over `leaves`, which outlive this.
  explicit curve_placement(const leaf_table& leaves) : leaves_(leaves) {}

  // Where the root shape `chosen` of `evaluated` puts every module (same geometry as
  // place_floorplan). A module file's regions are its curves' shapes, as its placements have
  // always stood; over numbered blocks, each region is the box of the sides placed, summed in
  // long double, so that the rounding of the curves' doubles never makes two blocks overlap.
  // REQUIRES: `evaluated` made in place, not refused, not given up; `chosen` a point of its root.
  [[nodiscard]] placement place(const evaluated_topology& evaluated, std::size_t chosen) const;

  // The same places of the leaves alone, in double, into `spots` by leaf number (the others stand
  // as they were): what a cost that measures each floorplan by its blocks' places reads, at a
  // fraction of place()'s cost. Returns the box they take.
  leaves_box place_leaves(const evaluated_topology& evaluated, std::size_t chosen,
                          std::vector<leaf_spot>& spots);

 private:
  // Places the subtree at `position` in its curve's shape `point` from (x, y). Returns the
  // region it takes.
  rectangle place(const evaluated_topology& evaluated, std::size_t position, std::size_t point,
                  long double x, long double y, placement& result) const;

  const leaf_table& leaves_;
  // What place_leaves gives each position: its curve's point and its lower-left corner.
  std::vector<std::size_t> spot_point_;
  std::vector<std::pair<double, double>> spot_corner_;
};

// The topology of `evaluated` with each operator the direction in which the root shape `chosen`
// takes its cut. REQUIRES: as curve_placement::place.
symbols chosen_cuts(const evaluated_topology& evaluated, std::size_t chosen);

}  // namespace floorplan

#endif  // FLOORPLAN_CURVE_PLACEMENT_H_
