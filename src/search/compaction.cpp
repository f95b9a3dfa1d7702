#include "compaction.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>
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

// The extreme of the values laid over stretches of a line cut at fixed points: each block pushed
// lays its far side over the stretches it covers across the push, and the next block asks for the
// extreme over its own, so a push takes time n log n rather than n squared (thousands of blocks).
// A segment tree: `whole_` holds the extreme of every value laid on any part of a node's range,
// `laid_` of those laid on all of it.
class stretch_extremes {
 public:
  stretch_extremes(std::size_t stretches, bool greatest)
      : size_(stretches),
        greatest_(greatest),
        none_(greatest ? -std::numeric_limits<long double>::infinity()
                       : std::numeric_limits<long double>::infinity()),
        whole_(4 * stretches + 1, none_),
        laid_(4 * stretches + 1, none_) {}

  void lay(std::size_t from, std::size_t to, long double value) {
    lay(1, 0, size_, from, to, value);
  }
  [[nodiscard]] long double extreme(std::size_t from, std::size_t to) const {
    return extreme(1, 0, size_, from, to);
  }

 private:
  [[nodiscard]] long double pick(long double a, long double b) const {
    return greatest_ ? std::max(a, b) : std::min(a, b);
  }
  void lay(std::size_t node, std::size_t low, std::size_t high, std::size_t from, std::size_t to,
           long double value) {
    if (to <= low || high <= from) return;
    whole_[node] = pick(whole_[node], value);
    if (from <= low && high <= to) {
      laid_[node] = pick(laid_[node], value);
      return;
    }
    const std::size_t middle = low + (high - low) / 2;
    lay(2 * node, low, middle, from, to, value);
    lay(2 * node + 1, middle, high, from, to, value);
  }
  [[nodiscard]] long double extreme(std::size_t node, std::size_t low, std::size_t high,
                                    std::size_t from, std::size_t to) const {
    if (to <= low || high <= from) return none_;
    if (from <= low && high <= to) return whole_[node];
    const std::size_t middle = low + (high - low) / 2;
    return pick(laid_[node], pick(extreme(2 * node, low, middle, from, to),
                                  extreme(2 * node + 1, middle, high, from, to)));
  }

  std::size_t size_;
  bool greatest_;
  long double none_;
  std::vector<long double> whole_;
  std::vector<long double> laid_;
};

// The stretches across a push: between the blocks' sides across it, sorted, each once. Two
// blocks face each other exactly when they cover a stretch in common.
class cross_stretches {
 public:
  cross_stretches(const placement& layout, bool horizontal) {
    for (const placed_module& module : layout.modules) {
      const span across = along(module.shape, !horizontal);
      points_.push_back(across.low);
      points_.push_back(across.high);
    }
    std::sort(points_.begin(), points_.end());
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
  }
  [[nodiscard]] std::size_t count() const { return points_.empty() ? 0 : points_.size() - 1; }
  // The stretches [first, second) a span covers.
  [[nodiscard]] std::pair<std::size_t, std::size_t> covered(span across) const {
    return {index(across.low), index(across.high)};
  }

 private:
  [[nodiscard]] std::size_t index(long double point) const {
    return static_cast<std::size_t>(std::lower_bound(points_.begin(), points_.end(), point) -
                                    points_.begin());
  }
  std::vector<long double> points_;
};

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
  const cross_stretches stretches(moved, horizontal);
  stretch_extremes stops(stretches.count(), toward_low);
  for (const std::size_t k : order) {
    rectangle& shape = moved.modules[k].shape;
    const long double side = horizontal ? shape.width : shape.height;
    const auto [from, to] = stretches.covered(along(shape, !horizontal));
    const long double start = toward_low ? 0 : limit;
    const long double before = stops.extreme(from, to);
    const long double stop = toward_low ? std::max(start, before) : std::min(start, before);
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
    const span pushed_to = along(shape, horizontal);
    stops.lay(from, to, toward_low ? pushed_to.high : pushed_to.low);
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
