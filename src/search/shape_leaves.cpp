#include "shape_leaves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "shape_limits.h"

namespace floorplan {

namespace {

// A leaf of the sides `width` by `height` as given, placed as given or turned; a square one
// has one shape. REQUIRES: both positive and finite as doubles.
leaf_shapes hard_leaf(long double width, long double height, char name) {
  leaf_shapes leaf;
  leaf.name = name;
  leaf.sides = {{width, height, false}, {height, width, true}};
  const shape_point as_read{static_cast<double>(width), static_cast<double>(height), 0, -1};
  const shape_point turned{as_read.height, as_read.width, 1, -1};
  leaf.area = as_read.width * as_read.height;
  // In increasing width.
  if (as_read.width == turned.width) {
    leaf.shapes = {as_read};
  } else if (as_read.width < turned.width) {
    leaf.shapes = {as_read, turned};
  } else {
    leaf.shapes = {turned, as_read};
  }
  return leaf;
}

// A soft block's leaf: shapes along its area's hyperbola from its greatest ratio of height to
// width to its least, in `steps` steps of the same factor, and the same turned by a quarter
// turn, in increasing width. Between two neighbours whose ratios differ by the factor q, the
// least rectangle that holds a shape of a ratio in between is at most sqrt(q) times the block's
// area; with q at most SOFT_RATIO_STEP, a chosen shape costs less than half a percent of the
// block in dead space wherever the best shape lies. Turned shapes too keep the leaf's curve the
// same under a turn of its subtree, as the search's turns of subtrees require.
constexpr long double SOFT_RATIO_STEP = 1.00995L;
// The sizing of one floorplan takes its shapes twice as close (SOFT_SIZING_STEP), which leaves
// it a quarter of the dead space between two of them.

// The steps of SOFT_RATIO_STEP at most that span a soft block's bounds, and no more than
// MOST_SOFT_SIZING_STEPS, so that a leaf's shapes stay bounded however wide its bounds (beyond
// a span of some 20000, its steps are wider).
int fine_steps(long double min_ratio, long double max_ratio, long double step = SOFT_RATIO_STEP) {
  const long double steps = std::ceil(std::log(max_ratio / min_ratio) / std::log(step));
  return static_cast<int>(std::min(steps, static_cast<long double>(MOST_SOFT_SIZING_STEPS)));
}

leaf_shapes soft_leaf(long double area, long double min_ratio, long double max_ratio, int steps) {
  const block soft = soft_block("", area, min_ratio, max_ratio);
  const long double span = max_ratio / min_ratio;
  std::vector<leaf_sides> sides;
  for (int k = 0; k <= steps; ++k) {
    const long double exponent = steps == 0 ? 0 : -static_cast<long double>(k) / steps;
    const block_sides shape = soft_sides(soft, max_ratio * std::pow(span, exponent));
    sides.push_back({shape.width, shape.height, false});
    sides.push_back({shape.height, shape.width, true});
  }
  // As doubles, in increasing width and then height; a shape that one before it beats in
  // both dimensions (the same shape either way round, or a tie of rounding) is left out. The
  // shapes are their own mirror image, so what is left is too.
  const auto as_held = [](const leaf_sides& each) {
    return std::make_pair(static_cast<double>(each.width), static_cast<double>(each.height));
  };
  std::sort(sides.begin(), sides.end(), [&as_held](const leaf_sides& a, const leaf_sides& b) {
    return as_held(a) < as_held(b);
  });
  std::size_t kept = 0;
  for (const leaf_sides& each : sides) {
    if (kept == 0 || as_held(each).second < as_held(sides[kept - 1]).second) {
      sides[kept++] = each;
    }
  }
  sides.resize(kept);
  leaf_shapes leaf;
  leaf.area = static_cast<double>(area);
  leaf.soft_area = area;
  leaf.min_ratio = min_ratio;
  leaf.max_ratio = max_ratio;
  leaf.sides = sides;
  for (std::size_t k = 0; k < sides.size(); ++k) {
    leaf.shapes.push_back({static_cast<double>(sides[k].width),
                           static_cast<double>(sides[k].height), static_cast<int>(k), -1});
  }
  return leaf;
}

bool fits_a_double(long double length) {
  const auto held = static_cast<double>(length);
  return std::isfinite(held) && held > 0;
}

}  // namespace

bool has_plain_shape(const node& module) {
  return fits_a_double(module.x[0]) && fits_a_double(module.y[0]);
}

std::vector<leaf_shapes> module_leaves(node* const* modules) {
  std::vector<leaf_shapes> leaves(256);
  // A later record of a name takes the place of an earlier one.
  for (node* const* slot = modules; *slot != nullptr; ++slot) {
    const node& module = **slot;
    leaf_shapes& leaf = leaves[static_cast<unsigned char>(module.name)];
    leaf = {};
    if (has_plain_shape(module)) leaf = hard_leaf(module.x[0], module.y[0], module.name);
  }
  return leaves;
}

std::string block_leaf_fault(const netlist& blocks, block_number number) {
  const block& leaf = blocks[number];
  bool fits = true;
  if (leaf.kind == block_kind::hard) {
    fits = fits_a_double(leaf.width) && fits_a_double(leaf.height);
  } else if (leaf.kind == block_kind::soft) {
    // Its most slender shapes, either way.
    const block_sides tall = soft_sides(leaf, leaf.max_ratio);
    const block_sides wide = soft_sides(leaf, leaf.min_ratio);
    fits = fits_a_double(tall.width) && fits_a_double(tall.height) && fits_a_double(wide.width) &&
           fits_a_double(wide.height) && fits_a_double(leaf.area);
  }
  return fits ? "" : "the block '" + leaf.name + "' is too large or too small to floorplan";
}

std::vector<leaf_shapes> block_leaves(const netlist& blocks) {
  std::vector<leaf_shapes> leaves(blocks.size());
  const bool few = blocks.size() - blocks.count(block_kind::terminal) <= SOFT_FINE_MOST_BLOCKS;
  const int most_steps = few ? std::numeric_limits<int>::max() : SOFT_SEARCH_SHAPES - 1;
  for (block_number number = 0; number < blocks.size(); ++number) {
    const block& leaf = blocks[number];
    if (leaf.kind == block_kind::terminal || !block_leaf_fault(blocks, number).empty()) continue;
    leaves[number] =
        leaf.kind == block_kind::hard
            ? hard_leaf(leaf.width, leaf.height, EMPTY_MARK)
            : soft_leaf(leaf.area, leaf.min_ratio, leaf.max_ratio,
                        std::min(fine_steps(leaf.min_ratio, leaf.max_ratio), most_steps));
  }
  return leaves;
}

std::vector<leaf_shapes> sizing_leaves(const std::vector<leaf_shapes>& leaves, long double step) {
  std::vector<leaf_shapes> fine = leaves;
  for (leaf_shapes& each : fine) {
    if (!each.soft()) continue;
    each = soft_leaf(each.soft_area, each.min_ratio, each.max_ratio,
                     fine_steps(each.min_ratio, each.max_ratio, step));
  }
  return fine;
}

leaf_table::leaf_table(std::vector<leaf_shapes> leaves) : leaves_(std::move(leaves)) {
  exact_sums_ = std::any_of(leaves_.begin(), leaves_.end(), [](const leaf_shapes& each) {
    return each.name == EMPTY_MARK && !each.shapes.empty();
  });
  any_soft_ = std::any_of(leaves_.begin(), leaves_.end(),
                          [](const leaf_shapes& each) { return each.soft(); });
  for (const leaf_shapes& each : leaves_) {
    turned_from_.push_back(turned_.size());
    for (const leaf_sides& sides : each.sides) turned_.push_back(sides.turned ? 1 : 0);
  }
}

}  // namespace floorplan
