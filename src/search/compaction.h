// Compaction of a placed floorplan of blocks: each block pushed left as far as the blocks it
// faces allow, then each down, until none moves; then each right and up inside the box it may
// take. A push keeps every pair of blocks in the order it had along the push, so no push makes
// two blocks overlap, and none takes a block out of the box: left and down stop at the origin,
// right and up at the box's far sides. A compaction is kept only where it costs no more.
#ifndef FLOORPLAN_COMPACTION_H_
#define FLOORPLAN_COMPACTION_H_

#include <functional>
#include <optional>

#include "placement.h"
#include "shape_curve.h"

// The blocks of `layout` pushed left (toward x = 0), each as far as the blocks that overlap it
// in y and lie left of it allow; the outline and the dead space follow the blocks, and the cuts
// are left out (they no longer hold).
placement pushed_left(const placement& layout);
// The same downward.
placement pushed_down(const placement& layout);
// Pushed right (and up) inside a box of `width` by `height` at the origin.
// REQUIRES: every block inside that box.
placement pushed_right(const placement& layout, long double width);
placement pushed_up(const placement& layout, long double height);

// What a compaction is judged by: the cost of a placement, lower is better.
using placement_cost = std::function<long double(const placement&)>;

// `layout` compacted: pushed left and down until nothing moves, kept if `cost` is no higher;
// then right and up inside `outline` where the floorplan fits it (else inside its own box),
// kept if `cost` is lower still. None when no step is kept.
std::optional<placement> compacted(const placement& layout, const placement_cost& cost,
                                   const std::optional<fixed_outline>& outline);

#endif  // FLOORPLAN_COMPACTION_H_
