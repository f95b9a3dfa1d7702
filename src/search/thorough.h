// The lab's thorough search: an annealing over the same draws and report as the classic run,
// with the run's moves among its own, which evaluates each floorplan by its shape curves (every
// module in its best orientation), sets its temperatures from the modules themselves, and
// reports the best floorplan it saw.
//
// The schedule: a short random walk from the shuffled topology measures the mean uphill change
// of cost, and the start temperature makes such a change accepted with probability 0.95.
// Stages of THOROUGH_MOVES_PER_MODULE moves per module follow, the temperature falling by
// THOROUGH_COOLING after each. The stages stop when one accepts less than
// THOROUGH_FROZEN_ACCEPTANCE of its moves (moves that leave the cost as it was do not count),
// or when THOROUGH_PATIENCE stages in a row improve nothing once it accepts less than
// THOROUGH_COOL_ACCEPTANCE, and after THOROUGH_MAX_STAGES stages at most. A search whose cost
// weighs wirelength under an outline that its best floorplan still misses also stops once
// THOROUGH_NEARER_PATIENCE stages in a row, each accepting less than
// THOROUGH_NEARER_ACCEPTANCE, bring the best no nearer the outline: the packing that follows
// (see below) gives up the wirelength those stages still win. A last stage (see
// last_stage_moves) goes back to the best floorplan and searches around it at the temperature
// where the stages ended, with curves that take each cut either way: a floorplan's curve holds
// the shapes of every choice of its cuts' directions. Its moves exchange subtrees, as turns and
// the other moves mostly change only directions.
//
// Beyond THOROUGH_POLISH_MOST_MODULES names (more than a module file holds) such curves grow
// long and find little: the last stage takes cuts either way for as many moves as for
// THOROUGH_POLISH_MOST_MODULES modules at most, then goes back to the best floorplan with its
// cuts as written, as it does whenever its curves grow too long, and with them it cools. At the
// temperature where the stages ended, hundreds of blocks only wander above the best floorplan,
// and a descent from there still finds much: the rest of the stage's moves cool in
// THOROUGH_POLISH_COOLING_STEPS equal steps, the last at THOROUGH_POLISH_COLDEST of that
// temperature. A search whose cost weighs wirelength places every floorplan it reckons whole
// (one whose cost passes what the move may rise by before its wirelength is turned away
// unplaced): its last stage stays as long as for THOROUGH_POLISH_MOST_MODULES modules.
//
// Over a set of which soft blocks make half the names or more, each last stage takes
// 1 / THOROUGH_SOFT_POLISH_SHARE of its moves: soft blocks bend to their neighbours, and the best
// floorplan settles early. By area alone, a set of more than THOROUGH_SOFT_COOLING_ABOVE names
// cools by THOROUGH_SOFT_COOLING a stage: its many stages at the usual pace bought little (a
// cost that weighs wirelength keeps THOROUGH_COOLING: its nets came out longer).
// Its soft blocks are sized at the end (soft_sizing.h), and the report gives the sized placement's
// area.
//
// Over blocks all alike (equal hard blocks, or soft blocks of one area and bounds), each grid of
// their rows and columns (grid_topology) is a candidate for the best before the stages begin,
// and by area alone a grid of no dead space ends them.
//
// One whose best floorplan still misses its outline as the stages end packs it first: the curves
// aim at the outline (shape_curves::aim_at), a floorplan costing the least area of the box that
// holds both a root shape and the outline, and a last stage by that area alone,
// THOROUGH_PACKING_ROUNDS times as long as an area-only run's, searches from the best, at the
// stages' temperature as an area (over the cost's area_scale) but no hotter than
// THOROUGH_PACKING_HOTTEST of the outline's area per name; it ends once the best fits. Once it
// takes its cuts as written, every THOROUGH_PACKING_DIRECTIONS_EVERY moves the current floorplan
// is evaluated with its cuts either way, and the search moves to it with the directions so chosen
// when that costs less: the moves turn a cut only with its chain or its subtree. A packed
// floorplan that fits then has the cost seek a fit first (floorplan_cost::fit_first), which places
// no miss, for a weighted last stage THOROUGH_PACKED_POLISH_ROUNDS times as long as for
// THOROUGH_POLISH_MOST_MODULES modules from it: the first with cuts either way, the rest cooling
// with cuts as written, where the fit's wirelength keeps shortening
// (up to THOROUGH_INSIDE_MOST_BLOCKS blocks, an inside stage in its place: THOROUGH_INSIDE_MOVES
// moves with cuts as written, cooling in THOROUGH_POLISH_COOLING_STEPS equal steps from
// THOROUGH_INSIDE_WARMTH times the fit's cost down to THOROUGH_INSIDE_COLDEST of that, for the
// packing weighed no wirelength and the stages ended too cold to win it back); one that still
// misses ends the search. A cost with an outline that weighs no wirelength is
// aimed at the outline from the start: the stages and a last stage as long as the packing's
// minimise that box's area alone, and end once the best fits.
#ifndef FLOORPLAN_THOROUGH_H_
#define FLOORPLAN_THOROUGH_H_

#include <cstddef>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "anneal.h"
#include "floorplan.h"
#include "floorplan_cost.h"
#include "shape_curve.h"
#include "shape_limits.h"
#include "topology.h"

namespace floorplan {

constexpr int THOROUGH_MOVES_PER_MODULE = 20;
constexpr int THOROUGH_WALK_PER_MODULE = 10;
constexpr long double THOROUGH_START_ACCEPTANCE = 0.95L;
constexpr long double THOROUGH_COOLING = 0.9L;
constexpr long double THOROUGH_FROZEN_ACCEPTANCE = 0.002L;
constexpr int THOROUGH_PATIENCE = 20;
constexpr long double THOROUGH_COOL_ACCEPTANCE = 0.02L;
constexpr int THOROUGH_MAX_STAGES = 300;
constexpr int THOROUGH_NEARER_PATIENCE = 10;
constexpr long double THOROUGH_NEARER_ACCEPTANCE = 0.05L;
constexpr int THOROUGH_POLISH_PER_MODULE = 6000;
constexpr int THOROUGH_POLISH_MOST_MODULES = 35;
constexpr int THOROUGH_POLISH_PER_FURTHER_BLOCK = 12000;
constexpr int THOROUGH_POLISH_MOST_BLOCKS = 300;
constexpr int THOROUGH_POLISH_COOLING_STEPS = 10;
constexpr int THOROUGH_PACKING_ROUNDS = 2;
constexpr long double THOROUGH_PACKING_HOTTEST = 0.01L;
constexpr int THOROUGH_PACKING_DIRECTIONS_EVERY = 500;
constexpr long double THOROUGH_POLISH_COLDEST = 0.01L;
constexpr int THOROUGH_INSIDE_MOST_BLOCKS = 100;
constexpr int THOROUGH_PACKED_POLISH_ROUNDS = 2;
constexpr int THOROUGH_INSIDE_MOVES = 600000;
constexpr long double THOROUGH_INSIDE_WARMTH = 1.0L / 300;
constexpr long double THOROUGH_INSIDE_COLDEST = 0.1L;
constexpr int THOROUGH_SOFT_POLISH_SHARE = 4;
constexpr long double THOROUGH_SOFT_COOLING = 0.85L;
constexpr int THOROUGH_SOFT_COOLING_ABOVE = 100;
constexpr int THOROUGH_MOVE_ATTEMPTS = 64;
constexpr std::size_t THOROUGH_EITHER_WAY_SHAPES_PER_MOVE = 192;
constexpr int THOROUGH_EITHER_WAY_GRACE = 4096;

// The number of places where an operator follows the same operator. A topology without any is
// normalized: each slicing floorplan has one such topology, and the search keeps to them.
int repeated_cuts(const symbols& topology);
int repeated_cuts(const std::string& topology);

// The search's move from `topology`, drawn again while it would add a repeated cut. Three times
// in four it exchanges two subtrees, neither holding the other (two leaves are two names
// exchanged). Once in sixteen it turns a subtree over its diagonal: each of its operators
// becomes the other one. Else it makes one of the run's three moves or a step between
// neighbours: two names next to each other among the names exchanged, or a name and an
// operator side by side.
// After THOROUGH_MOVE_ATTEMPTS draws of a move that each fail, `topology` comes back as it is.
// REQUIRES: a valid postfix expression of three names or more.
symbols thorough_move(const symbols& topology, const draw_function& draw);
std::string thorough_move(const std::string& topology, const draw_function& draw);

// What a move did, where it is a move that the shape curves evaluate beside the topology it
// comes from: two subtrees exchanged (the positions they end at, the first before the second),
// or one turned over its diagonal (the position it ends at, in `first_end`).
struct move_made {
  enum { other, exchange, turn } kind = other;
  int first_end = -1;
  int second_end = -1;
};

// The same move written to `moved`, whose storage is reused, from a topology with `repeats`
// repeated cuts. Returns the repeated cuts of `moved`. Unless null, `made` tells what the move
// did.
// REQUIRES: repeats == repeated_cuts(topology); `moved` is another string than `topology`.
int thorough_move(const symbols& topology, int repeats, const draw_function& draw, symbols& moved,
                  move_made* made = nullptr);
int thorough_move(const std::string& topology, int repeats, const draw_function& draw,
                  std::string& moved, move_made* made = nullptr);

// The same move, with the same draws, but an exchange or a turn only told in `made`: `moved`
// then holds nothing to read until write_move writes it, when the move is wanted. A search that
// evaluates such moves beside the topology spares itself the copy of every move it turns down.
int draw_thorough_move(const symbols& topology, int repeats, const draw_function& draw,
                       symbols& moved, move_made& made);

// Writes to `moved` the exchange or the turn `made` of `topology`.
// REQUIRES: `made` told of a move from `topology`, not move_made::other; `moved` is another
// string than `topology`.
void write_move(const symbols& topology, const move_made& made, symbols& moved);

// The last stage's move from `topology`, written to `moved`: two subtrees exchanged, neither
// holding the other and not the two operands of one cut, drawn again while they are; `made`
// tells the exchange. Its curves take each cut either way, so the exchange may add a repeated
// cut. Returns false, with nothing in `moved` to read, after THOROUGH_MOVE_ATTEMPTS draws that
// each fail.
// REQUIRES: a valid postfix expression of three names or more.
bool exchange_move(const symbols& topology, const draw_function& draw, symbols& moved,
                   move_made& made);
bool exchange_move(const std::string& topology, const draw_function& draw, std::string& moved,
                   move_made& made);

// The grid of `names` in `rows` rows of `columns`, in their order: each row side by side from
// the left, the rows stacked from the bottom.
// REQUIRES: rows * columns == names.size(), at least 3.
symbols grid_topology(const symbols& names, std::size_t rows, std::size_t columns);

// The number of moves of the last stage over `names` names: THOROUGH_POLISH_PER_MODULE for each
// of the first THOROUGH_POLISH_MOST_MODULES, THOROUGH_POLISH_PER_FURTHER_BLOCK for each further
// one up to THOROUGH_POLISH_MOST_BLOCKS, and none for the names beyond.
int last_stage_moves(int names);

// Why the thorough search cannot run from `topology` over `modules`: a name with no module, or
// a module whose shape is not positive and finite. Empty when it can.
std::string thorough_fault(const std::string& topology, node* const* modules);

// How long the thorough search anneals: its stages of `moves_per_module` moves per name, each
// cooler by `cooling` (a set mostly of soft blocks keeps its own, see above), and its last
// stage and packing given 1 / `last_stage_share` of their moves. The defaults are the search
// described above; a search of many small sets whose floorplans only start another's (the
// multilevel search's clusters) takes a shorter one.
struct thorough_schedule {
  int moves_per_module = THOROUGH_MOVES_PER_MODULE;
  long double cooling = THOROUGH_COOLING;
  int last_stage_share = 1;
};

// How a search writes a topology of symbols in its report and for its observer.
using topology_writer = std::function<std::string(const symbols&)>;

// The whole thorough search from `start_topology` over numbered `leaves`, its topologies
// written by `write`: the same shuffle of 1 + SHUFFLE_MOVES moves (none when `shuffle` is
// false), the initial report, the stages, and the ending report of the best floorplan.
// `observer` is told of every move of the stages, as for the classic run. The search minimises
// `cost`, the area alone when null, under the aspect bounds `bounds`, on `schedule`; the
// reports give the floorplans' areas.
// REQUIRES: a valid postfix expression of three names or more, each naming a leaf with shapes;
// the schedule's moves per module and share at least 1, its cooling in (0, 1).
void anneal_thorough(const symbols& start_topology, const std::vector<leaf_shapes>& leaves,
                     const topology_writer& write, std::ostream& out = std::cout,
                     const draw_function& draw = std::rand, run_observer* observer = nullptr,
                     bool shuffle = true, floorplan_cost* cost = nullptr,
                     const aspect_bounds& bounds = {}, const thorough_schedule& schedule = {});

// The same search over a module file's modules, each name standing for its character's code.
// REQUIRES: thorough_fault(start_topology, modules) is empty.
void anneal_thorough(const std::string& start_topology, node* const* modules,
                     std::ostream& out = std::cout, const draw_function& draw = std::rand,
                     run_observer* observer = nullptr, bool shuffle = true);

}  // namespace floorplan

#endif  // FLOORPLAN_THOROUGH_H_
