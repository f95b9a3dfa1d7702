#include "shape_curve.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "shape_limits.h"

namespace {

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

// Side by side ("V"): widths add, the height is the larger. Walking both curves from their
// narrowest (tallest) shapes, only moving past the taller of the two can lower the height. The
// walk takes a step past a shape of either curve each time, so it makes fewer shapes than the
// two hold together; they are made in `room`, which holds that many. Returns where they end,
// and sets `least` to the least area of those kept: a shape the walk drops or replaces is
// beaten by one it keeps, so it has no less area, and the least over every shape made is it.
shape_point* combine_side_by_side(const std::vector<shape_point>& first,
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
  shape_point* end = room;
  *end++ = step();
  least = room->width * room->height;
  while (a != a_end && b != b_end) {
    const shape_point point = step();
    least = std::min(least, point.width * point.height);
    add_side_by_side(end, point);
  }
  return end;
}

// One above the other ("H"): heights add, the width is the larger. The same walk from the
// widest (lowest) shapes, moving past the wider of the two; the result comes out in decreasing
// width, with `least` as side by side.
shape_point* combine_stacked(const std::vector<shape_point>& first,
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
  shape_point* end = room;
  *end++ = step();
  least = room->width * room->height;
  while (a != a_begin && b != b_begin) {
    const shape_point point = step();
    least = std::min(least, point.width * point.height);
    add_stacked(end, point);
  }
  return end;
}

// Whether, merging both ways in increasing width, the side-by-side shape `side` goes before the
// stacked shape `stacked`: of two alike, the side-by-side one is kept.
bool goes_first(const shape_point& side, const shape_point& stacked) {
  return side.width < stacked.width ||
         (side.width == stacked.width && side.height <= stacked.height);
}

// The shapes of both ways merged in increasing width into `merged`: the side-by-side ones from
// `side` in increasing width, up to `side_end`, where the stacked ones follow in decreasing
// width up to `stacked_end`, one of each at least. In increasing width a shape that is lower
// than every one before it is beaten by none. Lowers `least` to the least area kept, and
// returns where the shapes kept end.
shape_point* merge_both_ways(const shape_point* side, const shape_point* const side_end,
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

// A shape's sides and area in the long double of the cost and the placement.
long double width_of(const shape_point& shape) { return static_cast<long double>(shape.width); }
long double height_of(const shape_point& shape) { return static_cast<long double>(shape.height); }
long double area_of(const shape_point& shape) { return width_of(shape) * height_of(shape); }
rectangle region_of(long double x, long double y, const shape_point& shape) {
  return {x, y, width_of(shape), height_of(shape)};
}

// The cost of a floorplan aimed at an outline of `aim` whose root has `root` for its curve,
// and the shape it takes: the least area of the box that holds both a shape and the outline,
// of the shapes whose boxes are that least the one of least area.
long double aimed_root_cost(const std::vector<shape_point>& root, const fixed_outline& aim,
                            std::size_t& chosen) {
  long double least = HUGE_VALL;
  long double least_area = HUGE_VALL;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const long double box =
        std::max(width_of(root[k]), aim.width) * std::max(height_of(root[k]), aim.height);
    const long double area = area_of(root[k]);
    if (box < least || (box == least && area < least_area)) {
      least = box;
      least_area = area;
      chosen = k;
    }
  }
  return least;
}

// The cost of a floorplan whose root has `root` for its curve, and the shape it takes.
long double root_cost(const std::vector<shape_point>& root, const fixed_outline& aim,
                      const aspect_bounds& bounds, std::size_t& chosen) {
  if (aim.width > 0) return aimed_root_cost(root, aim, chosen);
  // The least area within the bounds; else the least penalised area.
  long double least = 0;
  bool within = false;
  for (std::size_t k = 0; k < root.size(); ++k) {
    const long double area = area_of(root[k]);
    // Once a shape within the bounds is chosen, one of no less area cannot take its place,
    // whatever its ratio.
    if (within && area >= least) continue;
    const long double ratio = width_of(root[k]) / height_of(root[k]);
    const bool bounded = bounds.within(ratio);
    const long double cost = bounded ? area : area * aspect_penalty(ratio, bounds);
    if (k == 0 || (bounded && !within) || (bounded == within && cost < least)) {
      least = cost;
      chosen = k;
      within = within || bounded;
    }
  }
  return least;
}

// The number of leading symbols that two topologies of the same length share, and of trailing
// ones: sixteen symbols at a time, compared as whole words, then one at a time. A search's
// topologies differ in a short stretch, so most of the time goes to the long runs alike.
constexpr std::size_t SHARED_RUN = 16;

std::size_t shared_prefix(const symbols& a, const symbols& b) {
  constexpr std::size_t bytes = SHARED_RUN * sizeof(symbol);
  std::size_t shared = 0;
  while (shared + SHARED_RUN <= a.size() && std::memcmp(&a[shared], &b[shared], bytes) == 0) {
    shared += SHARED_RUN;
  }
  while (shared < a.size() && a[shared] == b[shared]) ++shared;
  return shared;
}

std::size_t shared_suffix(const symbols& a, const symbols& b) {
  constexpr std::size_t bytes = SHARED_RUN * sizeof(symbol);
  std::size_t shared = 0;
  const std::size_t length = a.size();
  while (shared + SHARED_RUN <= length &&
         std::memcmp(&a[length - shared - SHARED_RUN], &b[length - shared - SHARED_RUN], bytes) ==
             0) {
    shared += SHARED_RUN;
  }
  while (shared < length && a[length - shared - 1] == b[length - shared - 1]) ++shared;
  return shared;
}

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

// The even picks of a thinning of `count` shapes to `most` (the least shapes apart), in
// increasing order, written to `picks`: spread by their place along the curve, which follows
// where its shapes crowd, the ends among them; the first half rounded to the nearest place, the
// second half as its mirror, so that the picks of a curve's mirror image are the mirror image of
// its picks.
void even_picks(std::size_t count, std::size_t most, std::vector<std::size_t>& picks) {
  const std::size_t intervals = most - 3;
  picks.clear();
  for (std::size_t k = 0; 2 * k <= intervals; ++k) {
    const std::size_t pick = (2 * k * (count - 1) + intervals) / (2 * intervals);
    picks.push_back(pick);
    picks.push_back(count - 1 - pick);
  }
  std::sort(picks.begin(), picks.end());
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
}

// Curves of the search are thinned to few shapes, many times a move: their even picks, the same
// for every curve of a count, are kept by count (up to a bound of this many shapes).
constexpr std::size_t MOST_TABLED_PICKS = 128;

// The even picks of `count` shapes thinned to `most`: for a `most` of at most MOST_TABLED_PICKS,
// from this thread's table, made once for each count; else made in `scratch`.
const std::vector<std::size_t>& tabled_picks(std::size_t count, std::size_t most,
                                             std::vector<std::size_t>& scratch) {
  if (most > MOST_TABLED_PICKS) {
    even_picks(count, most, scratch);
    return scratch;
  }
  thread_local std::size_t tabled_most = 0;
  thread_local std::vector<std::vector<std::size_t>> table;
  if (tabled_most != most) {
    table.clear();
    tabled_most = most;
  }
  if (table.size() <= count) table.resize(count + 1);
  std::vector<std::size_t>& picks = table[count];
  if (picks.empty()) even_picks(count, most, picks);
  return picks;
}

// Thins the `count` shapes from `points` on to at most `most` (see shape_curves::set_most_points),
// in place, `scratch` for its picks. Returns how many it keeps. The points kept are the same for
// a curve and for its mirror image (the same shapes turned, in the reverse order), so thinning
// before or after the reversal of a stacked cut's walk is the same.
std::size_t thin_points(shape_point* points, std::size_t count, std::size_t most,
                        std::vector<std::size_t>& scratch) {
  if (count <= most) return count;
  // The least area, first and last where shapes tie: a product of sides is the same either
  // way round.
  std::size_t first_least = 0;
  std::size_t last_least = 0;
  double least = points[0].width * points[0].height;
  for (std::size_t k = 1; k < count; ++k) {
    const double area = points[k].width * points[k].height;
    if (area < least) {
      least = area;
      first_least = last_least = k;
    } else if (area == least) {
      last_least = k;
    }
  }
  // The even picks and the least shapes, in increasing order, each once: each pick lies at or
  // after where it goes.
  const std::array<std::size_t, 2> leasts{first_least, last_least};
  std::size_t next_least = 0;
  std::size_t kept = 0;
  std::size_t last_kept = count;
  const auto keep = [&](std::size_t pick) {
    if (pick == last_kept) return;
    points[kept++] = points[pick];
    last_kept = pick;
  };
  for (const std::size_t pick : tabled_picks(count, most, scratch)) {
    while (next_least < leasts.size() && leasts[next_least] <= pick) keep(leasts[next_least++]);
    keep(pick);
  }
  while (next_least < leasts.size()) keep(leasts[next_least++]);
  return kept;
}

}  // namespace

namespace {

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

long double aspect_penalty(long double aspect_ratio, const aspect_bounds& bounds) {
  long double beyond = 1;
  if (aspect_ratio > bounds.high) beyond = aspect_ratio / bounds.high;
  if (aspect_ratio < bounds.low) beyond = bounds.low / aspect_ratio;
  return beyond * beyond;
}

shape_curves::shape_curves(std::vector<leaf_shapes> leaves, cut_ways ways)
    : leaves_(std::move(leaves)), kept_leaf_(leaves_.size(), -1), ways_(ways) {
  exact_sums_ = std::any_of(leaves_.begin(), leaves_.end(), [](const leaf_shapes& each) {
    return each.name == EMPTY_MARK && !each.shapes.empty();
  });
  const bool any_soft = std::any_of(leaves_.begin(), leaves_.end(),
                                    [](const leaf_shapes& each) { return each.soft(); });
  most_points_ = any_soft ? MOST_SOFT_CURVE_POINTS : 0;
  for (const leaf_shapes& each : leaves_) {
    turned_from_.push_back(turned_.size());
    for (const leaf_sides& sides : each.sides) turned_.push_back(sides.turned ? 1 : 0);
  }
}

void shape_curves::restore() {
  store_.give_back_taken();
  if (whole_) {
    topology_.swap(saved_symbols_);
    vertices_.swap(saved_stretch_);
  } else {
    std::copy(saved_symbols_.begin(), saved_symbols_.end(),
              topology_.begin() + static_cast<std::ptrdiff_t>(changed_from_));
    std::copy(saved_stretch_.begin(), saved_stretch_.end(),
              vertices_.begin() + static_cast<std::ptrdiff_t>(changed_from_));
    for (const auto& [position, kept] : saved_ancestors_) vertices_[position] = kept;
  }
  last_kept_ = true;
}

inline void shape_curves::find_start(std::size_t position) {
  vertex& here = vertices_[position];
  const symbol code = topology_[position];
  if (is_cut_operator(code)) {
    const vertex& second = vertices_[position - 1];
    const vertex& first = vertices_[first_operand(position)];
    here.start = first.start;
    here.area = first.area + second.area;
  } else {
    here.start = static_cast<std::uint32_t>(position);
    here.area = leaf(code).area;
  }
}

bool shape_curves::evaluate(const symbols& topology, long double give_up_above) {
  if (!last_kept_) restore();
  last_kept_ = false;
  last_valid_ = false;

  // Outside the changed stretch the topology has the kept one's symbols in the same places,
  // and the evaluation is written over the kept one's stretch and its ancestors, what stood
  // there saved. A topology of another length is evaluated whole, the kept one saved whole.
  const std::size_t length = topology.size();
  whole_ = !kept_valid_ || topology_.size() != length;
  changed_from_ = 0;
  changed_to_ = length;
  saved_ancestors_.clear();
  if (whole_) {
    topology_.swap(saved_symbols_);
    vertices_.swap(saved_stretch_);
    topology_ = topology;
    vertices_.resize(length);
  } else {
    changed_from_ = shared_prefix(topology, topology_);
    if (changed_from_ < length) changed_to_ = length - shared_suffix(topology, topology_);
    const auto from = static_cast<std::ptrdiff_t>(changed_from_);
    const auto to = static_cast<std::ptrdiff_t>(changed_to_);
    saved_symbols_.assign(topology_.begin() + from, topology_.begin() + to);
    saved_stretch_.assign(vertices_.begin() + from, vertices_.begin() + to);
    std::copy(topology.begin() + from, topology.begin() + to, topology_.begin() + from);
  }
  // Where each subtree starts, and the area of its modules. Before the stretch both are as they
  // were; after it, too, but for the subtrees that reach into it, whose starts lie in it or
  // before it in both topologies alike: the stretch's ancestors. Down from the root, a subtree
  // that starts after the stretch holds none of them, and is passed over whole; the ancestors
  // are then found anew from the stretch up.
  for (std::size_t position = changed_from_; position < changed_to_; ++position) {
    find_start(position);
  }
  for (std::size_t position = length; position > changed_to_;) {
    --position;
    const std::size_t start = vertices_[position].start;
    if (start >= changed_to_) {
      position = start;
    } else {
      saved_ancestors_.emplace_back(position, vertices_[position]);
    }
  }
  std::reverse(saved_ancestors_.begin(), saved_ancestors_.end());
  for (const auto& ancestor : saved_ancestors_) find_start(ancestor.first);
  set_bound(give_up_above);
  if (changes(length - 1) && !resolve(length - 1, 0)) return gave_up_;
  last_valid_ = true;

  cost_ = root_cost(root_curve(), aim_, bounds_, chosen_);
  return true;
}

bool shape_curves::resolve(std::size_t position, double outside) {
  vertex& here = vertices_[position];
  const std::size_t start = here.start;
  const symbol code = topology_[position];
  if (!is_cut_operator(code)) {
    const curve& shapes = leaf(code).shapes;
    if (shapes.empty()) return false;
    here.at = &shapes;
    here.cell = -1;
    here.least = here.area;
    return true;
  }
  // A subtree within the stretch may stand elsewhere in the kept topology, where it has the
  // leaf this subtree starts with: its vertices' curves, which the placement reads too, are
  // copied from there. Only the stretch's saved positions can hold it, as the others hold the
  // same names as before. The stretch's ancestors are combined anew.
  const auto start_code = static_cast<std::size_t>(topology_[start]);
  const int first_leaf = start_code < kept_leaf_.size() ? kept_leaf_[start_code] : -1;
  const std::size_t size = position - start + 1;
  if (position < changed_to_ && first_leaf >= 0 &&
      static_cast<std::size_t>(first_leaf) >= changed_from_) {
    const std::size_t from = static_cast<std::size_t>(first_leaf) - changed_from_;
    const std::size_t end = from + size - 1;
    if (end < saved_symbols_.size() &&
        saved_stretch_[end].start == static_cast<std::size_t>(first_leaf) &&
        std::memcmp(&saved_symbols_[from], &topology_[start], size * sizeof(symbol)) == 0) {
      // Where it stands as it stood, its vertices hold the kept ones' curves already, unless
      // the evaluation is made whole over other vertices.
      if (!whole_ && start == static_cast<std::size_t>(first_leaf)) return true;
      for (std::size_t k = 0; k < size; ++k) {
        vertex& copy = vertices_[start + k];
        const vertex& kept = saved_stretch_[from + k];
        copy.at = kept.at;
        copy.cell = kept.cell;
        copy.least = kept.least;
      }
      return true;
    }
  }
  const std::size_t second = position - 1;
  const std::size_t first = first_operand(position);
  // What lies outside an operand holds at least the least shape of each subtree beside it
  // that has its curve, and the modules of one that does not have it yet.
  const auto held = [this](std::size_t operand) {
    return changes(operand) ? vertices_[operand].area : vertices_[operand].least;
  };
  if (changes(first) && !resolve(first, outside + held(second))) return false;
  if (changes(second) && !resolve(second, outside + vertices_[first].least)) return false;
  const int cell = store_.take();
  curve& out = store_.at(cell);
  here.least = combine(code, *vertices_[first].at, *vertices_[second].at, out);
  here.at = &out;
  here.cell = cell;
  if (overgrown_) return false;  // refused
  // The floorplan holds this subtree's least shape and, apart from it, what lies outside.
  return position + 1 == topology_.size() || !gives_up(here.least, outside);
}

double shape_curves::combine(symbol cut, const curve& first, const curve& second, curve& out) {
  const std::size_t most = first.size() + second.size();
  shapes_combined_ += most;
  if (room_.size() < 4 * most) room_.resize(4 * most);
  shape_point* const room = room_.data();
  if (ways_ == cut_ways::either) {
    // Both ways: the side-by-side shapes at the front of the room, the stacked ones after
    // them, and the merge of both after those.
    double least = HUGE_VAL;  // the walks' own least areas are not those of the merge
    shape_point* const side_end = combine_side_by_side(first, second, room, least);
    shape_point* const stacked_end = combine_stacked(first, second, side_end, least);
    shape_point* const merged = room + 2 * most;
    least = HUGE_VAL;
    shape_point* const merged_end =
        thin(merged, merge_both_ways(room, side_end, stacked_end, merged, least));
    if (static_cast<std::size_t>(merged_end - merged) > MOST_SHAPES_EITHER_WAY) {
      overgrown_ = true;
      return least;
    }
    out.assign(merged, merged_end);
    return least;
  }
  double least = 0;
  if (cut == SIDE_BY_SIDE_CUT) {
    shape_point* const end = thin(room, combine_side_by_side(first, second, room, least));
    out.assign(room, end);
    return least;
  }
  // Stacked shapes come out in decreasing width: they are copied out turned round.
  shape_point* const end = thin(room, combine_stacked(first, second, room, least));
  out.assign(std::make_reverse_iterator(end), std::make_reverse_iterator(room));
  return least;
}

shape_point* shape_curves::thin_bounded(shape_point* begin, shape_point* end) {
  const auto count = static_cast<std::size_t>(end - begin);
  shape_point* const kept = begin + thin_points(begin, count, most_points_, picks_);
  longest_curve_ = std::max(longest_curve_, static_cast<std::size_t>(kept - begin));
  return kept;
}

void shape_curves::set_bound(long double give_up_above) {
  // Giving up is sure only with room for the rounding of the sums that the bound takes.
  give_up_above_ = give_up_above * (1 + 1e-9L);
  bounded_ = give_up_above_ != HUGE_VALL;
  gave_up_ = false;
  overgrown_ = false;
}

void shape_curves::begin_beside(long double give_up_above) {
  if (!last_kept_) restore();
  if (!indexed_) index_kept();
  last_valid_ = false;
  set_bound(give_up_above);
}

shape_curves::curve& shape_curves::spare_trial(const curve* taken, const curve* also_taken) {
  curve* spare = trial_.data();
  while (spare == taken || spare == also_taken) ++spare;
  return *spare;
}

bool shape_curves::gives_up(double least, double beside) {
  if (!bounded_) return false;
  const auto bound = static_cast<long double>(least + beside);
  if (bound <= give_up_above_) return false;
  gave_up_ = true;
  // Once shapes are dropped, the least areas are those of the shapes kept: they bound what
  // can lie within the bound, but may lie above the true cost.
  cost_ = prunes() ? give_up_above_ : bound;
  return true;
}

bool shape_curves::prune(const curve& operand, double outside, curve& into) {
  // Whatever floorplan holds a shape takes its area and at least the least area of what lies
  // outside it. And its cost, within the aspect bounds or penalised beyond them, is at least
  // the area of the smallest rectangle within them that holds the shape: its longer side, by
  // the shorter side or half the longer one, whichever is more.
  // Aimed at an outline, its cost is at least the area of the box that holds both the shape
  // and the outline.
  const auto give_up_above = static_cast<double>(give_up_above_);
  const bool aimed = aim_.width > 0;
  const auto aim_width = static_cast<double>(aim_.width);
  const auto aim_height = static_cast<double>(aim_.height);
  into.clear();
  for (const shape_point& point : operand) {
    if (point.width * point.height + outside > give_up_above) continue;
    if (aimed) {
      if (std::max(point.width, aim_width) * std::max(point.height, aim_height) <= give_up_above) {
        into.push_back(point);
      }
      continue;
    }
    const double longer = std::max(point.width, point.height);
    const double shorter = std::min(point.width, point.height);
    if (longer * std::max(shorter, longer / 2) <= give_up_above) into.push_back(point);
  }
  if (!into.empty()) return true;
  // No floorplan within the bound holds any of them: the true cost lies above it.
  gave_up_ = true;
  cost_ = give_up_above_;
  return false;
}

bool shape_curves::settle_pruned(const curve& root) {
  if (cost_ > give_up_above_) {
    // The true cost lies above the bound too, but the shapes dropped may make it less than
    // this one: the bound is what can be said.
    gave_up_ = true;
    cost_ = give_up_above_;
    return true;
  }
  // Within the bound, the shapes that lead to the cost were all kept. But a shape within the
  // aspect bounds goes before every one beyond them, however large it is: when the cost is
  // one beyond them, such a shape may have been dropped. Aimed at an outline, every shape
  // dropped costs more than the bound.
  if (aim_.width > 0) return true;
  const shape_point& shape = root[chosen_];
  return bounds_.within(width_of(shape) / height_of(shape));
}

void shape_curves::index_kept() {
  const std::size_t length = topology_.size();
  parent_.assign(length, length);
  beside_.resize(length);
  for (std::size_t position = 0; position < length; ++position) {
    if (is_cut_operator(topology_[position])) index_operands(position);
  }
  indexed_ = true;
}

void shape_curves::index_path(std::size_t position) {
  path_.clear();
  for (; position + 1 < topology_.size(); position = parent_[position]) path_.push_back(position);
  // Down from the root: an operand has beside it what its cut has, and the other operand.
  double beside = 0;
  beside_[topology_.size() - 1] = 0;
  for (auto at = path_.rbegin(); at != path_.rend(); ++at) {
    const std::size_t cut = parent_[*at];
    const std::size_t other = *at == cut - 1 ? first_operand(cut) : cut - 1;
    beside += vertices_[other].least;
    beside_[*at] = beside;
  }
}

const shape_curves::curve* shape_curves::climb(std::size_t& position, const curve* changed,
                                               double& least, std::size_t stop, double beside,
                                               const curve* keep_apart) {
  while (parent_[position] != stop) {
    const std::size_t cut = parent_[position];
    const std::size_t second = cut - 1;
    const std::size_t first = first_operand(cut);
    curve& out = spare_trial(changed, keep_apart);
    const curve* changed_operand = changed;
    const vertex& kept = vertices_[position == first ? second : first];
    const curve* kept_operand = kept.at;
    if (prunes()) {
      // Beside the cut lies what lies beside it, and each operand lies beside the other.
      const double outside = beside_[cut] + beside;
      if (!prune(*changed, outside + kept.least, pruned_changed_)) return nullptr;
      if (!prune(*kept.at, outside + least, pruned_kept_)) return nullptr;
      changed_operand = &pruned_changed_;
      kept_operand = &pruned_kept_;
    }
    least = position == first ? combine(topology_[cut], *changed_operand, *kept_operand, out)
                              : combine(topology_[cut], *kept_operand, *changed_operand, out);
    if (overgrown_) return nullptr;
    if (cut + 1 < topology_.size() && gives_up(least, beside_[cut] + beside)) return nullptr;
    changed = &out;
    position = cut;
  }
  return changed;
}

void shape_curves::evaluate_turn(std::size_t end, long double give_up_above) {
  assert(ways_ == cut_ways::as_written);
  begin_beside(give_up_above);
  // Each cut of the subtree sets its operands the other way: each shape of its curve, with its
  // width and height trading places, the shapes in the reverse order. Only the cost reads it,
  // not the points it comes from.
  index_path(end);
  const vertex& turned = vertices_[end];
  curve& out = trial_[0];
  out.assign(turned.at->rbegin(), turned.at->rend());
  for (shape_point& point : out) std::swap(point.width, point.height);
  std::size_t position = end;
  double least = turned.least;
  const curve* root = climb(position, &out, least, topology_.size(), 0, nullptr);
  if (root == nullptr) return;
  beside_root_ = root;
  cost_ = root_cost(*root, aim_, bounds_, chosen_);
}

void shape_curves::evaluate_exchange(std::size_t first_end, std::size_t second_end,
                                     long double give_up_above) {
  begin_beside(give_up_above);
  const std::size_t length = topology_.size();
  // The cut that holds both subtrees: its first operand holds the first, its second the second.
  std::size_t meet = parent_[first_end];
  while (meet < second_end) meet = parent_[meet];
  index_path(first_end);
  index_path(second_end);
  const std::size_t second_side = meet - 1;
  const std::size_t first_side = first_operand(meet);
  const vertex& first = vertices_[first_end];
  const vertex& second = vertices_[second_end];
  // Up the first side, the second subtree in the first one's place. The other side, where the
  // first subtree goes, has no curve yet: beside, its modules' area stands for its least shape.
  std::size_t position = first_end;
  double least = second.least;
  const double other_side = vertices_[second_side].area - second.area + first.area;
  const curve* first_curve =
      climb(position, second.at, least, meet, other_side - vertices_[second_side].least, nullptr);
  if (first_curve == nullptr) return;
  // Up the second side, the first subtree in the second one's place, beside the new first side.
  const double first_least = least;
  position = second_end;
  least = first.least;
  const curve* second_curve = climb(position, first.at, least, meet,
                                    first_least - vertices_[first_side].least, first_curve);
  if (second_curve == nullptr) return;
  // The cut where they meet, and up to the root.
  curve& out = spare_trial(first_curve, second_curve);
  least = combine(topology_[meet], *first_curve, *second_curve, out);
  if (overgrown_ || (meet + 1 < length && gives_up(least, beside_[meet]))) return;
  position = meet;
  const curve* root = climb(position, &out, least, length, 0, nullptr);
  if (root == nullptr) return;
  beside_root_ = root;
  cost_ = root_cost(*root, aim_, bounds_, chosen_);
  if (prunes() && !settle_pruned(*root)) {
    pruning_ = false;
    evaluate_exchange(first_end, second_end, give_up_above);
    pruning_ = true;
  }
}

void shape_curves::keep() {
  if (!last_valid_ || last_kept_) return;
  for (const symbol code : saved_symbols_) {
    if (!is_cut_operator(code)) kept_leaf_[static_cast<std::size_t>(code)] = -1;
  }
  // The kept evaluation's cells that the new one wrote over and did not take over go back:
  // the new one's cells bear this keep's mark.
  if (++mark_ == 0) {
    std::fill(marks_.begin(), marks_.end(), 0);
    mark_ = 1;
  }
  marks_.resize(store_.size());
  // Only the cuts of the stretch and its ancestors have other operands than before: the other
  // positions' parents stand, unless the kept topology is another one whole.
  indexed_ = indexed_ && !whole_;
  for (std::size_t position = changed_from_; position < changed_to_; ++position) {
    const symbol code = topology_[position];
    if (!is_cut_operator(code)) {
      kept_leaf_[static_cast<std::size_t>(code)] = static_cast<int>(position);
      continue;
    }
    if (const int cell = vertices_[position].cell; cell >= 0) {
      marks_[static_cast<std::size_t>(cell)] = mark_;
    }
    if (indexed_) index_operands(position);
  }
  if (indexed_) {
    for (const auto& ancestor : saved_ancestors_) index_operands(ancestor.first);
  }
  const auto let_go = [this](const vertex& kept) {
    if (kept.cell >= 0 && marks_[static_cast<std::size_t>(kept.cell)] != mark_) {
      store_.release(kept.cell);
    }
  };
  for (const vertex& kept : saved_stretch_) let_go(kept);
  for (const auto& ancestor : saved_ancestors_) let_go(ancestor.second);
  store_.keep_taken();
  kept_valid_ = true;
  last_kept_ = true;
}

placement shape_curves::place() const {
  placement result;
  const shape_point& shape = root_curve()[chosen_];
  result.outline = region_of(0, 0, shape);
  const rectangle extent = place(topology_.size() - 1, chosen_, 0, 0, result);
  if (exact_sums_) result.outline = extent;
  return result;
}

rectangle shape_curves::place(std::size_t position, std::size_t point, long double x, long double y,
                              placement& result) const {
  const shape_point& shape = (*vertices_[position].at)[point];
  const symbol code = topology_[position];
  if (!is_cut_operator(code)) {
    // The leaf's sides as given, which the curve holds as closely as a double can.
    const leaf_shapes& placed = leaf(code);
    const leaf_sides& sides = placed.sides[static_cast<std::size_t>(shape.first)];
    result.modules.push_back(
        {placed.name, {x, y, sides.width, sides.height}, shape.first, sides.turned, code});
    return exact_sums_ ? rectangle{x, y, sides.width, sides.height} : region_of(x, y, shape);
  }
  const std::size_t second = position - 1;
  const std::size_t first = first_operand(position);
  const std::size_t index = result.cuts.size();
  result.cuts.push_back({shape.cut, 0, region_of(x, y, shape), {}, {}});
  const rectangle first_region = place(first, static_cast<std::size_t>(shape.first), x, y, result);
  const corner at = second_operand_corner(shape.cut, first_region);
  const rectangle second_region =
      place(second, static_cast<std::size_t>(shape.second), at.x, at.y, result);
  placed_cut& cut = result.cuts[index];
  cut.first = first_region;
  cut.second = second_region;
  if (exact_sums_) {
    cut.region.width =
        std::max(first_region.x + first_region.width, second_region.x + second_region.width) - x;
    cut.region.height =
        std::max(first_region.y + first_region.height, second_region.y + second_region.height) - y;
  }
  result.dead_area += dead_area(cut);
  return cut.region;
}

shape_curves::leaves_box shape_curves::place_leaves(std::vector<leaf_spot>& spots) {
  const std::size_t length = topology_.size();
  spots.resize(leaves_.size());
  spot_point_.resize(length);
  spot_corner_.resize(length);
  spot_point_[length - 1] = chosen_;
  spot_corner_[length - 1] = {0, 0};
  // From the root down: a cut's operands lie after it, read backwards, and each takes the
  // point of its curve that the cut's point combines.
  for (std::size_t position = length; position-- > 0;) {
    const shape_point& shape = (*vertices_[position].at)[spot_point_[position]];
    const auto [x, y] = spot_corner_[position];
    const symbol code = topology_[position];
    if (!is_cut_operator(code)) {
      const auto number = static_cast<std::size_t>(code);
      const bool turned =
          turned_[turned_from_[number] + static_cast<std::size_t>(shape.first)] != 0;
      spots[number] = {{x, y}, {shape.width, shape.height}, turned};
      continue;
    }
    const std::size_t first = first_operand(position);
    spot_point_[first] = static_cast<std::size_t>(shape.first);
    spot_point_[position - 1] = static_cast<std::size_t>(shape.second);
    spot_corner_[first] = {x, y};
    const shape_point& first_shape = (*vertices_[first].at)[static_cast<std::size_t>(shape.first)];
    // The second operand lies beside the first or above it: its corner moves by the first's
    // width or height, each times 1 or 0, which is exact either way.
    const double beside = shape.cut == cut_character(SIDE_BY_SIDE_CUT) ? 1 : 0;
    spot_corner_[position - 1] = {x + first_shape.width * beside,
                                  y + first_shape.height * (1 - beside)};
  }
  const shape_point& root = root_curve()[chosen_];
  return {root.width, root.height};
}

symbols shape_curves::chosen_symbols() const {
  symbols topology = topology_;
  choose_cuts(topology_.size() - 1, chosen_, topology);
  return topology;
}

void shape_curves::choose_cuts(std::size_t position, std::size_t point, symbols& topology) const {
  const shape_point& shape = (*vertices_[position].at)[point];
  if (shape.cut == 0) return;  // a leaf
  topology[position] = cut_symbol(shape.cut);
  choose_cuts(first_operand(position), static_cast<std::size_t>(shape.first), topology);
  choose_cuts(position - 1, static_cast<std::size_t>(shape.second), topology);
}
