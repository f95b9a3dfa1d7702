#include "refinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "draw_source.h"
#include "placed_nets.h"
#include "thorough.h"

namespace floorplan {

namespace {

// A fit with the margin the weighted cost allows for the rounding of the curves' sums.
constexpr long double FIT_MARGIN = 1e-9L;
// Draws of two subtrees of a window before the move is given up.
constexpr int WINDOW_ATTEMPTS = 16;
// One move in this many turns a subtree over; the rest exchange two.
constexpr std::size_t TURN_ONE_IN = 8;

// The subtrees of a topology by the position where each ends: where it starts, the cut above
// it (the topology's size for the root) and how many leaves it holds.
struct subtree_index {
  std::vector<std::size_t> start;
  std::vector<std::size_t> parent;
  std::vector<std::size_t> leaves;
  std::vector<std::size_t> leaf_positions;

  explicit subtree_index(const symbols& topology) { build(topology); }

  void build(const symbols& topology) {
    const std::size_t size = topology.size();
    start.resize(size);
    parent.assign(size, size);
    leaves.resize(size);
    leaf_positions.clear();
    std::vector<std::size_t> operands;
    for (std::size_t position = 0; position < size; ++position) {
      if (!is_cut_operator(topology[position])) {
        start[position] = position;
        leaves[position] = 1;
        leaf_positions.push_back(position);
      } else {
        const std::size_t right = operands.back();
        operands.pop_back();
        const std::size_t left = operands.back();
        operands.pop_back();
        start[position] = start[left];
        leaves[position] = leaves[left] + leaves[right];
        parent[left] = position;
        parent[right] = position;
      }
      operands.push_back(position);
    }
  }
};

// A draw from 0 to before `count`.
std::size_t draw_below(const draw_function& draw, std::size_t count) {
  return static_cast<std::size_t>(draw()) % count;
}

// The descent itself: the topology it stands on, its curves and measure, and its draws.
class descent {
 public:
  descent(const netlist& blocks, const std::vector<leaf_shapes>& leaves, symbols& topology,
          const refinement_plan& plan, std::uint32_t seed)
      : plan_(plan),
        topology_(topology),
        index_(topology),
        curves_(leaves),
        source_(seed),
        draw_(source_.draw()) {
    if (plan.outline) {
      // The curves' own cost then bounds the measure from below: the least area of any shape.
      curves_.bound_aspect({std::numeric_limits<long double>::min(), HUGE_VALL});
    } else {
      curves_.bound_aspect(plan.bounds);
    }
    if (plan.weight > 0 && !blocks.nets.empty()) nets_.emplace(blocks);
    spots_.resize(leaves.size());
    curves_.evaluate(topology_);
    curves_.keep();
    measure_ = measured_in_place();
    if (nets_) wirelength_ = nets_->wirelength(spots_);
  }

  refinement_outcome run() {
    refinement_outcome outcome{measure_, measure_, 0};
    if (index_.leaf_positions.size() < 3) return outcome;
    for (std::size_t move = 0; move < plan_.moves; ++move) {
      move_made made;
      if (draw_move(made) && keeps(made)) ++outcome.kept;
    }
    outcome.to = measure_;
    return outcome;
  }

 private:
  // The measure of the floorplan the curves evaluated in place, its leaves placed in spots_ as
  // it chose where wirelength is weighed.
  long double measured_in_place() {
    std::size_t chosen = curves_.chosen();
    const long double measure = plan_.outline
                                    ? outline_measure(curves_.root_curve(), *plan_.outline, chosen)
                                    : curves_.cost();
    if (nets_) {
      curves_.choose(chosen);
      curves_.place_leaves(spots_);
    }
    return measure;
  }

  // The window around a leaf drawn: the least subtree above it of plan_.window leaves or more.
  std::size_t draw_window() {
    std::size_t end = index_.leaf_positions[draw_below(draw_, index_.leaf_positions.size())];
    const std::size_t root = topology_.size() - 1;
    while (end != root && index_.leaves[end] < plan_.window) end = index_.parent[end];
    return end;
  }

  // Draws a move inside a window: two subtrees that neither holds the other and that are not
  // the two sides of one cut (whose exchange is a mirror image), or a cut to turn over.
  bool draw_move(move_made& made) {
    const std::size_t window = draw_window();
    const std::size_t first = index_.start[window];
    const std::size_t inside = window - first;  // the positions below the window's own cut
    if (inside < 2) return false;
    if (draw_below(draw_, TURN_ONE_IN) == 0) {
      const std::size_t end = first + draw_below(draw_, inside + 1);
      if (!is_cut_operator(topology_[end])) return false;
      made = {move_made::turn, static_cast<int>(end), -1};
      return true;
    }
    for (int attempt = 0; attempt < WINDOW_ATTEMPTS; ++attempt) {
      std::size_t one = first + draw_below(draw_, inside);
      std::size_t other = first + draw_below(draw_, inside);
      if (one > other) std::swap(one, other);
      if (one == other || index_.start[other] <= one) continue;
      if (index_.parent[one] == index_.parent[other]) continue;
      made = {move_made::exchange, static_cast<int>(one), static_cast<int>(other)};
      return true;
    }
    return false;
  }

  // Evaluates `made` beside the floorplan and moves to it when its measure is lower and its
  // wirelength, where weighed, not longer. Returns whether it moved.
  bool keeps(const move_made& made) {
    if (made.kind == move_made::exchange) {
      curves_.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                                static_cast<std::size_t>(made.second_end), measure_);
    } else {
      curves_.evaluate_turn(static_cast<std::size_t>(made.first_end), measure_);
    }
    if (curves_.gave_up()) return false;
    std::size_t chosen = 0;
    const long double beside =
        plan_.outline ? outline_measure(curves_.incremental_root_curve(), *plan_.outline, chosen)
                      : curves_.cost();
    // Only a lower measure: moves that leave it as it is cost an evaluation in place each and,
    // on large1000, won nothing.
    if (beside >= measure_) return false;
    write_move(topology_, made, moved_);
    curves_.evaluate(moved_);
    // In place, the measure is the one reckoned beside; the leaves are placed for the nets.
    const long double measure = measured_in_place();
    double wirelength = 0;
    if (nets_) {
      wirelength = nets_->wirelength(spots_);
      if (wirelength > wirelength_) return false;
    }
    curves_.keep();
    topology_.swap(moved_);
    index_.build(topology_);
    measure_ = measure;
    wirelength_ = wirelength;
    return true;
  }

  const refinement_plan& plan_;
  symbols& topology_;
  symbols moved_;  // the move being tried; its storage serves every move
  subtree_index index_;
  shape_curves curves_;
  std::optional<placed_nets> nets_;
  std::vector<shape_curves::leaf_spot> spots_;
  draw_source source_;
  draw_function draw_;
  long double measure_ = 0;
  double wirelength_ = 0;
};

}  // namespace

long double outline_measure(const std::vector<shape_point>& root, const fixed_outline& outline,
                            std::size_t& chosen) {
  const long double most_width = outline.width * (1 + FIT_MARGIN);
  const long double most_height = outline.height * (1 + FIT_MARGIN);
  long double best = HUGE_VALL;
  for (std::size_t point = 0; point < root.size(); ++point) {
    const auto width = static_cast<long double>(root[point].width);
    const auto height = static_cast<long double>(root[point].height);
    const bool fits = width <= most_width && height <= most_height;
    // A fit's own area, else that of the least box that holds both the shape and the outline,
    // which no fit's exceeds.
    const long double area =
        fits ? width * height : std::max(width, outline.width) * std::max(height, outline.height);
    if (area < best) {
      chosen = point;
      best = area;
    }
  }
  return best;
}

refinement_outcome refine_floorplan(const netlist& blocks, const std::vector<leaf_shapes>& leaves,
                                    symbols& topology, const refinement_plan& plan,
                                    std::uint32_t seed) {
  return descent(blocks, leaves, topology, plan, seed).run();
}

}  // namespace floorplan
