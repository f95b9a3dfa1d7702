#include "shape_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "anneal.h"

namespace {

// Keeps the curve free of dominated shapes as the walks add them. A walk's shapes come in
// order, one dimension never falling and the other never rising, so only the last shape kept
// can dominate the new one or be dominated by it: when sums round to the same value, the two
// tie in one dimension.
[[gnu::always_inline]] inline void add_shape(std::vector<shape_point>& out,
                                             const shape_point& point) {
  if (!out.empty()) {
    shape_point& last = out.back();
    if (point.width <= last.width && point.height <= last.height) {
      last = point;
      return;
    }
    if (last.width <= point.width && last.height <= point.height) return;
  }
  out.push_back(point);
}

// Side by side ("V"): widths add, the height is the larger. Walking both curves from their
// narrowest (tallest) shapes, only moving past the taller of the two can lower the height.
void combine_side_by_side(const std::vector<shape_point>& first,
                          const std::vector<shape_point>& second, std::vector<shape_point>& out) {
  out.clear();
  auto a = first.begin();
  auto b = second.begin();
  for (int i = 0, j = 0; a != first.end() && b != second.end();) {
    add_shape(out, {a->width + b->width, std::max(a->height, b->height), i, j});
    if (a->height > b->height) {
      ++a, ++i;
    } else if (b->height > a->height) {
      ++b, ++j;
    } else {
      ++a, ++i;
      ++b, ++j;
    }
  }
}

// One above the other ("H"): heights add, the width is the larger. The same walk from the
// widest (lowest) shapes, moving past the wider of the two; the result comes out in decreasing
// width and is turned round.
void combine_stacked(const std::vector<shape_point>& first, const std::vector<shape_point>& second,
                     std::vector<shape_point>& out) {
  out.clear();
  auto a = first.rbegin();
  auto b = second.rbegin();
  for (int i = static_cast<int>(first.size()) - 1, j = static_cast<int>(second.size()) - 1;
       a != first.rend() && b != second.rend();) {
    add_shape(out, {std::max(a->width, b->width), a->height + b->height, i, j});
    if (a->width > b->width) {
      ++a, --i;
    } else if (b->width > a->width) {
      ++b, --j;
    } else {
      ++a, --i;
      ++b, --j;
    }
  }
  std::reverse(out.begin(), out.end());
}

// A shape's sides and area in the long double of the cost and the placement.
long double width_of(const shape_point& shape) { return static_cast<long double>(shape.width); }
long double height_of(const shape_point& shape) { return static_cast<long double>(shape.height); }
long double area_of(const shape_point& shape) { return width_of(shape) * height_of(shape); }
rectangle region_of(long double x, long double y, const shape_point& shape) {
  return {x, y, width_of(shape), height_of(shape)};
}

// The number of leading characters that two topologies of the same length share, and of
// trailing ones: a word at a time, then a character at a time.
std::size_t shared_prefix(const std::string& a, const std::string& b) {
  constexpr std::size_t word = sizeof(std::uint64_t);
  std::size_t shared = 0;
  while (shared + word <= a.size() && std::memcmp(&a[shared], &b[shared], word) == 0) {
    shared += word;
  }
  while (shared < a.size() && a[shared] == b[shared]) ++shared;
  return shared;
}

std::size_t shared_suffix(const std::string& a, const std::string& b) {
  constexpr std::size_t word = sizeof(std::uint64_t);
  std::size_t shared = 0;
  const std::size_t length = a.size();
  while (shared + word <= length &&
         std::memcmp(&a[length - shared - word], &b[length - shared - word], word) == 0) {
    shared += word;
  }
  while (shared < length && a[length - shared - 1] == b[length - shared - 1]) ++shared;
  return shared;
}

}  // namespace

bool has_plain_shape(const node& module) {
  const auto plain = [](long double length) {
    const auto held = static_cast<double>(length);
    return std::isfinite(held) && held > 0;
  };
  return plain(module.x[0]) && plain(module.y[0]);
}

long double aspect_penalty(long double aspect_ratio) {
  long double beyond = 1;
  if (aspect_ratio > MAX_ASPECT_RATIO) beyond = aspect_ratio / MAX_ASPECT_RATIO;
  if (aspect_ratio < MIN_ASPECT_RATIO) beyond = MIN_ASPECT_RATIO / aspect_ratio;
  return beyond * beyond;
}

shape_curves::shape_curves(node* const* modules) {
  kept_leaf_.fill(-1);
  // A later record of a name takes the place of an earlier one.
  for (node* const* slot = modules; *slot != nullptr; ++slot) {
    const node& module = **slot;
    curve& leaf = leaf_curves_[static_cast<unsigned char>(module.name)];
    leaf.clear();
    if (!has_plain_shape(module)) continue;
    // In increasing width; a square module has one shape.
    leaf_sides_[static_cast<unsigned char>(module.name)] = {module.x[0], module.y[0]};
    const shape_point as_read{static_cast<double>(module.x[0]), static_cast<double>(module.y[0]), 0,
                              -1};
    const shape_point turned{as_read.height, as_read.width, 1, -1};
    leaf_areas_[static_cast<unsigned char>(module.name)] = as_read.width * as_read.height;
    leaf.push_back(as_read.width <= turned.width ? as_read : turned);
    if (as_read.width != turned.width) {
      leaf.push_back(as_read.width < turned.width ? turned : as_read);
    }
  }
}

bool shape_curves::evaluate(const std::string& topology, long double give_up_above) {
  // The slots that the last evaluation filled go back, unless it was kept.
  if (!last_kept_) free_slots_.insert(free_slots_.end(), taken_slots_.begin(), taken_slots_.end());
  taken_slots_.clear();
  last_kept_ = false;

  evaluation& now = last_;
  now.valid = false;
  now.topology = topology;
  const std::size_t length = topology.size();
  now.start.resize(length);
  now.at.resize(length);
  now.slot.resize(length);
  module_area_.resize(length);
  // Where each subtree starts, and the area of its modules: the second operand of a cut ends
  // just before it, and the first just before the second starts.
  for (std::size_t position = 0; position < length; ++position) {
    const char character = topology[position];
    if (is_cut_operator(character)) {
      const std::size_t first = now.start[position - 1] - 1;
      now.start[position] = now.start[first];
      module_area_[position] = module_area_[first] + module_area_[position - 1];
    } else {
      now.start[position] = position;
      module_area_[position] = leaf_areas_[static_cast<unsigned char>(character)];
    }
  }
  changed_from_ = 0;
  changed_to_ = length;
  if (kept_.valid && kept_.topology.size() == length) {
    changed_from_ = shared_prefix(topology, kept_.topology);
    if (changed_from_ < length) changed_to_ = length - shared_suffix(topology, kept_.topology);
  }
  // Giving up is sure only with room for the rounding of the sums that the bound takes.
  give_up_above_ = give_up_above * (1 + 1e-9L);
  gave_up_ = false;
  if (!resolve(length - 1)) return gave_up_;
  now.valid = true;

  // The least area within the bounds; else the least penalised area.
  const std::vector<shape_point>& root = root_curve();
  bool within = false;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const long double area = area_of(root[k]);
    const long double ratio = width_of(root[k]) / height_of(root[k]);
    const bool bounded = MIN_ASPECT_RATIO <= ratio && ratio <= MAX_ASPECT_RATIO;
    const long double cost = bounded ? area : area * aspect_penalty(ratio);
    if (k == 0 || (bounded && !within) || (bounded == within && cost < cost_)) {
      cost_ = cost;
      chosen_ = k;
      within = within || bounded;
    }
  }
  return true;
}

bool shape_curves::resolve(std::size_t position) {
  evaluation& now = last_;
  const std::string& topology = now.topology;
  const char character = topology[position];
  if (!is_cut_operator(character)) {
    const curve& leaf = leaf_curves_[static_cast<unsigned char>(character)];
    if (leaf.empty()) return false;
    now.at[position] = &leaf;
    now.slot[position] = -1;
    return true;
  }
  const std::size_t start = now.start[position];
  if (kept_.valid) {
    // The same subtree in the kept topology: in the same place outside the changed stretch,
    // else where the kept topology has the leaf this subtree starts with.
    std::size_t from = start;
    bool same = position < changed_from_ || start >= changed_to_;
    if (!same) {
      const int leaf = kept_leaf_[static_cast<unsigned char>(topology[start])];
      if (leaf >= 0) {
        from = static_cast<std::size_t>(leaf);
        const std::size_t end = from + (position - start);
        same = end < kept_.topology.size() && kept_.start[end] == from &&
               std::memcmp(&kept_.topology[from], &topology[start], end - from + 1) == 0;
      }
    }
    if (same) {
      // Its vertices' curves too, for the placement.
      std::copy_n(kept_.at.begin() + static_cast<std::ptrdiff_t>(from), position - start + 1,
                  now.at.begin() + static_cast<std::ptrdiff_t>(start));
      std::copy_n(kept_.slot.begin() + static_cast<std::ptrdiff_t>(from), position - start + 1,
                  now.slot.begin() + static_cast<std::ptrdiff_t>(start));
      return true;
    }
  }
  // The second operand ends just before the cut, the first just before the second's start.
  const std::size_t second = position - 1;
  const std::size_t first = now.start[second] - 1;
  if (!resolve(first) || !resolve(second)) return false;
  if (free_slots_.empty()) {
    free_slots_.push_back(static_cast<int>(slots_.size()));
    slots_.emplace_back();
  }
  const int slot = free_slots_.back();
  free_slots_.pop_back();
  taken_slots_.push_back(slot);
  curve& out = slots_[static_cast<std::size_t>(slot)];
  if (character == 'V') {
    combine_side_by_side(*now.at[first], *now.at[second], out);
  } else {
    combine_stacked(*now.at[first], *now.at[second], out);
  }
  now.at[position] = &out;
  now.slot[position] = slot;
  if (give_up_above_ < HUGE_VALL && position + 1 < topology.size()) {
    // Any floorplan holds this subtree's least shape and every other module apart from it.
    double least = out.front().width * out.front().height;
    for (const shape_point& point : out) least = std::min(least, point.width * point.height);
    const double others = module_area_.back() - module_area_[position];
    const auto bound = static_cast<long double>(least + others);
    if (bound > give_up_above_) {
      gave_up_ = true;
      cost_ = bound;
      return false;
    }
  }
  return true;
}

void shape_curves::keep() {
  if (!last_.valid || last_kept_) return;
  // The kept evaluation's slots that the new one does not take over go back.
  marks_.resize(slots_.size());
  for (const int slot : last_.slot) {
    if (slot >= 0) marks_[static_cast<std::size_t>(slot)] = 1;
  }
  if (kept_.valid) {
    for (const int slot : kept_.slot) {
      if (slot >= 0 && marks_[static_cast<std::size_t>(slot)] == 0) free_slots_.push_back(slot);
    }
    for (const char name : kept_.topology) kept_leaf_[static_cast<unsigned char>(name)] = -1;
  }
  for (const int slot : last_.slot) {
    if (slot >= 0) marks_[static_cast<std::size_t>(slot)] = 0;
  }
  kept_ = last_;
  for (std::size_t position = 0; position < kept_.topology.size(); ++position) {
    if (!is_cut_operator(kept_.topology[position])) {
      kept_leaf_[static_cast<unsigned char>(kept_.topology[position])] = static_cast<int>(position);
    }
  }
  last_kept_ = true;
}

placement shape_curves::place() const {
  placement result;
  const shape_point& shape = root_curve()[chosen_];
  result.outline = region_of(0, 0, shape);
  place(last_.topology.size() - 1, chosen_, 0, 0, result);
  return result;
}

void shape_curves::place(std::size_t position, std::size_t point, long double x, long double y,
                         placement& result) const {
  const shape_point& shape = (*last_.at[position])[point];
  const char character = last_.topology[position];
  if (!is_cut_operator(character)) {
    // The module's sides as read, which the curve holds as closely as a double can.
    const std::array<long double, 2>& sides = leaf_sides_[static_cast<unsigned char>(character)];
    const bool turned = shape.first == 1;
    result.modules.push_back(
        {character, {x, y, sides[turned ? 1 : 0], sides[turned ? 0 : 1]}, shape.first, turned});
    return;
  }
  // The second operand ends just before the cut, the first just before the second's start.
  const std::size_t second = position - 1;
  const std::size_t first = last_.start[second] - 1;
  const shape_point& first_shape = (*last_.at[first])[static_cast<std::size_t>(shape.first)];
  const std::size_t index = result.cuts.size();
  result.cuts.push_back({character, 0, region_of(x, y, shape), {}, {}});
  place(first, static_cast<std::size_t>(shape.first), x, y, result);
  const long double second_x = character == 'V' ? x + width_of(first_shape) : x;
  const long double second_y = character == 'V' ? y : y + height_of(first_shape);
  const shape_point& second_shape = (*last_.at[second])[static_cast<std::size_t>(shape.second)];
  place(second, static_cast<std::size_t>(shape.second), second_x, second_y, result);
  placed_cut& cut = result.cuts[index];
  cut.first = region_of(x, y, first_shape);
  cut.second = region_of(second_x, second_y, second_shape);
  result.dead_area += area_of(shape) - area_of(first_shape) - area_of(second_shape);
}
