#include "soft_sizing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "floorplan_cost.h"
#include "shape_limits.h"

namespace floorplan {

namespace {

// How far a slot made to be filled exactly may miss by the rounding of its sides.
constexpr long double EXACT_FILL_ROUNDING = 1e-12L;

// Where each subtree of a postfix `topology` starts, by the position it ends at.
std::vector<std::size_t> subtree_starts(const symbols& topology) {
  std::vector<std::size_t> starts(topology.size());
  for (std::size_t position = 0; position < topology.size(); ++position) {
    starts[position] =
        is_cut_operator(topology[position]) ? starts[starts[position - 1] - 1] : position;
  }
  return starts;
}

// What a subtree whose curve is `points` (increasing width, decreasing height) needs of one side
// when the other is held to `held`: its width at a height of `held` when `held_is_height`, else
// its height at a width of `held`. Between two shapes of the staircase it reads the line that
// joins them, which lies closer to what soft blocks can take than either step; beyond the
// staircase, its end.
long double needed_side(const std::vector<shape_point>& points, long double held,
                        bool held_is_height) {
  const auto side =
      [held_is_height](const shape_point& point) -> std::pair<long double, long double> {
    const auto width = static_cast<long double>(point.width);
    const auto height = static_cast<long double>(point.height);
    return held_is_height ? std::make_pair(height, width) : std::make_pair(width, height);
  };
  // Along the held side the staircase falls when it is the height, and rises when the width:
  // walked in that side's decreasing order, the needed side rises.
  const std::size_t count = points.size();
  const auto at = [&](std::size_t k) { return side(points[held_is_height ? k : count - 1 - k]); };
  if (at(0).first <= held) return at(0).second;
  // The first shape within the held side, found by halving: every shape before it lies beyond.
  std::size_t beyond = 0;
  std::size_t within = count;
  while (within - beyond > 1) {
    const std::size_t middle = beyond + (within - beyond) / 2;
    (at(middle).first <= held ? within : beyond) = middle;
  }
  if (within == count) return at(count - 1).second;
  const auto [held_after, needed_after] = at(within);
  const auto [held_before, needed_before] = at(beyond);
  const long double share = (held_before - held) / (held_before - held_after);
  return needed_before + share * (needed_after - needed_before);
}

// The sides of the soft block of `leaf` whose side across its cut is `shared` (its height when
// `shared_is_height`), its other side from its area; a ratio beyond its bounds, as given and
// turned, is held to the nearest bound.
leaf_sides soft_sides_across(const leaf_shapes& leaf, long double shared, bool shared_is_height) {
  const long double area = leaf.soft_area;
  const long double other = area / shared;
  const long double width = shared_is_height ? other : shared;
  const long double height = shared_is_height ? shared : other;
  const long double ratio = height / width;
  if (leaf.min_ratio <= ratio && ratio <= leaf.max_ratio) return {width, height, false};
  if (leaf.min_ratio * ratio <= 1 && 1 <= leaf.max_ratio * ratio) return {width, height, true};
  // The bound nearest by factor, as given or turned.
  long double best_ratio = leaf.min_ratio;
  bool turned = false;
  long double best_factor = HUGE_VALL;
  for (const auto& [bound, as_turned] :
       {std::make_pair(leaf.min_ratio, false), std::make_pair(leaf.max_ratio, false),
        std::make_pair(1 / leaf.min_ratio, true), std::make_pair(1 / leaf.max_ratio, true)}) {
    const long double factor = std::max(bound / ratio, ratio / bound);
    if (factor < best_factor) {
      best_factor = factor;
      best_ratio = bound;
      turned = as_turned;
    }
  }
  // A turned block's own ratio is the placed one's inverse: its own sides come from it.
  const block own = soft_block("", area, leaf.min_ratio, leaf.max_ratio);
  const block_sides sides = soft_sides(own, turned ? 1 / best_ratio : best_ratio);
  return turned ? leaf_sides{sides.height, sides.width, true}
                : leaf_sides{sides.width, sides.height, false};
}

// The placement of a topology whose leaves have their sides: placed from the root down, each
// cut's second operand at the corner its first operand leaves.
class bottom_up_placer {
 public:
  bottom_up_placer(const symbols& topology, const std::vector<std::size_t>& starts,
                   const std::vector<leaf_sides>& sides)
      : topology_(topology), starts_(starts), sides_(sides) {}

  placement place() {
    placement result;
    result.bounding_box = place(topology_.size() - 1, 0, 0, result);
    return result;
  }

 private:
  rectangle place(std::size_t position, long double x, long double y, placement& result) const {
    const symbol code = topology_[position];
    if (!is_cut_operator(code)) {
      const leaf_sides& taken = sides_[position];
      const rectangle shape{x, y, taken.width, taken.height};
      result.modules.push_back({EMPTY_MARK, shape, taken.turned ? 1 : 0, taken.turned, code});
      return shape;
    }
    const std::size_t index = result.cuts.size();
    const char cut = cut_character(code);
    result.cuts.push_back({cut, 0, {}, {}, {}});
    const rectangle first = place(starts_[position - 1] - 1, x, y, result);
    const corner at = second_operand_corner(cut, first);
    const rectangle second = place(position - 1, at.x, at.y, result);
    placed_cut& placed = result.cuts[index];
    placed.first = first;
    placed.second = second;
    placed.region = {x, y, std::max(first.x + first.width, second.x + second.width) - x,
                     std::max(first.y + first.height, second.y + second.height) - y};
    result.dead_area += dead_area(placed);
    return placed.region;
  }

  const symbols& topology_;
  const std::vector<std::size_t>& starts_;
  const std::vector<leaf_sides>& sides_;
};

// The penalised area of a floorplan of `box` without an outline, and whether it lies within
// the aspect `bounds`.
std::pair<bool, long double> aspect_cost(const rectangle& box, const aspect_bounds& bounds) {
  const long double ratio = box.width / box.height;
  const long double area = box.width * box.height;
  return bounds.within(ratio) ? std::make_pair(true, area)
                              : std::make_pair(false, area * aspect_penalty(ratio, bounds));
}

// Whether a floorplan of `box` serves `goal` as it asks first: inside its outline, or without
// one within its aspect bounds.
bool serves(const sizing_goal& goal, const rectangle& box) {
  if (goal.outline.width > 0) {
    return box.width <= goal.outline.width && box.height <= goal.outline.height;
  }
  return goal.bounds.within(box.width / box.height);
}

}  // namespace

bool sized_better(const sizing_goal& goal, const rectangle& candidate, const rectangle& incumbent) {
  if (goal.outline.width > 0) {
    if (serves(goal, candidate) != serves(goal, incumbent)) return serves(goal, candidate);
    if (!serves(goal, candidate)) {
      return outline_excess(goal.outline, candidate.width, candidate.height) <
             outline_excess(goal.outline, incumbent.width, incumbent.height);
    }
    return candidate.width * candidate.height < incumbent.width * incumbent.height;
  }
  const auto [candidate_within, candidate_cost] = aspect_cost(candidate, goal.bounds);
  const auto [incumbent_within, incumbent_cost] = aspect_cost(incumbent, goal.bounds);
  if (candidate_within != incumbent_within) return candidate_within;
  return candidate_cost < incumbent_cost;
}

bool sized_better(const sizing_goal& goal, const placement& candidate, const placement& incumbent) {
  if (goal.placed_cost && serves(goal, candidate.bounding_box) &&
      serves(goal, incumbent.bounding_box)) {
    return goal.placed_cost(candidate) < goal.placed_cost(incumbent);
  }
  return sized_better(goal, candidate.bounding_box, incumbent.bounding_box);
}

slot_sizer::slot_sizer(const std::vector<leaf_shapes>& leaves, const symbols& topology,
                       const shape_curves& curves, std::vector<bool> hard)
    : leaves_(leaves),
      topology_(topology),
      curves_(curves),
      hard_(std::move(hard)),
      starts_(subtree_starts(topology)),
      exact_(topology.size()) {
  // Side by side, both operands take the cut's height: it lies within both's heights. Stacked,
  // both take its width, which lies within both's widths (each its area over its heights).
  for (std::size_t position = 0; position < topology.size(); ++position) {
    const symbol code = topology[position];
    if (!is_cut_operator(code)) {
      exact_[position] = leaf_heights(code);
      continue;
    }
    const exact_heights& first = exact_[starts_[position - 1] - 1];
    const exact_heights& second = exact_[position - 1];
    exact_heights& here = exact_[position];
    here.area = first.area + second.area;
    if (code == SIDE_BY_SIDE_CUT) {
      here.low = std::max(first.low, second.low);
      here.high = std::min(first.high, second.high);
    } else {
      const long double narrowest = std::max(first.area / first.high, second.area / second.high);
      const long double widest = std::min(first.area / first.low, second.area / second.low);
      here.low = here.area / widest;
      here.high = here.area / narrowest;
    }
  }
}

slot_sizer::exact_heights slot_sizer::leaf_heights(symbol code) const {
  const leaf_shapes& leaf = leaves_[static_cast<std::size_t>(code)];
  if (!leaf.soft()) {
    const leaf_sides& as_read = leaf.sides[0];
    const long double height =
        hard_[static_cast<std::size_t>(code)] ? as_read.width : as_read.height;
    return {as_read.width * as_read.height, height, height};
  }
  // Its ratios as given, and turned too where the two ranges meet (both hold 1).
  long double low_ratio = leaf.min_ratio;
  long double high_ratio = leaf.max_ratio;
  if (leaf.min_ratio <= 1 && 1 <= leaf.max_ratio) {
    low_ratio = std::min(low_ratio, 1 / leaf.max_ratio);
    high_ratio = std::max(high_ratio, 1 / leaf.min_ratio);
  }
  // Of height over width r, a block of area A is sqrt(A r) high.
  return {leaf.soft_area, std::sqrt(leaf.soft_area * low_ratio),
          std::sqrt(leaf.soft_area * high_ratio)};
}

slot_sizer::slot slot_sizer::taken_slot(std::size_t position, long double width,
                                        long double height) const {
  const exact_heights& exact = exact_[position];
  // Within the slot: no higher than it, and no wider (at least its area over its width high).
  // A slot its parent made to be filled may miss by a rounding.
  const long double low = std::max(exact.low, exact.area / width);
  const long double high = std::min(exact.high, height);
  if (!(low <= high * (1 + EXACT_FILL_ROUNDING))) return {width, height, false};
  const long double taken =
      std::clamp(std::sqrt(exact.area * height / width), std::min(low, high), high);
  return {exact.area / taken, taken, true};
}

placement slot_sizer::place(long double width, long double height) const {
  const std::size_t length = topology_.size();
  // From the root down, each position's slot, and each leaf's sides.
  std::vector<std::pair<long double, long double>> slots(length);
  std::vector<leaf_sides> sides(length);
  slots[length - 1] = {width, height};
  // Of each position, whether its cut shares its height with its sibling (side by side).
  std::vector<bool> shares_height(length, true);
  for (std::size_t position = length; position-- > 0;) {
    const auto [slot_width, slot_height, filled] =
        taken_slot(position, slots[position].first, slots[position].second);
    const symbol code = topology_[position];
    if (!is_cut_operator(code)) {
      const leaf_shapes& leaf = leaves_[static_cast<std::size_t>(code)];
      if (leaf.soft()) {
        const bool across_height = shares_height[position];
        sides[position] =
            soft_sides_across(leaf, across_height ? slot_height : slot_width, across_height);
      } else {
        const leaf_sides& as_read = leaf.sides[0];
        const bool turned = hard_[static_cast<std::size_t>(code)];
        sides[position] = turned ? leaf_sides{as_read.height, as_read.width, true} : as_read;
      }
      continue;
    }
    const std::size_t second = position - 1;
    const std::size_t first = starts_[second] - 1;
    const bool side_by_side = code == SIDE_BY_SIDE_CUT;
    const long double held = side_by_side ? slot_height : slot_width;
    const long double split = side_by_side ? slot_width : slot_height;
    // A subtree that fills its slot exactly splits it by area: each operand then fills its own.
    const long double first_needs =
        filled ? exact_[first].area : needed_side(curves_.curve_at(first), held, side_by_side);
    const long double second_needs =
        filled ? exact_[second].area : needed_side(curves_.curve_at(second), held, side_by_side);
    const long double first_share = split * first_needs / (first_needs + second_needs);
    shares_height[first] = shares_height[second] = side_by_side;
    if (side_by_side) {
      slots[first] = {first_share, held};
      slots[second] = {split - first_share, held};
    } else {
      slots[first] = {held, first_share};
      slots[second] = {held, split - first_share};
    }
  }
  return bottom_up_placer(topology_, starts_, sides).place();
}

placement sizing_pass(const std::vector<leaf_shapes>& leaves, std::vector<leaf_shapes> fine,
                      const symbols& topology, const sizing_goal& goal, const placement& given,
                      const std::function<void(shape_curves&)>& choose) {
  shape_curves curves(std::move(fine));
  curves.set_most_points(MOST_SIZING_CURVE_POINTS);
  curves.bound_aspect(goal.bounds);
  if (!choose) curves.aim_at(goal.outline);
  if (!curves.evaluate(topology)) return given;
  if (choose) choose(curves);
  placement best = given;
  const auto consider = [&goal, &best](placement candidate) {
    if (sized_better(goal, candidate, best)) best = std::move(candidate);
  };
  consider(curves.place());
  std::vector<bool> hard(leaves.size(), false);
  for (const placed_module& module : curves.place().modules) {
    hard[static_cast<std::size_t>(module.block)] = module.turned;
  }
  slot_sizer sizer(leaves, topology, curves, std::move(hard));
  const std::vector<shape_point>& root = curves.root_curve();
  // Of the root curve's shapes and the outline, the slot whose placement serves the goal best.
  const auto from_point = [&](const shape_point& point) {
    consider(
        sizer.place(static_cast<long double>(point.width), static_cast<long double>(point.height)));
  };
  for (const shape_point& point : root) from_point(point);
  if (goal.outline.width > 0) consider(sizer.place(goal.outline.width, goal.outline.height));
  return best;
}

std::vector<leaf_shapes> leaves_near(const std::vector<leaf_shapes>& leaves, const placement& sized,
                                     long double factor) {
  std::vector<leaf_shapes> near = leaves;
  for (const placed_module& module : sized.modules) {
    if (module.block < 0) continue;
    leaf_shapes& leaf = near[static_cast<std::size_t>(module.block)];
    if (!leaf.soft()) continue;
    // Its own ratio: a turned block lies with its sides exchanged.
    const long double ratio = module.turned ? module.shape.width / module.shape.height
                                            : module.shape.height / module.shape.width;
    leaf.min_ratio = std::max(leaf.min_ratio, std::min(ratio / factor, leaf.max_ratio));
    leaf.max_ratio = std::min(leaf.max_ratio, std::max(ratio * factor, leaf.min_ratio));
  }
  return near;
}

placement size_soft_blocks(const std::vector<leaf_shapes>& leaves, const symbols& topology,
                           const sizing_goal& goal, const placement& given,
                           const std::function<void(shape_curves&)>& choose) {
  const placement first = sizing_pass(leaves, sizing_leaves(leaves), topology, goal, given, choose);
  // Again with each soft block's shapes close about the ratio the first pass gave it: the root's
  // curve then holds many more shapes near the first sizing's.
  const std::vector<leaf_shapes> near = leaves_near(leaves, first, SIZING_REFINED_SPAN);
  return sizing_pass(leaves, sizing_leaves(near, SIZING_REFINED_STEP), topology, goal, first,
                     choose);
}

}  // namespace floorplan
