// The sizing of a chosen slicing floorplan's soft blocks: the search weighs each soft block by a
// few shapes, and once it has chosen its floorplan the blocks are given the sides that close
// the dead space their slices leave. Every placement it returns is legal: each soft block keeps
// its area, its height over width within its bounds (as given, or turned by a quarter turn), no
// two blocks overlap, and each cut holds its operands.
#ifndef FLOORPLAN_SOFT_SIZING_H_
#define FLOORPLAN_SOFT_SIZING_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "placement.h"
#include "shape_curve.h"
#include "topology.h"

namespace floorplan {

// Over the sizing, a cut's curve holds at most this many shapes.
constexpr std::size_t MOST_SIZING_CURVE_POINTS = 1024;
// The sizing refines its first placement: each soft block then takes shapes SIZING_REFINED_STEP
// apart by ratio, within SIZING_REFINED_SPAN either way of the ratio it was first given.
constexpr long double SIZING_REFINED_SPAN = 1.05L;
constexpr long double SIZING_REFINED_STEP = 1.0005L;

// What the sizing seeks: within an outline (one of no sides is none), a placement that fits it
// first, then the least area; without one, a placement within the aspect bounds first, then the
// least area, one beyond them at its penalty (aspect_penalty).
struct sizing_goal {
  fixed_outline outline;
  aspect_bounds bounds;  // of the aspect ratio, where there is no outline
  // The run's cost of a placement, where it weighs more than the area: between two placements
  // that both fit the outline (or, without one, both lie within the aspect bounds), the one
  // that costs less serves better. Null: the one of less area.
  std::function<long double(const placement&)> placed_cost;
};

// Whether `candidate` serves `goal` better than `incumbent`, by their outlines alone.
bool sized_better(const sizing_goal& goal, const rectangle& candidate, const rectangle& incumbent);
// The same, by the goal's placed cost where it has one and both serve it alike.
bool sized_better(const sizing_goal& goal, const placement& candidate, const placement& incumbent);

// The placement of `topology` (cuts as written) over `leaves` with its soft blocks sized: the
// floorplan's curves over sizing_leaves(leaves), its root shape picked by `choose` (null: the
// curves' own, aimed at the goal's outline), and then each cut's slot pushed down the tree from
// the root (see slot_sizer), of the slots of the root curve's shapes and of the outline the one
// that serves the goal best; then a second pass the same way, each soft block's shapes
// SIZING_REFINED_STEP apart within SIZING_REFINED_SPAN of the ratio the first gave it. Returns
// `given` instead, when that serves the goal better.
// REQUIRES: a valid postfix expression, each name a leaf with shapes.
placement size_soft_blocks(const std::vector<leaf_shapes>& leaves, const symbols& topology,
                           const sizing_goal& goal, const placement& given,
                           const std::function<void(shape_curves&)>& choose = {});

// One pass of the sizing, of which size_soft_blocks makes two: the placement of `topology`
// whose curves are over `fine` (the leaves' shapes as the pass weighs them), each soft block then
// sized within its own bounds in `leaves`; of those it makes and `given`, the one that serves
// `goal` best.
placement sizing_pass(const std::vector<leaf_shapes>& leaves, std::vector<leaf_shapes> fine,
                      const symbols& topology, const sizing_goal& goal, const placement& given,
                      const std::function<void(shape_curves&)>& choose = {});

// `leaves` with each soft block's bounds narrowed to within `factor` either way of its ratio in
// `sized` (its own ratio, unturned), and never beyond its own bounds.
std::vector<leaf_shapes> leaves_near(const std::vector<leaf_shapes>& leaves, const placement& sized,
                                     long double factor);

// Places `topology` with every leaf in the slot its cuts give it from a root slot: a subtree
// that can fill a slot within its own exactly (each soft block within its bounds, each hard block
// as it lies) takes that slot, and its operands split it by their areas; else, at each cut,
// the operands share its side across the cut and split the other in proportion to what each
// needs of it; a soft block takes its slot's side that its cut shares and its area gives the
// other (its ratio held within bounds); a hard block lies as in `hard`, by block number (true:
// turned). The blocks are then placed bottom up with the sides they took.
class slot_sizer {
 public:
  // REQUIRES: `curves` evaluated `topology` in place; they, `leaves` and `topology` outlive it.
  slot_sizer(const std::vector<leaf_shapes>& leaves, const symbols& topology,
             const shape_curves& curves, std::vector<bool> hard);
  // The placement from a root slot of `width` by `height`, what an operand needs read from its
  // curve.
  [[nodiscard]] placement place(long double width, long double height) const;

 private:
  // The heights at which a subtree fills a slot exactly, its width then its area over the
  // height; none when `low` exceeds `high`.
  struct exact_heights {
    long double area = 0;
    long double low = 0;
    long double high = 0;
  };
  [[nodiscard]] exact_heights leaf_heights(symbol code) const;
  struct slot {
    long double width = 0;
    long double height = 0;
    bool filled = false;  // the subtree fills it exactly
  };
  // The slot that the subtree at `position` takes of one of `width` by `height`: where it can
  // fill a slot within it exactly, that one (of the slot's own shape, as near as it can), else
  // all of it.
  [[nodiscard]] slot taken_slot(std::size_t position, long double width, long double height) const;

  const std::vector<leaf_shapes>& leaves_;
  const symbols& topology_;
  const shape_curves& curves_;
  std::vector<bool> hard_;
  std::vector<std::size_t> starts_;   // of each subtree, by the position it ends at
  std::vector<exact_heights> exact_;  // of each subtree, by the position it ends at
};

}  // namespace floorplan

#endif  // FLOORPLAN_SOFT_SIZING_H_
