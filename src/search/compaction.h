// Compaction of a placed floorplan of blocks: each block pushed left as far as the blocks it
// faces allow, then each down, until none moves; then each right and up inside the box it may
// take. A push keeps every pair of blocks in the order it had along the push, so no push makes
// two blocks overlap, and none takes a block out of the box: left and down stop at the origin,
// right and up at the box's far sides. A compaction is kept only where it costs no more.
#ifndef FLOORPLAN_COMPACTION_H_
#define FLOORPLAN_COMPACTION_H_

#include <functional>
#include <optional>
#include <ostream>
#include <utility>

#include "anneal.h"
#include "placement.h"
#include "shape_curve.h"

namespace floorplan {

// The blocks of `layout` pushed left (toward x = 0), each as far as the blocks that overlap it
// in y and lie left of it allow; the bounding box and the dead space follow the blocks, and the
// cuts are left out (they no longer hold).
placement pushed_left(const placement& layout);
// The same downward.
placement pushed_down(const placement& layout);
// Pushed right (and up) inside a box of `width` by `height` at the origin.
// REQUIRES: every block inside that box.
placement pushed_right(const placement& layout, long double width);
placement pushed_up(const placement& layout, long double height);

// `layout` pushed left and then down, round after round, until no block moves (or after a few
// rounds): every block as far left and down as the others allow.
placement packed_left_and_down(const placement& layout);

// What a compaction is judged by: the cost of a placement, lower is better.
using placement_cost = std::function<long double(const placement&)>;

// `layout` compacted: pushed left and down until nothing moves, kept if `cost` is no higher;
// then right and up inside `outline` where the floorplan fits it (else inside its own box),
// kept if `cost` is lower still. None when no step is kept (one that moves no block is none).
std::optional<placement> compacted(const placement& layout, const placement_cost& cost,
                                   const std::optional<fixed_outline>& outline);

// Hands the observers after it the ending floorplan compacted, where that costs no more by
// `cost` (with its area as the ending area when a step is kept); the rest of the run as it comes.
class compacting_observer : public run_observer {
 public:
  compacting_observer(run_observer& next, placement_cost cost,
                      const std::optional<fixed_outline>& outline)
      : next_(next), cost_(std::move(cost)), outline_(outline) {}

  void started(const floorplan_view& initial) override { next_.started(initial); }
  void stepped(const step_record& step) override { next_.stepped(step); }
  void noted(const std::string& line) override { next_.noted(line); }
  void finished(const floorplan_view& ending) override;
  [[nodiscard]] bool reads_candidates() const override { return next_.reads_candidates(); }
  [[nodiscard]] bool reads_topologies() const override { return next_.reads_topologies(); }

  // The report's line on the compaction of the ending floorplan.
  void write_report(std::ostream& out) const;

 private:
  run_observer& next_;
  placement_cost cost_;
  std::optional<fixed_outline> outline_;
  placement compacted_;
  bool kept_ = false;
};

}  // namespace floorplan

#endif  // FLOORPLAN_COMPACTION_H_
