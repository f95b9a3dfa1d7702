#include "bstar_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <utility>

#include "compaction.h"
#include "placed_nets.h"
#include "placement.h"
#include "run_observer.h"
#include "shape_limits.h"

namespace floorplan {

namespace {

// How many nets the wirelength sums between two looks at whether the cost has passed its limit.
constexpr std::size_t BSTAR_NETS_PER_CHECK = 32;

// A node drawn from `count`, or from `count` less `other`.
int drawn_node(const draw_function& draw, int count) { return draw() % count; }
int drawn_other_node(const draw_function& draw, int count, int other) {
  const int drawn = draw() % (count - 1);
  return drawn >= other ? drawn + 1 : drawn;
}

void write_subtree(const netlist& blocks, const bstar_tree& tree, int node, std::string& text) {
  if (node == NO_NODE) {
    text += '-';
    return;
  }
  const bstar_node& each = tree[node];
  text += blocks[each.block].name;
  if (each.left == NO_NODE && each.right == NO_NODE) return;
  text += '[';
  write_subtree(blocks, tree, each.left, text);
  text += ' ';
  write_subtree(blocks, tree, each.right, text);
  text += ']';
}

class bstar_search {
 public:
  bstar_search(const netlist& blocks, const std::vector<leaf_shapes>& leaves,
               const draw_function& draw, floorplan_cost* cost, const bstar_start& start,
               const aspect_bounds& bounds)
      : blocks_(blocks),
        leaves_(leaves),
        draw_(draw),
        area_alone_(bounds),
        cost_(cost != nullptr ? cost : &area_alone_),
        nets_(blocks),
        spots_(blocks.size()),
        current_(start.tree != nullptr ? *start.tree : bstar_tree(leaves)),
        seeded_(start.tree != nullptr),
        normalised_(seeded_ && start.normalised),
        fallback_(start.fallback),
        candidate_(current_),
        best_(current_) {}

  void run(std::ostream& out, run_observer* observer) {
    current_cost_ = evaluate(current_);
    best_cost_ = current_cost_;
    best_area_ = area_;
    const std::string written = tree_text(blocks_, current_);
    write_initial_report(out, written, area_);
    if (observer != nullptr) {
      const placement initial = placement_of(current_, packed_, leaves_);
      observer->started({nullptr, &initial, written, area_});
    }
    int step = 0;
    // The cost is the caller's as it was normalised: the stages start from its tree at once.
    long double temperature = normalised_ ? BSTAR_SEEDED_SHARE * current_cost_ : walk();
    for (int stage = 0; stage < BSTAR_MAX_STAGES; ++stage) {
      const int accepted = run_stage(temperature, step, observer);
      // From a caller's tree under its cost, a stage or two at the start's temperature are
      // frozen already, yet the stages after them still find floorplans of less cost.
      const bool least_stages = normalised_ && stage + 1 < BSTAR_SEEDED_LEAST_STAGES;
      if (accepted < BSTAR_FROZEN_ACCEPTANCE * moves_per_stage() && !least_stages) break;
      temperature *= BSTAR_COOLING;
    }
    finish(out, observer);
  }

 private:
  [[nodiscard]] int moves_per_stage() const {
    return std::min(BSTAR_MOVES_PER_BLOCK * current_.size(), BSTAR_MOST_MOVES_PER_STAGE);
  }

  // Packs `tree` and returns its cost; area_, aspect_ and measured_ are of it. Under a `limit`
  // the wirelength is summed only until the cost is sure to pass it: what is returned is then
  // a cost past the limit, no higher than the whole.
  long double evaluate(const bstar_tree& tree, const cost_limit* limit = nullptr) {
    packed_.pack(tree, leaves_);
    const auto width = static_cast<long double>(packed_.width());
    const auto height = static_cast<long double>(packed_.height());
    area_ = width * height;
    aspect_ = width / height;
    measured_ = floorplan_measures{};
    measured_.area = area_;
    measured_.width = width;
    measured_.height = height;
    if (const std::optional<fixed_outline> outline = cost_->outline()) {
      measured_.fits = width <= outline->width && height <= outline->height;
    }
    if (!cost_->weighs_wirelength()) return cost_->cost(measured_);
    measured_.wirelength_reckoned = true;
    // Each net only adds to the cost, so a sum so far gives a floor of it. A cost without a
    // limit is not asked for floors: before the normalisation, it keeps every cost it gives.
    const bool bounded = limit != nullptr;
    if (bounded) {
      const long double floor = cost_->cost(measured_);
      if (limit->passed_by(floor)) return floor;
    }
    place_spots(tree);
    double sum = 0;
    for (std::size_t first = 0; first < nets_.nets(); first += BSTAR_NETS_PER_CHECK) {
      const std::size_t end = std::min(first + BSTAR_NETS_PER_CHECK, nets_.nets());
      sum = nets_.add_wirelength(spots_, first, end, sum);
      measured_.wirelength = static_cast<long double>(sum);
      if (bounded && end < nets_.nets() && limit->passed_by(cost_->cost(measured_))) break;
    }
    return cost_->cost(measured_);
  }

  // Where the packing put every block, for the nets.
  void place_spots(const bstar_tree& tree) {
    for (int node = 0; node < tree.size(); ++node) {
      const packed_block& at = packed_.at()[static_cast<std::size_t>(node)];
      shape_curves::leaf_spot& spot = spots_[tree[node].block];
      spot.corner = {at.x, at.y};
      spot.sides = {at.width, at.height};
      spot.turned = sides_of(tree, node, leaves_).turned;
    }
  }

  // The random walk from the starting tree, every move taken: sets the cost's normalisation
  // and returns the start temperature.
  long double walk() {
    std::vector<long double> walked{current_cost_};
    const int moves = BSTAR_WALK_PER_BLOCK * current_.size();
    candidate_ = current_;
    for (int k = 0; k < moves; ++k) {
      bstar_move(candidate_, leaves_, draw_);
      walked.push_back(evaluate(candidate_));
    }
    cost_->normalise(walked);
    const std::optional<long double> rise = mean_rise(walked);
    // The stages start where the walk ended, or from the caller's tree, its cost reckoned again:
    // a cost normalised since is not comparable with the costs before.
    if (!seeded_) std::swap(current_, candidate_);
    current_cost_ = evaluate(current_);
    best_cost_ = current_cost_;
    best_area_ = area_;
    best_ = current_;
    if (seeded_) return BSTAR_SEEDED_SHARE * current_cost_;
    if (!rise) return 0;
    const long double hottest = -*rise / std::log(BSTAR_START_ACCEPTANCE);
    // A random walk's rises are those of floorplans far from any good one: from the least of
    // its costs, a share of it is as hot as the stages need to start.
    const long double least = *std::min_element(walked.begin(), walked.end());
    return std::min(hottest, BSTAR_START_SHARE * least);
  }

  void keep_if_best() {
    if (!(current_cost_ < best_cost_)) return;
    best_cost_ = current_cost_;
    best_area_ = area_;
    best_ = current_;
  }

  // One stage of moves at `temperature`; returns how many it accepted that changed the cost.
  int run_stage(long double temperature, int& step, run_observer* observer) {
    int accepted = 0;
    const int moves = moves_per_stage();
    // An observer that reads the candidates' costs is told them whole.
    const bool bounded = observer == nullptr || !observer->reads_candidates();
    for (int k = 0; k < moves; ++k) {
      candidate_ = current_;
      bstar_move(candidate_, leaves_, draw_);
      long double cost = 0;
      const bool taken = try_candidate(temperature, bounded, cost);
      if (taken) {
        accepted += cost != current_cost_ ? 1 : 0;
        std::swap(current_, candidate_);
        current_cost_ = cost;
        keep_if_best();
      }
      tell(temperature, cost, taken, step, observer);
    }
    return accepted;
  }

  // Measures the candidate (its cost into `cost`) and tells whether it is taken: a fall always,
  // a rise with probability exp(-rise / temperature). Where the wirelength is weighed, the draw
  // comes first, as a rise of less than -temperature log(draw): a candidate sure to rise
  // further need then not be measured whole (`bounded`). The area alone, cheap to measure,
  // draws only for a rise.
  bool try_candidate(long double temperature, bool bounded, long double& cost) {
    if (cost_ == nullptr || !cost_->weighs_wirelength()) {
      cost = evaluate(candidate_);
      const long double rise = cost - current_cost_;
      return rise <= 0 || (temperature > 0 && static_cast<long double>(draw_()) / RAND_DIVISOR <
                                                  std::exp(-rise / temperature));
    }
    long double allowance = 0;
    if (temperature > 0) {
      const long double chance = static_cast<long double>(draw_()) / RAND_DIVISOR;
      allowance = chance > 0 ? -temperature * std::log(chance) : HUGE_VALL;
    }
    const cost_limit limit{current_cost_, allowance};
    cost = evaluate(candidate_, bounded ? &limit : nullptr);
    const long double rise = cost - current_cost_;
    return rise <= 0 || rise < allowance;
  }

  void tell(long double temperature, long double cost, bool taken, int& step,
            run_observer* observer) {
    if (observer == nullptr) return;
    const bool reads = observer->reads_candidates() && observer->reads_topologies();
    const std::string written = reads ? tree_text(blocks_, taken ? current_ : candidate_) : "";
    observer->stepped({temperature, cost, aspect_, current_cost_, best_cost_, written, ++step,
                       taken, cost_->measures(), false});
  }

  void finish(std::ostream& out, run_observer* observer) {
    evaluate(best_);
    const placement ending = placement_of(best_, packed_, leaves_);
    // Both judged as placed, the same reckoning for each: a tie keeps the tree.
    if (fallback_ != nullptr &&
        cost_->placed_cost(fallback_->layout) < cost_->placed_cost(ending)) {
      if (observer != nullptr) {
        observer->finished({nullptr, &fallback_->layout, fallback_->topology, fallback_->area});
      }
      write_ending_report(out, fallback_->topology, fallback_->area);
      return;
    }
    const std::string written = tree_text(blocks_, best_);
    if (observer != nullptr) observer->finished({nullptr, &ending, written, best_area_});
    write_ending_report(out, written, best_area_);
  }

  const netlist& blocks_;
  const std::vector<leaf_shapes>& leaves_;
  const draw_function& draw_;
  floorplan_cost area_alone_;  // the cost when the caller gives none
  floorplan_cost* cost_;
  placed_nets nets_;
  std::vector<shape_curves::leaf_spot> spots_;  // by block number
  bstar_packing packed_;
  bstar_tree current_;
  bool seeded_;                         // the starting tree is the caller's
  bool normalised_;                     // ... and the cost normalised already: no walk
  const recorded_floorplan* fallback_;  // ended on where the best tree costs more
  bstar_tree candidate_;
  bstar_tree best_;
  long double current_cost_ = 0;
  long double best_cost_ = 0;
  long double best_area_ = 0;
  long double area_ = 0;    // of the tree evaluated last
  long double aspect_ = 0;  // its width over its height
  floorplan_measures measured_;
};

}  // namespace

std::string tree_text(const netlist& blocks, const bstar_tree& tree) {
  std::string text;
  write_subtree(blocks, tree, tree.root(), text);
  return text;
}

void bstar_move(bstar_tree& tree, const std::vector<leaf_shapes>& leaves,
                const draw_function& draw) {
  const int count = tree.size();
  const int kind = draw() % 4;
  if (kind == 0) {
    const int node = drawn_node(draw, count);
    const auto shapes = static_cast<int>(leaves[tree[node].block].sides.size());
    if (shapes < 2) return;
    const auto now = static_cast<int>(tree[node].sides);
    tree.set_sides(node, static_cast<std::size_t>(drawn_other_node(draw, shapes, now)));
  } else if (kind == 1) {
    const int first = drawn_node(draw, count);
    tree.swap_blocks(first, drawn_other_node(draw, count, first));
  } else {
    const int detached = tree.remove(drawn_node(draw, count), draw);
    const int target = drawn_other_node(draw, count, detached);
    tree.insert(detached, target, draw() % 2 == 0);
  }
}

void anneal_bstar(const netlist& blocks, const std::vector<leaf_shapes>& leaves, std::ostream& out,
                  const draw_function& draw, run_observer* observer, floorplan_cost* cost,
                  const bstar_start& start, const aspect_bounds& bounds) {
  bstar_search search(blocks, leaves, draw, cost, start, bounds);
  search.run(out, observer);
}

void anneal_bstar_from_slicing(const netlist& blocks, const std::vector<leaf_shapes>& leaves,
                               const symbols& start_topology, const topology_writer& write,
                               std::ostream& out, const draw_function& draw, run_observer* observer,
                               floorplan_cost* cost, const aspect_bounds& bounds) {
  std::ostringstream slicing_report;
  ending_keeper slicing_ending;
  anneal_thorough(start_topology, leaves, write, slicing_report, draw, &slicing_ending, true, cost,
                  bounds);
  // A tree packs its blocks left and down: read back so, the floorplan is the tree's packing.
  const placement pushed = packed_left_and_down(slicing_ending.ending().layout);
  const std::vector<leaf_shapes> sized = leaves_with_sides_of(pushed, leaves);
  const bstar_tree start = tree_of_placement(pushed, sized);
  anneal_bstar(blocks, sized, out, draw, observer, cost, {&start, true, &slicing_ending.ending()},
               bounds);
}

}  // namespace floorplan
