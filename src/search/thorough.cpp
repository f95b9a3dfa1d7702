#include "thorough.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "net_exchange.h"
#include "placement.h"
#include "printable.h"
#include "shape_curve.h"
#include "soft_sizing.h"

namespace floorplan {

namespace {

// What is wrong with a module whose shape the curves cannot hold: a side not positive, or
// beyond what a curve's double can hold.
std::string shape_fault(const node& module) {
  std::ostringstream fault;
  fault << "the module '" << printable(std::string(1, module.name)) << "' is " << module.x[0]
        << " by " << module.y[0];
  if (!(module.x[0] > 0 && module.y[0] > 0)) {
    fault << ", not a positive shape";
  } else if (std::isinf(module.x[0]) || std::isinf(module.y[0])) {
    fault << ": a side is not finite";
  } else {
    fault << ", outside the sides it can take (" << std::numeric_limits<double>::denorm_min()
          << " to " << std::numeric_limits<double>::max() << ")";
  }
  return fault.str();
}

}  // namespace

std::string thorough_fault(const std::string& topology, node* const* modules) {
  for (const char name : topology) {
    if (is_cut_operator(name)) continue;
    const node* module = find_module(modules, name);
    if (module == nullptr) {
      return "no module bears the name '" + printable(std::string(1, name)) + "' of the topology";
    }
    if (!has_plain_shape(*module)) return shape_fault(*module);
  }
  return "";
}

namespace {

// Whether `right` just after `left` is a repeated cut. Equal neighbours first: they are rare,
// so most pairs cost one comparison.
bool repeats_cut(symbol left, symbol right) { return left == right && is_cut_operator(right); }

}  // namespace

int repeated_cuts(const symbols& topology) {
  int repeats = 0;
  for (std::size_t position = 1; position < topology.size(); ++position) {
    if (repeats_cut(topology[position - 1], topology[position])) ++repeats;
  }
  return repeats;
}

namespace {

long double uniform_draw(const draw_function& draw) {
  return static_cast<long double>(draw()) / RAND_DIVISOR;
}

int subtree_start(const symbols& topology, int end) {
  return static_cast<int>(floorplan::subtree_start(topology, static_cast<std::size_t>(end)));
}

// Writes to `exchanged` the topology with its subtrees from `first_start` to `first_end` and from
// `second_start` to `second_end` exchanged: before the first and after the second all stays;
// between, the second, what lies between the two, and the first.
void write_exchange(const symbols& topology, int first_start, int first_end, int second_start,
                    int second_end, symbols& exchanged) {
  exchanged.resize(topology.size());
  const symbol* const in = topology.data();
  symbol* out = std::copy(in, in + first_start, exchanged.data());
  out = std::copy(in + second_start, in + second_end + 1, out);
  out = std::copy(in + first_end + 1, in + second_start, out);
  out = std::copy(in + first_start, in + first_end + 1, out);
  std::copy(in + second_end + 1, in + topology.size(), out);
}

// Writes to `turned` the topology with every operator of the subtree that ends at `end` swapped.
void write_turn(const symbols& topology, int end, symbols& turned) {
  turned = topology;
  for (int position = subtree_start(topology, end); position <= end; ++position) {
    symbol& code = turned[static_cast<std::size_t>(position)];
    if (is_cut_operator(code)) code = other_cut(code);
  }
}

// Writes to `exchanged` the topology with the subtrees that end at two drawn positions below
// the root exchanged, when neither holds the other: a postfix expression stays one. Two leaves
// are two names exchanged. Returns false, writing nothing, when one holds the other; else sets
// `added` to the number of repeated cuts the exchange adds (less than 0: takes away), and
// `made` to the exchange.
bool exchange_subtrees(const symbols& topology, const draw_function& draw, symbols& exchanged,
                       int& added, move_made& made, bool written = true) {
  const int last = static_cast<int>(topology.size()) - 1;
  int first_end = draw() % last;
  int second_end = draw() % last;
  if (first_end > second_end) std::swap(first_end, second_end);
  const int second_start = subtree_start(topology, second_end);
  if (first_end >= second_start) return false;  // the same subtree, or one inside the other
  made = {move_made::exchange, first_end, second_end};
  const auto at = [](int position) { return static_cast<std::size_t>(position); };
  // Only the writing needs where the first subtree starts: a walk as long as that subtree.
  if (written) {
    write_exchange(topology, subtree_start(topology, first_end), first_end, second_start,
                   second_end, exchanged);
  }
  // A subtree starts with a name, so only the characters after each subtree's last can make a
  // repeated cut with it: what lies between the two (when anything does) and what follows the
  // second (the end lies beyond the root, so something does).
  const symbol first_last = topology[at(first_end)];
  const symbol second_last = topology[at(second_end)];
  const symbol after = topology[at(second_end + 1)];
  added = repeats_cut(first_last, after) - repeats_cut(second_last, after);
  if (first_end + 1 < second_start) {
    const symbol between = topology[at(first_end + 1)];
    added += repeats_cut(second_last, between) - repeats_cut(first_last, between);
  }
  return true;
}

// Writes to `turned` the topology with every operator of the subtree that ends at a drawn
// position below the root swapped, "H" for "V" and "V" for "H": the subtree's floorplan turned
// over its diagonal, widths and heights trading places. Returns false, writing nothing, when a
// name is drawn, as a module already offers both orientations; else sets `added` as for an
// exchange, and `made` to the turn.
bool turn_subtree(const symbols& topology, const draw_function& draw, symbols& turned, int& added,
                  move_made& made, bool written = true) {
  const int end = draw() % (static_cast<int>(topology.size()) - 1);
  const symbol last = topology[static_cast<std::size_t>(end)];
  if (!is_cut_operator(last)) return false;
  made = {move_made::turn, end, -1};
  if (written) write_turn(topology, end, turned);
  // Within the subtree every pair of operators turns alike, and it starts with a name: only
  // its last operator and the character after it can make a repeated cut or cease to.
  const symbol after = topology[static_cast<std::size_t>(end) + 1];
  added = repeats_cut(other_cut(last), after) - repeats_cut(last, after);
  return true;
}

// One of the run's three moves, which may carry a name or an operator far across the topology,
// or a step between neighbours, which keeps most of the floorplan: two names next to each other
// among the names exchanged, or a name and an operator side by side exchanged where the
// expression stays valid. A neighbour step that finds nothing to do falls back to the run's
// moves.
symbols run_or_neighbour_move(const symbols& topology, const draw_function& draw) {
  const int length = static_cast<int>(topology.size());
  const int kind = draw() % 4;
  if (kind >= 2) return randomize(topology, draw);
  symbols work = topology;
  if (kind == 0) {
    int first = draw() % length;
    while (is_cut_operator(work[first])) first = draw() % length;
    int second = first + 1;
    while (second < length && is_cut_operator(work[second])) ++second;
    if (second < length) {
      std::swap(work[first], work[second]);
      return work;
    }
  } else {
    const int position = draw() % (length - 1);
    if (is_cut_operator(work[position]) != is_cut_operator(work[position + 1])) {
      std::swap(work[position], work[position + 1]);
      // Only the prefix that ends at `position` holds other characters now.
      const auto scanned = static_cast<std::size_t>(position) + 1;
      if (first_unbalanced_prefix(work, scanned) == scanned) return work;
    }
  }
  return randomize(topology, draw);
}

}  // namespace

namespace {

// thorough_move, writing an exchange or a turn to `moved` only when `written`.
int drawn_move(const symbols& topology, int repeats, const draw_function& draw, symbols& moved,
               move_made* made, bool written) {
  move_made drawn;
  // Two names exchanged never add a repeated cut, so draws at random find a move within a few
  // attempts. Draws that fail every time, as a fixed pattern may, get the topology back as it
  // came: the move always ends.
  for (int attempt = 0; attempt < THOROUGH_MOVE_ATTEMPTS; ++attempt) {
    const int kind = draw() % 16;
    if (kind % 4 != 0 || kind == 8) {
      int added = 0;
      const bool moves = kind == 8
                             ? turn_subtree(topology, draw, moved, added, drawn, written)
                             : exchange_subtrees(topology, draw, moved, added, drawn, written);
      if (!moves) continue;
      if (added <= 0) {
        if (made != nullptr) *made = drawn;
        return repeats + added;
      }
    } else {
      moved = run_or_neighbour_move(topology, draw);
      const int moved_repeats = repeated_cuts(moved);
      if (moved_repeats <= repeats) {
        if (made != nullptr) *made = {};
        return moved_repeats;
      }
    }
  }
  moved = topology;
  if (made != nullptr) *made = {};
  return repeats;
}

}  // namespace

int thorough_move(const symbols& topology, int repeats, const draw_function& draw, symbols& moved,
                  move_made* made) {
  return drawn_move(topology, repeats, draw, moved, made, true);
}

int draw_thorough_move(const symbols& topology, int repeats, const draw_function& draw,
                       symbols& moved, move_made& made) {
  return drawn_move(topology, repeats, draw, moved, &made, false);
}

void write_move(const symbols& topology, const move_made& made, symbols& moved) {
  assert(made.kind != move_made::other);
  if (made.kind == move_made::turn) {
    write_turn(topology, made.first_end, moved);
    return;
  }
  write_exchange(topology, subtree_start(topology, made.first_end), made.first_end,
                 subtree_start(topology, made.second_end), made.second_end, moved);
}

symbols thorough_move(const symbols& topology, const draw_function& draw) {
  symbols moved;
  thorough_move(topology, repeated_cuts(topology), draw, moved);
  return moved;
}

bool exchange_move(const symbols& topology, const draw_function& draw, symbols& moved,
                   move_made& made) {
  for (int attempt = 0; attempt < THOROUGH_MOVE_ATTEMPTS; ++attempt) {
    int added = 0;
    if (!exchange_subtrees(topology, draw, moved, added, made)) continue;
    // The two operands of one cut exchanged only mirror the floorplan: its curves stay as they
    // were. The second is the cut's second operand when the cut follows it, and the first is
    // then its first when it ends just before the second starts.
    const auto after_second = static_cast<std::size_t>(made.second_end) + 1;
    const bool mirrors = is_cut_operator(topology[after_second]) &&
                         subtree_start(topology, made.second_end) == made.first_end + 1;
    if (!mirrors) return true;
  }
  return false;
}

symbols grid_topology(const symbols& names, std::size_t rows, std::size_t columns) {
  symbols grid;
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      grid.push_back(names[row * columns + column]);
      if (column > 0) grid.push_back(SIDE_BY_SIDE_CUT);
    }
    if (row > 0) grid.push_back(STACKED_CUT);
  }
  return grid;
}

int last_stage_moves(int names) {
  const int modules = std::min(names, THOROUGH_POLISH_MOST_MODULES);
  const int further = std::clamp(names, THOROUGH_POLISH_MOST_MODULES, THOROUGH_POLISH_MOST_BLOCKS) -
                      THOROUGH_POLISH_MOST_MODULES;
  return THOROUGH_POLISH_PER_MODULE * modules + THOROUGH_POLISH_PER_FURTHER_BLOCK * further;
}

namespace {

// No best cost ends a stage: every cost lies above it.
constexpr long double NO_STOP_COST = -HUGE_VALL;

// The search's state: the walked topology and its cost, and the best seen.
class thorough_search {
 public:
  thorough_search(const std::vector<leaf_shapes>& leaves, const topology_writer& write,
                  const draw_function& draw, floorplan_cost& cost, const aspect_bounds& bounds,
                  const thorough_schedule& schedule)
      : leaves_(leaves),
        curves_(leaves),
        either_curves_(leaves, cut_ways::either),
        write_(write),
        draw_(draw),
        cost_(&cost),
        given_cost_(&cost),
        schedule_(schedule),
        sized_(std::any_of(leaves.begin(), leaves.end(),
                           [](const leaf_shapes& each) { return each.soft(); })),
        mostly_soft_(2 * std::count_if(leaves.begin(), leaves.end(),
                                       [](const leaf_shapes& each) { return each.soft(); }) >=
                     std::count_if(leaves.begin(), leaves.end(),
                                   [](const leaf_shapes& each) { return !each.shapes.empty(); })) {
    curves_.bound_aspect(bounds);
    either_curves_.bound_aspect(bounds);
  }

  long double evaluate(const symbols& topology, long double give_up_above = HUGE_VALL) {
    if (!active_->evaluate(topology, give_up_above)) return active_->cost();
    return cost_->cost(*active_);
  }

  // Evaluates `topology` as the one the search now stands on: its moves are evaluated from it.
  long double move_to(const symbols& topology) {
    const long double cost = evaluate(topology);
    active_->keep();
    return cost;
  }

  // Moves the walk to `topology`, with its repeated cuts and its cost.
  void stand_on(const symbols& topology) {
    current_ = topology;
    current_repeats_ = repeated_cuts(current_);
    current_cost_ = move_to(current_);
  }

  // The whole search: the shuffled start (unless `shuffle` is false), the stages as they cool,
  // the last stage around the best floorplan, and the report of the best.
  void run(const symbols& start_topology, bool shuffle, std::ostream& out, run_observer* observer) {
    const int names =
        start(shuffle ? shuffled(start_topology, draw_) : start_topology, out, observer);
    int step = 0;
    // A run that weighs no wirelength within an outline packs into it from the first stage on.
    const std::optional<fixed_outline> outline = cost_->outline();
    const bool packs = outline && !cost_->weighs_wirelength();
    if (packs) aim_at(*outline);
    const long double temperature = run_stages(names, step, observer);
    if (packs) {
      polish(names, THOROUGH_PACKING_ROUNDS * last_stage_moves(names), temperature, step, observer);
      stop_aiming();
      best_cost_ = evaluate(best_);
    } else {
      run_last_stage(names, temperature, step, observer);
    }
    finish(out, observer);
  }

 private:
  // Stands on the starting `topology`, the best so far, and reports it. Returns its number of
  // names.
  int start(const symbols& topology, std::ostream& out, run_observer* observer) {
    std::size_t names = 0;
    for (const symbol code : topology) names += is_cut_operator(code) ? 0 : 1;
    stand_on(topology);
    best_ = current_;
    best_cost_ = current_cost_;
    const std::string written = write_(current_);
    const long double area = cost_->reported(current_cost_);
    write_initial_report(out, written, area);
    if (observer != nullptr) {
      const placement initial = curves_.place();
      observer->started({nullptr, &initial, written, area});
    }
    return static_cast<int>(names);
  }

  // The stages, each cooler than the one before, until the search freezes. Returns the
  // temperature where they ended.
  long double run_stages(int names, int& step, run_observer* observer) {
    long double temperature = start_temperature(names);
    current_cost_ = move_to(current_);  // back from the walk, its cost as it normalised it
    best_cost_ = current_cost_;
    note_best_excess();
    seed_grids();
    const int moves = schedule_.moves_per_module * names;
    const long double stage_cooling =
        mostly_soft_ && names > THOROUGH_SOFT_COOLING_ABOVE && !cost_->weighs_wirelength()
            ? THOROUGH_SOFT_COOLING
            : schedule_.cooling;
    for (int stage = 0, still = 0, no_nearer = 0; stage < THOROUGH_MAX_STAGES; ++stage) {
      const long double best_before = best_cost_;
      const long double excess_before = best_excess_;
      const int accepted = run_stage({moves, temperature}, step, observer);
      temperature *= stage_cooling;
      still = best_cost_ < best_before ? 0 : still + 1;
      const long double acceptance = static_cast<long double>(accepted) / moves;
      no_nearer = best_excess_ < excess_before || acceptance >= THOROUGH_NEARER_ACCEPTANCE
                      ? 0
                      : no_nearer + 1;
      // While the search is still hot the best is found early and then not beaten for a
      // while; patience counts only once it has cooled.
      if (acceptance < THOROUGH_FROZEN_ACCEPTANCE ||
          (still >= THOROUGH_PATIENCE && acceptance < THOROUGH_COOL_ACCEPTANCE) ||
          (no_nearer >= THOROUGH_NEARER_PATIENCE && packs_after_stages())) {
        break;
      }
    }
    return temperature;
  }

  // Over blocks all alike, the grids of their rows and columns, for each count of rows that
  // divides theirs, are each a candidate for the best before the stages begin: a walk seldom
  // finds one. A grid of no dead space, by area alone, cannot be beaten: the stages then end.
  void seed_grids() {
    symbols names;
    for (const symbol code : current_) {
      if (!is_cut_operator(code)) names.push_back(code);
    }
    const leaf_shapes& first = leaves_[static_cast<std::size_t>(names.front())];
    const auto alike = [&first](const leaf_shapes& each) {
      if (each.shapes.size() != first.shapes.size() || each.soft_area != first.soft_area ||
          each.min_ratio != first.min_ratio || each.max_ratio != first.max_ratio) {
        return false;
      }
      for (std::size_t k = 0; k < each.shapes.size(); ++k) {
        if (each.shapes[k].width != first.shapes[k].width ||
            each.shapes[k].height != first.shapes[k].height) {
          return false;
        }
      }
      return true;
    };
    for (const symbol code : names) {
      if (!alike(leaves_[static_cast<std::size_t>(code)])) return;
    }
    const std::size_t count = names.size();
    for (std::size_t rows = 1; rows <= count; ++rows) {
      if (count % rows != 0) continue;
      symbols grid = grid_topology(names, rows, count / rows);
      const long double cost = evaluate(grid);
      if (cost < best_cost_) {
        best_cost_ = cost;
        best_.swap(grid);
        note_best_excess();
      }
    }
    const long double area = static_cast<long double>(first.area) * static_cast<long double>(count);
    if (cost_->area_only() && !aims_at_outline() && best_cost_ <= area) stop_cost_ = best_cost_;
  }

  // Whether the best floorplan, as the stages stand, is to be packed into the outline once they
  // end: its cost weighs wirelength, and it misses. What the stages win beyond it, at a shape
  // that no longer comes nearer the outline, the packing gives up.
  [[nodiscard]] bool packs_after_stages() const {
    return cost_->outline() && cost_->weighs_wirelength() && best_excess_ > 0;
  }

  // Notes how far the floorplan the cost reckoned last, now the best, lies past the outline.
  void note_best_excess() {
    const floorplan_measures* measured = cost_->measures();
    const std::optional<fixed_outline> outline = cost_->outline();
    if (measured == nullptr || !outline) return;
    best_excess_ = measured->fits ? 0 : outline_excess(*outline, measured->width, measured->height);
  }

  // The last stage: back to the best floorplan, to search around it at the temperature where
  // the stages ended, each cut taken either way. Under an outline that the best misses, the
  // floorplan is packed into it first, and the stage that follows shortens its wirelength
  // inside the outline, unless it still misses: it is then the nearest to fitting the search
  // found.
  void run_last_stage(int names, long double temperature, int& step, run_observer* observer) {
    int most_names = cost_->area_only() ? names : THOROUGH_POLISH_MOST_MODULES;
    int rounds = 1;
    if (pack_into_outline(names, temperature, step, observer)) {
      // A miss costs more than any fit: it need not be placed.
      cost_->fit_first();
      best_cost_ = evaluate(best_);
      if (!cost_->measures()->fits) return;
      if (names <= THOROUGH_INSIDE_MOST_BLOCKS && cost_->weighs_wirelength()) {
        run_inside_stage(step, observer);
        return;
      }
      most_names = THOROUGH_POLISH_MOST_MODULES;
      rounds = THOROUGH_PACKED_POLISH_ROUNDS;
    }
    polish(names, rounds * last_stage_moves(std::min(names, most_names)), temperature, step,
           observer);
  }

  // The inside stage: back to the best floorplan, which fits, to shorten its wirelength with
  // cuts as written, cooling from THOROUGH_INSIDE_WARMTH of its cost. The packing that found it
  // weighed no wirelength, and the stages ended too cold to climb away from it.
  void run_inside_stage(int& step, run_observer* observer) {
    stand_on(best_);
    stage_plan inside{THOROUGH_INSIDE_MOVES, THOROUGH_INSIDE_WARMTH * current_cost_};
    inside.cools_as_written = true;
    inside.coldest = THOROUGH_INSIDE_COLDEST;
    run_stage(inside, step, observer);
  }

  // Back to the best floorplan, and `moves` moves of a last stage over `names` names at
  // `temperature`, each cut taken either way at first.
  void polish(int names, int moves, long double temperature, int& step, run_observer* observer) {
    if (mostly_soft_) moves /= THOROUGH_SOFT_POLISH_SHARE;
    moves /= schedule_.last_stage_share;
    active_ = &either_curves_;
    if (!either_curves_.evaluate(best_)) active_ = &curves_;  // its curves grow too long
    stand_on(best_);
    keep_if_best(current_cost_);
    stage_plan last{moves, temperature};
    // Beyond a module file's size, cuts either way for a module file's moves at most, then cuts
    // as written, cooling (see thorough.h).
    last.cools_as_written = names > THOROUGH_POLISH_MOST_MODULES;
    if (last.cools_as_written)
      last.either_way_moves = last_stage_moves(THOROUGH_POLISH_MOST_MODULES);
    // Aimed at the outline, it packs: see take_best_directions.
    if (aims_at_outline()) last.directions_every = THOROUGH_PACKING_DIRECTIONS_EVERY;
    run_stage(last, step, observer);
    active_ = &curves_;
  }

  // When the best floorplan misses the outline as the stages end, packs it into the outline by
  // area alone (see thorough.h): the curves aim at the outline, and a last stage
  // THOROUGH_PACKING_ROUNDS times as long as an area-only run's ends once the best fits. Returns
  // whether it packed; the best is then the floorplan whose box with the outline is least, and its
  // cost is left to be reckoned again.
  bool pack_into_outline(int names, long double temperature, int& step, run_observer* observer) {
    const std::optional<fixed_outline> outline = cost_->outline();
    if (!outline) return false;
    evaluate(best_);
    if (cost_->measures()->fits) return false;
    aim_at(*outline);
    best_cost_ = evaluate(best_);
    // The stages' temperature as an area, no hotter than a share of a block's mean room.
    const long double hottest = THOROUGH_PACKING_HOTTEST * (aim_.width * aim_.height) / names;
    polish(names, THOROUGH_PACKING_ROUNDS * last_stage_moves(names),
           std::min(temperature / given_cost_->area_scale(), hottest), step, observer);
    stop_aiming();
    return true;
  }

  // From now on the search minimises the area alone with its curves aimed at `outline`, and
  // its stages end once the best fits.
  void aim_at(const fixed_outline& outline) {
    aim_ = outline;
    curves_.aim_at(outline);
    either_curves_.aim_at(outline);
    cost_ = &area_alone_;
    stop_cost_ = outline.width * outline.height;
  }

  // Back to the cost the search was given and the curves' own cost, the costs reckoned before
  // no longer comparable.
  void stop_aiming() {
    stop_cost_ = NO_STOP_COST;
    aim_ = {};
    curves_.aim_at({});
    either_curves_.aim_at({});
    cost_ = given_cost_;
  }

  // Reports the best floorplan seen, its soft blocks sized, when it has any: its area is then
  // that of the sized placement.
  void finish(std::ostream& out, run_observer* observer) {
    std::string written = write_(best_);
    [[maybe_unused]] const long double cost = evaluate(best_);
    assert(cost == best_cost_);
    long double area = cost_->reported(best_cost_);
    placement ending;
    if (sized_) {
      ending = sized_placement();
      area = ending.bounding_box.width * ending.bounding_box.height;
      if (!cost_->area_only()) {
        // The sizing moved the blocks from where the search measured their nets: exchanges
        // that keep every slot take back some of that, the area and the fit untouched.
        placed_floorplan placed = exchange_for_nets(
            {best_, std::move(ending)},
            [this](const placement& layout) { return cost_->placed_cost(layout); });
        written = write_(placed.topology);
        ending = std::move(placed.layout);
      }
    } else if (observer != nullptr) {
      ending = curves_.place();
    }
    // The observer first: what it shows on a terminal (a progress line) ends before the report.
    if (observer != nullptr) observer->finished({nullptr, &ending, written, area});
    write_ending_report(out, written, area);
  }

  // The best floorplan, just evaluated, with its soft blocks sized for the cost's outline: a
  // cost that weighs wirelength keeps the root shape it picks.
  [[nodiscard]] placement sized_placement() {
    sizing_goal goal;
    if (const std::optional<fixed_outline> outline = cost_->outline()) goal.outline = *outline;
    goal.bounds = curves_.aspect();
    std::function<void(shape_curves&)> choose;
    if (!cost_->area_only()) {
      choose = [this](shape_curves& curves) { cost_->cost(curves); };
      goal.placed_cost = [this](const placement& layout) { return cost_->placed_cost(layout); };
    }
    return size_soft_blocks(leaves_, best_, goal, curves_.place(), choose);
  }

  // Whether the last stage takes cuts either way: its moves only exchange subtrees, and the
  // topology it stands on has operators that mean nothing but where the cuts are.
  [[nodiscard]] bool either_way() const { return active_ == &either_curves_; }

  // Whether the curves aim at the outline: the search then minimises the area of the box that
  // holds both a floorplan and the outline.
  [[nodiscard]] bool aims_at_outline() const { return aim_.width > 0; }

  // The floorplan evaluated last in place, from `topology`: with cuts taken either way, the
  // topology with each operator the way its cut was taken.
  [[nodiscard]] symbols evaluated_floorplan(const symbols& topology) const {
    return either_way() ? active_->chosen_symbols() : topology;
  }

  // Keeps the floorplan evaluated last in place, of `cost`, when it beats the best. With cuts
  // taken either way, its topology written as its cuts were taken offers the same shape, but
  // its own curve may offer another within the aspect bounds where the other ways beat all
  // those: what it costs as written is what it is kept for.
  void keep_if_best(long double cost) {
    if (cost >= best_cost_) return;
    symbols floorplan = evaluated_floorplan(current_);
    if (either_way()) {
      curves_.evaluate(floorplan);
      cost = cost_->cost(curves_);
      if (cost >= best_cost_) return;
    }
    best_cost_ = cost;
    best_.swap(floorplan);
    ++best_changes_;
    note_best_excess();
  }

  // The temperature at which the mean uphill change of a short random walk is accepted with
  // probability THOROUGH_START_ACCEPTANCE. The walk moves on from every move.
  long double start_temperature(int names) {
    symbols topology = current_;
    std::vector<long double> walked{current_cost_};
    // Aimed at the outline from the start, the cost the search was given still reckons each
    // floorplan of the walk, and normalises by it: it takes the best back at the end, and
    // weighs a miss's area against its penalty only so.
    const bool aimed = cost_ != given_cost_;
    for (int move = 0; move < THOROUGH_WALK_PER_MODULE * names; ++move) {
      topology = thorough_move(topology, draw_);
      walked.push_back(move_to(topology));
      if (aimed) given_cost_->cost(*active_);
    }
    if (aimed) {
      std::vector<long double> given(walked.size());
      given_cost_->normalise(given);
    }
    cost_->normalise(walked);
    // A walk that never went uphill has nothing to anneal against: start a little warm.
    const long double mean = mean_rise(walked).value_or(walked.front() * 1e-3L);
    return -mean / std::log(THOROUGH_START_ACCEPTANCE);
  }

  // What a stage is asked to do: its moves at its temperature and, for a last stage, how it
  // goes on from cuts either way to cuts as written.
  struct stage_plan {
    stage_plan(int stage_moves, long double stage_temperature)
        : temperature(stage_temperature), moves(stage_moves) {}
    // The members lie by alignment, the widest first.
    long double temperature;
    // Once it takes its cuts as written, it cools (see cooling) down to `coldest` of its
    // temperature.
    long double coldest = THOROUGH_POLISH_COLDEST;
    int moves;
    // After how many moves at most it takes its cuts as written.
    int either_way_moves = std::numeric_limits<int>::max();
    // While packing with cuts as written: after how many moves the current floorplan takes the
    // best directions of its cuts each time (none: never).
    int directions_every = 0;
    bool cools_as_written = false;
  };

  // How a stage evaluates its moves, set at its start.
  struct stage_mode {
    // An observer that reads each candidate is told its cost and shape: a candidate whose
    // evaluation left them unsaid is evaluated again for it, whole and in place. The search
    // evaluates its moves alike with or without one, so it takes the same moves and counts the
    // same work on them.
    bool tells_candidates;
    // A move evaluated beside the current floorplan and taken is evaluated again in its place:
    // that pays while most moves are turned down, as the last stage's were.
    bool beside_when_possible;
    // A cost with an incremental lower bound has each exchange, cuts as written, evaluated
    // beside first, while a third or more of the last stage's such exchanges passed their
    // limits on the lower bound alone: those need no evaluation in place. Where few do, as
    // without an outline, the evaluation beside costs more than it spares.
    bool lower_bound_first;
  };

  // One move of a stage: what was drawn, what it costs and whether it was taken. The move
  // itself is in candidate_.
  struct trial {
    move_made made;
    int repeats = 0;            // the candidate's repeated cuts
    long double allowance = 0;  // how far its cost may rise for it to be taken
    long double cost = 0;       // without end when refused
    bool beside = false;        // evaluated beside the current floorplan
    bool in_place = false;      // the curves hold its evaluation
    bool refused = false;       // its curves grow too long
    bool taken = false;
    bool written = true;  // candidate_ holds the move
  };

  // `moves` moves at `temperature` under the Metropolis rule, the best seen kept. Returns the
  // number of accepted moves that changed the cost.
  int run_stage(const stage_plan& plan, int& step, run_observer* observer) {
    const int moves = plan.moves;
    const bool tells_candidates = observer != nullptr && observer->reads_candidates();
    // Beside the current floorplan, the curves reckon only areas.
    const stage_mode mode{tells_candidates, cost_->area_only() && 2 * taken_ < last_moves_,
                          cost_->has_incremental_lower_bound() &&
                              (with_lower_bound_ == 0 || 3 * on_lower_bound_ >= with_lower_bound_)};
    with_lower_bound_ = 0;
    on_lower_bound_ = 0;
    taken_ = 0;
    last_moves_ = moves;
    int accepted = 0;
    const std::size_t searched_before = searched_shapes();
    cooling cools{plan.temperature, moves, plan.coldest};
    for (int move = 0; move < moves && best_cost_ > stop_cost_; ++move) {
      if (either_way() && (move >= plan.either_way_moves ||
                           searched_shapes() - searched_before >
                               THOROUGH_EITHER_WAY_SHAPES_PER_MOVE *
                                   static_cast<std::size_t>(move + THOROUGH_EITHER_WAY_GRACE))) {
        take_cuts_as_written();
      }
      if (plan.directions_every > 0 && !either_way() &&
          move % plan.directions_every == plan.directions_every - 1) {
        take_best_directions();
      }
      const long double now =
          plan.cools_as_written && !either_way() ? cools.at(move) : plan.temperature;
      trial tried = draw_move(now, mode);
      evaluate_move(tried, mode);
      if (take(tried)) ++accepted;
      tell(tried, mode, now, step, observer);
    }
    return accepted;
  }

  // The temperatures of a stage that cools from the first move it is asked for: the stage's
  // remaining moves in THOROUGH_POLISH_COOLING_STEPS equal steps, the first at the stage's
  // temperature and each cooler by the same factor, the last at `coldest` of it.
  class cooling {
   public:
    cooling(long double temperature, int moves, long double coldest)
        : temperature_(temperature), moves_(moves), coldest_(coldest) {}
    // REQUIRES: moves in increasing order, below the stage's moves.
    long double at(int move) {
      if (from_ < 0) from_ = move;
      const long long steps = THOROUGH_POLISH_COOLING_STEPS;
      const auto cooled = static_cast<int>(static_cast<long long>(move - from_) * steps /
                                           static_cast<long long>(moves_ - from_));
      if (cooled != step_) {
        step_ = cooled;
        now_ = temperature_ * std::pow(coldest_, static_cast<long double>(step_) / (steps - 1));
      }
      return now_;
    }

   private:
    long double temperature_;
    int moves_;
    long double coldest_;
    int from_ = -1;  // the move where it began to cool
    int step_ = 0;
    long double now_ = temperature_;
  };

  // Draws a move from the current floorplan into candidate_, then the chance that sets how far
  // its cost may rise. Metropolis: a move is taken when its rise of cost is at most
  // temperature * ln(1 / u), u drawn uniformly from [0, 1], so always when it costs no more.
  // The draw comes before the evaluation, so that it can give up on a move that is sure to
  // rise further. A move to be evaluated beside the current floorplan is written into
  // candidate_ only once it is taken, unless an observer reads it.
  trial draw_move(long double temperature, const stage_mode& mode) {
    trial tried;
    if (!either_way()) {
      if ((mode.beside_when_possible || mode.lower_bound_first) && !mode.tells_candidates) {
        tried.repeats =
            draw_thorough_move(current_, current_repeats_, draw_, candidate_, tried.made);
        tried.written = tried.made.kind == move_made::other;
      } else {
        tried.repeats = thorough_move(current_, current_repeats_, draw_, candidate_, &tried.made);
      }
    } else if (!exchange_move(current_, draw_, candidate_, tried.made)) {
      candidate_ = current_;
    }
    const long double chance = uniform_draw(draw_);
    tried.allowance = chance > 0 ? -temperature * std::log(chance) : HUGE_VALL;
    return tried;
  }

  // Evaluates the candidate and decides whether it is taken; the evaluation gives up on a move
  // that is sure to rise further than it may.
  void evaluate_move(trial& tried, const stage_mode& mode) {
    // An exchange or a turn of subtrees may be evaluated beside the current floorplan, which
    // it then leaves as it stands.
    tried.beside = mode.beside_when_possible && tried.made.kind != move_made::other;
    const cost_limit limit{current_cost_, tried.allowance};
    // Taking cuts either way, the shapes the curves combine decide when the stage takes them as
    // written: the curves give up under a weighted cost's area limit only as written, so that
    // they combine as many shapes for it whether it weighs wirelength early or not.
    const long double bound =
        cost_->area_only() || !either_way() ? cost_->area_limit(limit) : HUGE_VALL;
    const bool with_lower_bound = cost_->has_incremental_lower_bound() && !either_way() &&
                                  tried.made.kind == move_made::exchange;
    with_lower_bound_ += with_lower_bound ? 1 : 0;
    if (with_lower_bound && mode.lower_bound_first && passes_on_lower_bound(tried, limit, bound)) {
      ++on_lower_bound_;
      return;
    }
    // Taking cuts either way, curves that grow too long refuse the move.
    if (!tried.beside) {
      write_candidate(tried);
      tried.refused = !active_->evaluate(candidate_, bound);
      tried.in_place = true;
    } else if (tried.made.kind == move_made::exchange) {
      active_->evaluate_exchange(static_cast<std::size_t>(tried.made.first_end),
                                 static_cast<std::size_t>(tried.made.second_end), bound);
      // Beside, such curves say nothing: in place they tell.
      if (active_->overgrown()) {
        write_candidate(tried);
        tried.refused = !active_->evaluate(candidate_, bound);
        tried.in_place = true;
      }
    } else {
      active_->evaluate_turn(static_cast<std::size_t>(tried.made.first_end), bound);
    }
    tried.cost = tried.refused ? HUGE_VALL : cost_->cost(*active_, limit);
    if (with_lower_bound && !tried.refused && (active_->gave_up() || cost_->gave_up_unplaced())) {
      ++on_lower_bound_;
    }
    tried.taken = !tried.refused && tried.cost - current_cost_ <= tried.allowance;
    if (tried.taken && tried.beside) {
      // In place, the curves may yet grow too long.
      write_candidate(tried);
      tried.taken = active_->evaluate(candidate_);
      tried.refused = !tried.taken;
      tried.in_place = true;
      assert(!tried.taken || active_->cost() == tried.cost);
    }
  }

  // Evaluates the exchange beside the current floorplan, under `bound`, for the cost's
  // incremental lower bound. Returns whether that passes `limit`: the move is then turned down,
  // its cost the lower bound.
  bool passes_on_lower_bound(trial& tried, const cost_limit& limit, long double bound) {
    active_->evaluate_exchange(static_cast<std::size_t>(tried.made.first_end),
                               static_cast<std::size_t>(tried.made.second_end), bound);
    // Giving up above the area limit, it passes the limit too.
    tried.cost = active_->gave_up() ? HUGE_VALL : cost_->incremental_lower_bound(*active_);
    return limit.passed_by(tried.cost);
  }

  // Writes the move into candidate_, when it is not there yet.
  void write_candidate(trial& tried) {
    if (tried.written) return;
    write_move(current_, tried.made, candidate_);
    tried.written = true;
  }

  // Makes a taken candidate the current floorplan, and the best when it beats it. Returns
  // whether it was taken and changed the cost: moves that leave the cost as it was are taken
  // freely and say nothing of how hot the search still is.
  bool take(const trial& tried) {
    if (!tried.taken) return false;
    const bool changes_cost = tried.cost - current_cost_ != 0;
    ++taken_;
    current_.swap(candidate_);  // the candidate is now current_
    current_repeats_ = tried.repeats;
    current_cost_ = tried.cost;
    active_->keep();
    keep_if_best(tried.cost);
    return changes_cost;
  }

  // Tells `observer`, when there is one, of the step.
  void tell(const trial& tried, const stage_mode& mode, long double temperature, int& step,
            run_observer* observer) {
    if (observer == nullptr) return;
    // For an observer that reads it, the curves hold the candidate's evaluation whole, unless
    // they refused it: it has no shape then, and costs without end.
    long double aspect_ratio = std::numeric_limits<long double>::quiet_NaN();
    const symbols* floorplan = tried.taken ? &current_ : &candidate_;
    symbols chosen_cuts;
    bool refused = tried.refused;
    long double cost = tried.cost;
    if (mode.tells_candidates && !refused &&
        (!tried.in_place || active_->gave_up() || cost_->gave_up())) {
      refused = !read_in_place(*floorplan);
      cost = refused ? HUGE_VALL : cost_->cost(*active_);
    }
    if (mode.tells_candidates && !refused) {
      const shape_point& chosen = active_->root_curve()[active_->chosen()];
      aspect_ratio =
          static_cast<long double>(chosen.width) / static_cast<long double>(chosen.height);
      if (either_way()) {
        chosen_cuts = active_->chosen_symbols();
        floorplan = &chosen_cuts;
      }
    }
    // Only an observer that reads the candidate's topology has it written out.
    const std::string written =
        mode.tells_candidates && observer->reads_topologies() ? write_(*floorplan) : std::string();
    // Aimed at the outline, the search minimises an area: the observer is told it as the cost
    // the search was given reckons an area, so that the whole run reads on that cost's scale.
    const bool packing = cost_ != given_cost_;
    const long double scale = packing ? given_cost_->area_scale() : 1;
    observer->stepped({scale * temperature, scale * cost, aspect_ratio, scale * current_cost_,
                       scale * best_cost_, written, ++step, tried.taken,
                       mode.tells_candidates && !refused ? cost_->measures() : nullptr, packing});
    if (observer->wants_reported(step)) tell_best(step, *observer);
  }

  // Tells `observer` of the best floorplan so far, placed on curves of its own: the search's
  // curves keep the evaluations its next moves start from. A best unchanged since the last
  // time is placed once.
  void tell_best(int step, run_observer& observer) {
    if (!best_curves_) best_curves_ = std::make_unique<shape_curves>(leaves_);
    if (placed_best_changes_ != best_changes_ || !placed_best_) {
      best_curves_->aim_at(aim_);
      best_curves_->evaluate(best_);
      placed_best_cost_ = cost_->reported(cost_->cost(*best_curves_));
      placed_best_ = best_curves_->place();
      placed_best_topology_ = write_(best_);
      placed_best_changes_ = best_changes_;
    }
    observer.reported_so_far(step,
                             {nullptr, &*placed_best_, placed_best_topology_, placed_best_cost_});
  }

  // The shapes that the curves taking cuts either way have combined for the search itself, not
  // for an observer.
  [[nodiscard]] std::size_t searched_shapes() const {
    return either_curves_.shapes_combined() - shapes_read_;
  }

  // Evaluates `candidate` whole and in place for an observer that reads it; returns whether it is
  // not refused. The search does not count its work.
  bool read_in_place(const symbols& candidate) {
    const std::size_t combined = active_->shapes_combined();
    const bool evaluated = active_->evaluate(candidate);
    if (either_way()) shapes_read_ += active_->shapes_combined() - combined;
    return evaluated;
  }

  // While packing with cuts as written, the moves change a cut's direction only with its chain
  // or its whole subtree: the current floorplan's curves taken either way choose every cut's
  // direction at once, and the search moves to the floorplan with the directions so chosen when
  // it costs less. One such evaluation costs a few hundred moves.
  void take_best_directions() {
    if (!either_curves_.evaluate(current_)) return;  // its curves grow too long
    either_curves_.keep();
    if (either_curves_.cost() >= current_cost_) return;
    stand_on(either_curves_.chosen_symbols());
    keep_if_best(current_cost_);
  }

  // Curves that take each cut either way grow long for modules of very different sizes, and each
  // move then costs as much as hundreds of ordinary ones. Once the last stage has combined more
  // shapes than it allows, it goes back to the best floorplan and takes the rest of its moves
  // with cuts as written.
  void take_cuts_as_written() {
    active_ = &curves_;
    stand_on(best_);
  }

  // The members lie by alignment, the widest first, so that the search's state is not padded.
  const std::vector<leaf_shapes>& leaves_;
  shape_curves* active_ = &curves_;
  shape_curves curves_;         // cuts as written
  shape_curves either_curves_;  // cuts either way, for the last stage
  fixed_outline aim_;           // what the curves aim at; of no sides while they do not
  // The best floorplan as last placed for an observer (on best_curves_, of its own), its cost
  // and topology, and after how many changes of the best.
  std::optional<placement> placed_best_;
  long double placed_best_cost_ = 0;
  long double current_cost_ = 0;
  long double best_cost_ = 0;
  // A best cost at which a stage ends: the outline's area while aimed at it, the area of a
  // grid of no dead space once one is found, else none.
  long double stop_cost_ = NO_STOP_COST;
  // How far the best lies past the outline while the cost measures it (0: it fits); without
  // end until it is known.
  long double best_excess_ = HUGE_VALL;
  std::unique_ptr<shape_curves> best_curves_;
  std::string placed_best_topology_;
  long best_changes_ = 0;
  long placed_best_changes_ = 0;
  const topology_writer& write_;
  const draw_function& draw_;
  floorplan_cost* cost_;
  floorplan_cost* const given_cost_;  // the cost the search was given
  const thorough_schedule schedule_;
  floorplan_cost area_alone_;  // the cost while packing into the outline
  symbols current_;
  symbols candidate_;  // the move being tried; its storage serves every move
  symbols best_;
  std::size_t shapes_read_ = 0;  // combined either way for an observer that reads candidates
  int current_repeats_ = 0;      // repeated cuts of current_
  // Exchanges of the last stage with an incremental lower bound, and those that passed their
  // limits on it.
  int with_lower_bound_ = 0;
  int on_lower_bound_ = 0;
  int taken_ = 0;           // moves taken by the last stage, of its last_moves_ moves
  int last_moves_ = 0;      // none yet: the first stage evaluates every move in place
  const bool sized_;        // some leaf is a soft block's: see finish
  const bool mostly_soft_;  // half the leaves or more are: see polish
};

}  // namespace

void anneal_thorough(const symbols& start_topology, const std::vector<leaf_shapes>& leaves,
                     const topology_writer& write, std::ostream& out, const draw_function& draw,
                     run_observer* observer, bool shuffle, floorplan_cost* cost,
                     const aspect_bounds& bounds, const thorough_schedule& schedule) {
  floorplan_cost area_alone;
  thorough_search(leaves, write, draw, cost != nullptr ? *cost : area_alone, bounds, schedule)
      .run(start_topology, shuffle, out, observer);
}

void anneal_thorough(const std::string& start_topology, node* const* modules, std::ostream& out,
                     const draw_function& draw, run_observer* observer, bool shuffle) {
  const topology_writer write = [](const symbols& topology) { return characters_of(topology); };
  anneal_thorough(symbols_of(start_topology), module_leaves(modules), write, out, draw, observer,
                  shuffle);
}

int repeated_cuts(const std::string& topology) { return repeated_cuts(symbols_of(topology)); }

std::string thorough_move(const std::string& topology, const draw_function& draw) {
  return characters_of(thorough_move(symbols_of(topology), draw));
}

int thorough_move(const std::string& topology, int repeats, const draw_function& draw,
                  std::string& moved, move_made* made) {
  symbols coded_move;
  const int moved_repeats = thorough_move(symbols_of(topology), repeats, draw, coded_move, made);
  moved = characters_of(coded_move);
  return moved_repeats;
}

bool exchange_move(const std::string& topology, const draw_function& draw, std::string& moved,
                   move_made& made) {
  symbols coded_move;
  const bool found = exchange_move(symbols_of(topology), draw, coded_move, made);
  if (found) moved = characters_of(coded_move);
  return found;
}

}  // namespace floorplan
