#include "shape_curve.h"

#include <algorithm>
#include <cmath>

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

// The number of leading characters the two topologies share.
std::size_t shared_prefix(const std::string& a, const std::string& b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}

}  // namespace

bool has_plain_shape(const node& module) {
  const auto plain = [](long double length) { return std::isfinite(length) && length > 0; };
  return plain(module.x[0]) && plain(module.y[0]);
}

long double aspect_penalty(long double aspect_ratio) {
  long double beyond = 1;
  if (aspect_ratio > MAX_ASPECT_RATIO) beyond = aspect_ratio / MAX_ASPECT_RATIO;
  if (aspect_ratio < MIN_ASPECT_RATIO) beyond = MIN_ASPECT_RATIO / aspect_ratio;
  return beyond * beyond;
}

shape_curves::shape_curves(node* const* modules) {
  // A later record of a name takes the place of an earlier one.
  for (node* const* slot = modules; *slot != nullptr; ++slot) {
    const node& module = **slot;
    std::vector<shape_point>& curve = leaf_curves_[static_cast<unsigned char>(module.name)];
    curve.clear();
    if (!has_plain_shape(module)) continue;
    // In increasing width; a square module has one shape.
    const shape_point as_read{module.x[0], module.y[0], 0, -1};
    const shape_point turned{module.y[0], module.x[0], 1, -1};
    curve.push_back(as_read.width <= turned.width ? as_read : turned);
    if (as_read.width != turned.width) {
      curve.push_back(as_read.width < turned.width ? turned : as_read);
    }
  }
}

bool shape_curves::evaluate(const std::string& topology) {
  // A position's curve depends only on the topology up to it, so the curves of the prefix that
  // the topology evaluated last shares with this one still hold; only the stack is rebuilt. An
  // evaluation refused at a name keeps only the prefix before it, so a topology that shares
  // that name there is refused there again.
  const std::size_t kept = shared_prefix(topology_, topology);
  topology_ = topology;
  const std::size_t length = topology.size();
  if (curves_.size() < length) {
    // Growing moves the cuts' curves: those that are kept are found where they went.
    curves_.resize(length);
    at_.resize(length);
    first_.resize(length);
    stack_.resize(length);
    for (std::size_t position = 0; position < kept; ++position) {
      if (is_cut_operator(topology[position])) at_[position] = &curves_[position];
    }
  }
  std::size_t height = 0;  // of the stack
  for (std::size_t position = 0; position < kept; ++position) {
    // A cut takes the places of its two operands.
    if (is_cut_operator(topology[position])) height -= 2;
    stack_[height++] = position;
  }
  for (std::size_t position = kept; position < length; ++position) {
    const char character = topology[position];
    if (!is_cut_operator(character)) {
      const std::vector<shape_point>& leaf = leaf_curves_[static_cast<unsigned char>(character)];
      if (leaf.empty()) {
        topology_.resize(position);
        return false;
      }
      at_[position] = &leaf;
      stack_[height++] = position;
      continue;
    }
    const std::size_t second = stack_[--height];
    const std::size_t first = stack_[--height];
    first_[position] = first;
    std::vector<shape_point>& curve = curves_[position];
    if (character == 'V') {
      combine_side_by_side(*at_[first], *at_[second], curve);
    } else {
      combine_stacked(*at_[first], *at_[second], curve);
    }
    at_[position] = &curve;
    stack_[height++] = position;
  }
  root_ = stack_[height - 1];

  // The least area within the bounds; else the least penalised area.
  const std::vector<shape_point>& root = *at_[root_];
  bool within = false;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const long double area = root[k].width * root[k].height;
    const long double ratio = root[k].width / root[k].height;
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

placement shape_curves::place() const {
  placement result;
  const shape_point& shape = (*at_[root_])[chosen_];
  result.outline = {0, 0, shape.width, shape.height};
  place(root_, chosen_, 0, 0, result);
  return result;
}

void shape_curves::place(std::size_t position, std::size_t point, long double x, long double y,
                         placement& result) const {
  const shape_point& shape = (*at_[position])[point];
  const char character = topology_[position];
  const rectangle region{x, y, shape.width, shape.height};
  if (!is_cut_operator(character)) {
    result.modules.push_back({character, region, shape.first, shape.first == 1});
    return;
  }
  // The second operand ends just before the cut, the first just before the second's start.
  const std::size_t second = position - 1;
  const std::size_t first = first_[position];
  const shape_point& first_shape = (*at_[first])[static_cast<std::size_t>(shape.first)];
  const std::size_t index = result.cuts.size();
  result.cuts.push_back({character, 0, region, {}, {}});
  const rectangle first_region{x, y, first_shape.width, first_shape.height};
  place(first, static_cast<std::size_t>(shape.first), x, y, result);
  const long double second_x = character == 'V' ? x + first_shape.width : x;
  const long double second_y = character == 'V' ? y : y + first_shape.height;
  const shape_point& second_shape = (*at_[second])[static_cast<std::size_t>(shape.second)];
  place(second, static_cast<std::size_t>(shape.second), second_x, second_y, result);
  placed_cut& cut = result.cuts[index];
  cut.first = first_region;
  cut.second = {second_x, second_y, second_shape.width, second_shape.height};
  result.dead_area += shape.width * shape.height - first_shape.width * first_shape.height -
                      second_shape.width * second_shape.height;
}
