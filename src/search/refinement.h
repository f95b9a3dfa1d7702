// The refinement of a floorplan that a search over larger pieces made: a descent over the
// leaves themselves, each move inside a window of neighbouring leaves (the least subtree around
// a leaf drawn that holds REFINEMENT_WINDOW_LEAVES of them), which exchanges two subtrees of the
// window or turns one over its diagonal, and is kept only when the floorplan's measure (below)
// is lower. So the topology stays a floorplan of the same leaves, every one once, and its
// measure never rises: the multilevel search refines the floorplan of the blocks that its
// clusters' floorplans make, across the clusters' borders.
//
// The measure is the one the multilevel search places a level by: within an outline, the least
// area of a root shape that fits, and a shape that misses only by the box that holds both it and
// the outline, larger than any fit (so a floorplan that fits never leaves the outline); without
// one, the least area within the aspect bounds. Where wirelength is weighed, a move is kept only
// when the half-perimeter wirelength of the blocks as placed is not longer either, so the
// weighted cost, whatever its normalisation, never rises.
#ifndef FLOORPLAN_REFINEMENT_H_
#define FLOORPLAN_REFINEMENT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "benchmark.h"
#include "shape_curve.h"
#include "shape_leaves.h"
#include "shape_limits.h"
#include "topology.h"

namespace floorplan {

// The leaves a window of the descent holds at least (fewer only when the floorplan has fewer).
constexpr std::size_t REFINEMENT_WINDOW_LEAVES = 40;

// What the refinement aims at and how long it runs.
struct refinement_plan {
  long double weight = 0;  // of wirelength beside area: any above 0 keeps the HPWL from growing
  std::optional<fixed_outline> outline;
  aspect_bounds bounds;  // of the floorplan, where no outline is given
  std::size_t moves = 0;
  std::size_t window = REFINEMENT_WINDOW_LEAVES;
};

// How a refinement went: the measure before and after, and the moves kept.
struct refinement_outcome {
  long double from = 0;
  long double to = 0;
  std::size_t kept = 0;
};

// The measure of the root shapes `root` within `outline`: of the shape that fits of least area,
// its area; else of the nearest miss, the area of the least box that holds both it and the
// outline. `chosen` receives that shape's place in `root`.
// REQUIRES: a root curve of one shape at least.
long double outline_measure(const std::vector<shape_point>& root, const fixed_outline& outline,
                            std::size_t& chosen);

// Refines `topology`, a floorplan over the numbered `leaves` (those with shapes; the others are
// terminals of `blocks`, whose nets the HPWL reckons by the same numbers), with `plan.moves`
// moves drawn from a source seeded with `seed`.
// REQUIRES: a valid topology over every leaf with shapes, three leaves at least.
refinement_outcome refine_floorplan(const netlist& blocks, const std::vector<leaf_shapes>& leaves,
                                    symbols& topology, const refinement_plan& plan,
                                    std::uint32_t seed);

}  // namespace floorplan

#endif  // FLOORPLAN_REFINEMENT_H_
