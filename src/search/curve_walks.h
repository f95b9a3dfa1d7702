// How two operands' curves make a cut's curve: the walks that combine them side by side or
// stacked, the merge of both ways, and the thinning of a long curve. Every curve here is a run
// of shapes of which none beats another in both dimensions; the walks keep it so. They are the
// inner loops of every evaluation, so they are written to inline into the code that calls them.
#ifndef FLOORPLAN_CURVE_WALKS_H_
#define FLOORPLAN_CURVE_WALKS_H_

#include <algorithm>
#include <cstddef>
#include <vector>

#include "shape_leaves.h"

namespace floorplan {

// Keep a walk's curve free of dominated shapes as it adds them at `end`, after one at least. A
// walk's shapes come in order, so only the last shape kept can dominate the new one or be
// dominated by it, when sums round to the same value and the two tie in one dimension. Side by
// side, a shape is never narrower nor taller than the last: as wide, it beats the last one; as
// tall, it is beaten. Stacked, a shape is never lower nor wider: as high, it beats the last.
[[gnu::always_inline]] inline void add_side_by_side(shape_point*& end, const shape_point& point) {
  shape_point& last = end[-1];
  if (point.width <= last.width) {
    last = point;
  } else if (point.height < last.height) {
    *end++ = point;
  }
}

[[gnu::always_inline]] inline void add_stacked(shape_point*& end, const shape_point& point) {
  shape_point& last = end[-1];
  if (point.height <= last.height) {
    last = point;
  } else if (point.width < last.width) {
    *end++ = point;
  }
}

// The walk both cuts share: the first shape `step` makes, then one at each step while `more`
// says the walk goes on, each kept by `add`. Returns where the shapes end, and sets `least` to
// the least area of those made: a shape the walk drops or replaces is beaten by one it keeps,
// so it has no less area, and the least over every shape made is the least of those kept.
template <typename goes_on, typename stepper, typename adder>
[[gnu::always_inline]] inline shape_point* walk_curves(shape_point* room, double& least,
                                                       goes_on more, stepper step, adder add) {
  shape_point* end = room;
  *end++ = step();
  least = room->width * room->height;
  while (more()) {
    const shape_point point = step();
    least = std::min(least, point.width * point.height);
    add(end, point);
  }
  return end;
}

// Side by side ("V"): widths add, the height is the larger. Walking both curves from their
// narrowest (tallest) shapes, only moving past the taller of the two can lower the height. The
// walk takes a step past a shape of either curve each time, so it makes fewer shapes than the
// two hold together; they are made in `room`, which holds that many. Returns where they end,
// with `least` as walk_curves sets it.
inline shape_point* combine_side_by_side(const std::vector<shape_point>& first,
                                         const std::vector<shape_point>& second, shape_point* room,
                                         double& least) {
  if (first.empty() || second.empty()) return room;
  const shape_point* a = first.data();
  const shape_point* b = second.data();
  const shape_point* const a_end = a + first.size();
  const shape_point* const b_end = b + second.size();
  int i = 0;
  int j = 0;
  const auto step = [&a, &b, &i, &j]() {
    const shape_point point{a->width + b->width, std::max(a->height, b->height), i, j, 'V'};
    if (a->height > b->height) {
      ++a, ++i;
    } else if (b->height > a->height) {
      ++b, ++j;
    } else {
      ++a, ++i;
      ++b, ++j;
    }
    return point;
  };
  return walk_curves(
      room, least, [&a, &b, a_end, b_end]() { return a != a_end && b != b_end; }, step,
      [](shape_point*& end, const shape_point& point) { add_side_by_side(end, point); });
}

// One above the other ("H"): heights add, the width is the larger. The same walk from the
// widest (lowest) shapes, moving past the wider of the two; the result comes out in decreasing
// width, with `least` as side by side.
inline shape_point* combine_stacked(const std::vector<shape_point>& first,
                                    const std::vector<shape_point>& second, shape_point* room,
                                    double& least) {
  if (first.empty() || second.empty()) return room;
  const shape_point* a = first.data() + first.size();
  const shape_point* b = second.data() + second.size();
  const shape_point* const a_begin = first.data();
  const shape_point* const b_begin = second.data();
  int i = static_cast<int>(first.size()) - 1;
  int j = static_cast<int>(second.size()) - 1;
  const auto step = [&a, &b, &i, &j]() {
    const shape_point& a_shape = a[-1];
    const shape_point& b_shape = b[-1];
    const shape_point point{std::max(a_shape.width, b_shape.width), a_shape.height + b_shape.height,
                            i, j, 'H'};
    if (a_shape.width > b_shape.width) {
      --a, --i;
    } else if (b_shape.width > a_shape.width) {
      --b, --j;
    } else {
      --a, --i;
      --b, --j;
    }
    return point;
  };
  return walk_curves(
      room, least, [&a, &b, a_begin, b_begin]() { return a != a_begin && b != b_begin; }, step,
      [](shape_point*& end, const shape_point& point) { add_stacked(end, point); });
}

// Whether, merging both ways in increasing width, the side-by-side shape `side` goes before the
// stacked shape `stacked`: of two alike, the side-by-side one is kept.
inline bool goes_first(const shape_point& side, const shape_point& stacked) {
  return side.width < stacked.width ||
         (side.width == stacked.width && side.height <= stacked.height);
}

// The shapes of both ways merged in increasing width into `merged`: the side-by-side ones from
// `side` in increasing width, up to `side_end`, where the stacked ones follow in decreasing
// width up to `stacked_end`, one of each at least. In increasing width a shape that is lower
// than every one before it is beaten by none. Lowers `least` to the least area kept, and
// returns where the shapes kept end.
inline shape_point* merge_both_ways(const shape_point* side, const shape_point* const side_end,
                                    const shape_point* const stacked_end, shape_point* const merged,
                                    double& least) {
  const shape_point* const stacked_begin = side_end;
  const shape_point* stacked = stacked_end;
  // The first shape is beaten by none before it.
  *merged = goes_first(*side, stacked[-1]) ? *side++ : *--stacked;
  least = std::min(least, merged->width * merged->height);
  shape_point* end = merged + 1;
  double lowest = merged->height;
  const auto add = [&end, &lowest, &least](const shape_point& next) {
    if (next.height < lowest) {
      *end++ = next;
      lowest = next.height;
      least = std::min(least, next.width * next.height);
    }
  };
  while (side != side_end && stacked != stacked_begin) {
    const shape_point& stacked_shape = stacked[-1];
    if (goes_first(*side, stacked_shape)) {
      add(*side++);
    } else {
      add(stacked_shape);
      --stacked;
    }
  }
  while (side != side_end) add(*side++);
  while (stacked != stacked_begin) add(*--stacked);
  return end;
}

// Thins the `count` shapes from `points` on to at most `most` (see shape_curves::set_most_points),
// in place, `scratch` for its picks. Returns how many it keeps. The points kept are the same for
// a curve and for its mirror image (the same shapes turned, in the reverse order), so thinning
// before or after the reversal of a stacked cut's walk is the same.
std::size_t thin_points(shape_point* points, std::size_t count, std::size_t most,
                        std::vector<std::size_t>& scratch);
// The same, the least area of the shapes given: a walk has it from the shapes it made.
// REQUIRES: `least` is the least area of the `count` shapes.
std::size_t thin_points(shape_point* points, std::size_t count, std::size_t most, double least,
                        std::vector<std::size_t>& scratch);

}  // namespace floorplan

#endif  // FLOORPLAN_CURVE_WALKS_H_
