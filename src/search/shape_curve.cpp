#include "shape_curve.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "curve_walks.h"
#include "shape_limits.h"

namespace floorplan {

namespace {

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

}  // namespace

shape_curves::shape_curves(std::vector<leaf_shapes> leaves, cut_ways ways)
    : leaves_(std::move(leaves)),
      kept_leaf_(leaves_.size(), -1),
      most_points_(leaves_.any_soft() ? MOST_SOFT_CURVE_POINTS : 0),
      ways_(ways) {}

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
    const vertex& first = vertices_[first_operand(vertices_, position)];
    here.start = first.start;
    here.area = first.area + second.area;
  } else {
    here.start = static_cast<std::uint32_t>(position);
    here.area = leaves_.leaf(code).area;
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
  if (changes(length - 1) && !resolve(length - 1, 0)) return bound_.gave_up();
  last_valid_ = true;

  cost_ = root_cost(root_curve(), aim_, bounds_, chosen_);
  return true;
}

bool shape_curves::resolve(std::size_t position, double outside) {
  vertex& here = vertices_[position];
  const std::size_t start = here.start;
  const symbol code = topology_[position];
  if (!is_cut_operator(code)) {
    const curve& shapes = leaves_.leaf(code).shapes;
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
  const std::size_t first = first_operand(vertices_, position);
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
    shape_point* const merge_end = merge_both_ways(room, side_end, stacked_end, merged, least);
    shape_point* const merged_end = thin(merged, merge_end, least);
    if (static_cast<std::size_t>(merged_end - merged) > MOST_SHAPES_EITHER_WAY) {
      overgrown_ = true;
      return least;
    }
    out.assign(merged, merged_end);
    return least;
  }
  double least = 0;
  if (cut == SIDE_BY_SIDE_CUT) {
    shape_point* const walked = combine_side_by_side(first, second, room, least);
    shape_point* const end = thin(room, walked, least);
    out.assign(room, end);
    return least;
  }
  // Stacked shapes come out in decreasing width: they are copied out turned round.
  shape_point* const walked = combine_stacked(first, second, room, least);
  shape_point* const end = thin(room, walked, least);
  out.assign(std::make_reverse_iterator(end), std::make_reverse_iterator(room));
  return least;
}

shape_point* shape_curves::thin_bounded(shape_point* begin, shape_point* end, double least) {
  const auto count = static_cast<std::size_t>(end - begin);
  shape_point* const kept = begin + thin_points(begin, count, most_points_, least, picks_);
  longest_curve_ = std::max(longest_curve_, static_cast<std::size_t>(kept - begin));
  return kept;
}

void shape_curves::set_bound(long double give_up_above) {
  bound_.set(give_up_above);
  overgrown_ = false;
}

void shape_curves::begin_incremental(long double give_up_above) {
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

bool shape_curves::gives_up(double least, double outside) {
  if (!bound_.passed_by(least, outside)) return false;
  // Once shapes are dropped, the least areas are those of the shapes kept: they bound what
  // can lie within the bound, but may lie above the true cost.
  give_up(prunes() ? bound_.above() : static_cast<long double>(least + outside));
  return true;
}

bool shape_curves::prune(const curve& operand, double outside, curve& into) {
  if (bound_.keep_within(operand, outside, aim_, into)) return true;
  // No floorplan within the bound holds any of them: the true cost lies above it.
  give_up(bound_.above());
  return false;
}

bool shape_curves::settle_pruned(const curve& root) {
  if (cost_ > bound_.above()) {
    // The true cost lies above the bound too, but the shapes dropped may make it less than
    // this one: the bound is what can be said.
    give_up(bound_.above());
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
  path_outside_.resize(length);
  for (std::size_t position = 0; position < length; ++position) {
    if (is_cut_operator(topology_[position])) index_operands(position);
  }
  indexed_ = true;
}

void shape_curves::index_path(std::size_t position) {
  path_.clear();
  for (; position + 1 < topology_.size(); position = parent_[position]) path_.push_back(position);
  // Down from the root: an operand has beside it what its cut has, and the other operand.
  double outside = 0;
  path_outside_[topology_.size() - 1] = 0;
  for (auto at = path_.rbegin(); at != path_.rend(); ++at) {
    const std::size_t cut = parent_[*at];
    const std::size_t other = *at == cut - 1 ? first_operand(vertices_, cut) : cut - 1;
    outside += vertices_[other].least;
    path_outside_[*at] = outside;
  }
}

const shape_curves::curve* shape_curves::climb(std::size_t& position, const curve* changed,
                                               double& least, std::size_t stop,
                                               double extra_outside, const curve* keep_apart) {
  while (parent_[position] != stop) {
    const std::size_t cut = parent_[position];
    const std::size_t second = cut - 1;
    const std::size_t first = first_operand(vertices_, cut);
    curve& out = spare_trial(changed, keep_apart);
    const curve* changed_operand = changed;
    const vertex& kept = vertices_[position == first ? second : first];
    const curve* kept_operand = kept.at;
    if (prunes()) {
      // Outside an operand lies what lies outside its cut, and the other operand.
      const double outside = path_outside_[cut] + extra_outside;
      if (!prune(*changed, outside + kept.least, pruned_changed_)) return nullptr;
      if (!prune(*kept.at, outside + least, pruned_kept_)) return nullptr;
      changed_operand = &pruned_changed_;
      kept_operand = &pruned_kept_;
    }
    least = position == first ? combine(topology_[cut], *changed_operand, *kept_operand, out)
                              : combine(topology_[cut], *kept_operand, *changed_operand, out);
    if (overgrown_) return nullptr;
    if (cut + 1 < topology_.size() && gives_up(least, path_outside_[cut] + extra_outside))
      return nullptr;
    changed = &out;
    position = cut;
  }
  return changed;
}

void shape_curves::evaluate_turn(std::size_t end, long double give_up_above) {
  assert(ways_ == cut_ways::as_written);
  begin_incremental(give_up_above);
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
  incremental_root_ = root;
  cost_ = root_cost(*root, aim_, bounds_, chosen_);
}

void shape_curves::evaluate_exchange(std::size_t first_end, std::size_t second_end,
                                     long double give_up_above) {
  begin_incremental(give_up_above);
  const std::size_t length = topology_.size();
  // The cut that holds both subtrees: its first operand holds the first, its second the second.
  std::size_t meet = parent_[first_end];
  while (meet < second_end) meet = parent_[meet];
  index_path(first_end);
  index_path(second_end);
  const std::size_t second_side = meet - 1;
  const std::size_t first_side = first_operand(vertices_, meet);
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
  if (overgrown_ || (meet + 1 < length && gives_up(least, path_outside_[meet]))) return;
  position = meet;
  const curve* root = climb(position, &out, least, length, 0, nullptr);
  if (root == nullptr) return;
  incremental_root_ = root;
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

}  // namespace floorplan
