#include "compaction.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace floorplan {

namespace {

// The rounds of left and down pushes at most: each round that moves anything closes a gap that
// the round before opened beside a block, and a few find all there is.
constexpr int MOST_ROUNDS = 8;

// Where a block starts and ends along the push, and across it.
struct span {
  long double low;
  long double high;
};

span along(const rectangle& shape, bool horizontal) {
  return horizontal ? span{shape.x, shape.x + shape.width} : span{shape.y, shape.y + shape.height};
}

// Whether two blocks overlap across the push: they face each other along it.
bool facing(const rectangle& one, const rectangle& other, bool horizontal) {
  const span a = along(one, !horizontal);
  const span b = along(other, !horizontal);
  return a.low < b.high && b.low < a.high;
}

// The bounding box and dead space of the blocks where they now lie; no cuts.
void settle(placement& layout) {
  long double width = 0;
  long double height = 0;
  for (const placed_module& module : layout.modules) {
    width = std::max(width, module.shape.x + module.shape.width);
    height = std::max(height, module.shape.y + module.shape.height);
  }
  layout.bounding_box = {0, 0, width, height};
  layout.cuts.clear();
  layout.dead_area = width * height - layout.module_area();
}

// Pushes every block toward the low side (`toward_low`) or the high side at `limit`, along x
// (`horizontal`) or y. Blocks go in their order along the push, the nearest to where they go
// first, so each one stops against those already pushed.
placement pushed(const placement& layout, bool horizontal, bool toward_low, long double limit) {
  placement moved = layout;
  std::vector<std::size_t> order(moved.modules.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto low = [&](std::size_t k) { return along(moved.modules[k].shape, horizontal).low; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return toward_low ? low(a) < low(b) : low(a) > low(b);
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    rectangle& shape = moved.modules[order[k]].shape;
    const long double side = horizontal ? shape.width : shape.height;
    long double stop = toward_low ? 0 : limit;
    for (std::size_t j = 0; j < k; ++j) {
      const rectangle& before = moved.modules[order[j]].shape;
      if (!facing(shape, before, horizontal)) continue;
      const span other = along(before, horizontal);
      stop = toward_low ? std::max(stop, other.high) : std::min(stop, other.low);
    }
    long double place = toward_low ? stop : stop - side;
    // Its far side, reckoned again, must not pass the stop by a rounding: the block would overlap
    // the one it stops against. Back from the stop by twice as much each time, as the rounding is
    // of whatever width the arithmetic has.
    for (long double back = place + side - stop; !toward_low && place + side > stop; back *= 2) {
      place = stop - side - back;
    }
    // A block never moves away from where it is pushed: rounding at the limit aside, it is there.
    long double& at = horizontal ? shape.x : shape.y;
    at = toward_low ? std::min(at, place) : std::max(at, place);
  }
  settle(moved);
  return moved;
}

bool same_places(const placement& one, const placement& other) {
  for (std::size_t k = 0; k < one.modules.size(); ++k) {
    const rectangle& a = one.modules[k].shape;
    const rectangle& b = other.modules[k].shape;
    if (a.x != b.x || a.y != b.y) return false;
  }
  return true;
}

}  // namespace

placement pushed_left(const placement& layout) { return pushed(layout, true, true, 0); }
placement pushed_down(const placement& layout) { return pushed(layout, false, true, 0); }
placement pushed_right(const placement& layout, long double width) {
  return pushed(layout, true, false, width);
}
placement pushed_up(const placement& layout, long double height) {
  return pushed(layout, false, false, height);
}

placement packed_left_and_down(const placement& layout) {
  placement trial = layout;
  for (int round = 0; round < MOST_ROUNDS; ++round) {
    placement next = pushed_down(pushed_left(trial));
    const bool moved = !same_places(next, trial);
    trial = std::move(next);
    if (!moved) break;
  }
  return trial;
}

std::optional<placement> compacted(const placement& layout, const placement_cost& cost,
                                   const std::optional<fixed_outline>& outline) {
  std::optional<placement> kept;
  long double best_cost = cost(layout);
  placement trial = packed_left_and_down(layout);
  const bool moved_any = !same_places(trial, layout);
  // A push that moves no block is no step: keeping it would call the floorplan compacted.
  if (const long double trial_cost = cost(trial); moved_any && trial_cost <= best_cost) {
    kept = trial;
    best_cost = trial_cost;
  }
  const placement& best = kept ? *kept : layout;
  const rectangle& extent = best.bounding_box;
  const bool fits = outline && extent.width <= outline->width && extent.height <= outline->height;
  const long double width = fits ? outline->width : extent.width;
  const long double height = fits ? outline->height : extent.height;
  trial = pushed_up(pushed_right(best, width), height);
  // Pushed right and up, a floorplan keeps its box: at the same cost it would only be moved.
  if (cost(trial) < best_cost) kept = std::move(trial);
  return kept;
}

void compacting_observer::finished(const floorplan_view& ending) {
  const placement layout =
      ending.layout != nullptr ? *ending.layout : place_floorplan(*ending.root);
  std::optional<placement> kept = compacted(layout, cost_, outline_);
  kept_ = kept.has_value();
  if (kept) {
    compacted_ = std::move(*kept);
  } else {
    compacted_ = layout;
  }
  const long double area = compacted_.bounding_box.width * compacted_.bounding_box.height;
  next_.finished({nullptr, &compacted_, ending.topology, kept_ ? area : ending.area});
}

void compacting_observer::write_report(std::ostream& out) const {
  if (kept_) {
    out << "Compacted: yes, area " << compacted_.bounding_box.width * compacted_.bounding_box.height
        << std::endl;
  } else {
    out << "Compacted: no (no push costs less)" << std::endl;
  }
}

}  // namespace floorplan
