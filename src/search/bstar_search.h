// The annealing over B*-trees: the same blocks, cost, draws, reports and observer seam as the
// thorough search, with the tree's moves in place of a topology's. A move gives one block other
// sides (a quarter turn, or another shape of a soft block), exchanges two blocks, or takes one
// block out and puts it back elsewhere. The cost is the area alone (penalised beyond the aspect
// bounds as the curves penalise it) or the weighted cost, asked of the measures of the packed
// floorplan.
//
// The schedule: a random walk of BSTAR_WALK_PER_BLOCK moves per block from the starting tree
// measures the mean uphill change of cost (and sets the weighted cost's normalisation): the
// start temperature makes such a change accepted with probability BSTAR_START_ACCEPTANCE, but is
// no hotter than BSTAR_START_SHARE of the least cost the walk met (most of a random walk's
// rises are far from any good floorplan). A search from a tree of the caller's (a floorplan
// read back as a tree, say) starts at BSTAR_SEEDED_SHARE of that tree's cost instead, from that
// tree (and with no walk at all where the cost is normalised already, running then
// BSTAR_SEEDED_LEAST_STAGES stages at least); any other from where the walk ended. Stages of
// BSTAR_MOVES_PER_BLOCK moves per block (BSTAR_MOST_MOVES_PER_STAGE at most: each move packs the
// whole tree) follow, the temperature falling by BSTAR_COOLING after each, until one accepts
// less than BSTAR_FROZEN_ACCEPTANCE of its moves or after BSTAR_MAX_STAGES stages; the report
// ends with the best floorplan seen.
#ifndef FLOORPLAN_BSTAR_SEARCH_H_
#define FLOORPLAN_BSTAR_SEARCH_H_

#include <iostream>
#include <string>
#include <vector>

#include "anneal.h"
#include "benchmark.h"
#include "bstar_tree.h"
#include "floorplan_cost.h"
#include "run_observer.h"
#include "shape_curve.h"
#include "shape_limits.h"
#include "thorough.h"

namespace floorplan {

constexpr int BSTAR_WALK_PER_BLOCK = 10;
constexpr long double BSTAR_START_ACCEPTANCE = 0.95L;
constexpr long double BSTAR_START_SHARE = 0.003L;
constexpr long double BSTAR_SEEDED_SHARE = 0.0002L;
constexpr int BSTAR_SEEDED_LEAST_STAGES = 10;
constexpr int BSTAR_MOVES_PER_BLOCK = 400;
constexpr int BSTAR_MOST_MOVES_PER_STAGE = 40000;
constexpr long double BSTAR_COOLING = 0.9L;
constexpr long double BSTAR_FROZEN_ACCEPTANCE = 0.0001L;
constexpr int BSTAR_MAX_STAGES = 120;

// The tree as the report writes it: in pre-order, each block's name followed, when it has
// children, by them in brackets, the left first, "-" for a child it lacks: "a[b c[- d]]".
std::string tree_text(const netlist& blocks, const bstar_tree& tree);

// One random move of `tree` over `leaves`, drawn from `draw`.
// REQUIRES: two nodes or more.
void bstar_move(bstar_tree& tree, const std::vector<leaf_shapes>& leaves,
                const draw_function& draw);

// Where a search starts: a tree of the caller's, else a tree of the blocks in number order;
// with `normalised`, the cost is normalised already (by the search the tree comes from), and
// the search keeps that normalisation, starting its stages from the tree with no walk. With a
// `fallback`, a floorplan of the caller's (the slicing search's ending, say), the search ends
// on it where its best tree, placed, costs more: then its ending report and the observer name
// that floorplan, its topology and its area.
struct bstar_start {
  const bstar_tree* tree = nullptr;
  bool normalised = false;  // REQUIRES: a tree given
  const recorded_floorplan* fallback = nullptr;
};

// The whole search over the blocks of `blocks` and their `leaves` (block_leaves): the initial
// report of the starting tree, the walk, the stages, and the ending report of the best
// floorplan; `observer` is told of every move. The search minimises `cost`, else the area
// penalised beyond the aspect `bounds`; the reports give the floorplans' areas.
// REQUIRES: two blocks with shapes or more; a starting tree, when given, over them all.
void anneal_bstar(const netlist& blocks, const std::vector<leaf_shapes>& leaves,
                  std::ostream& out = std::cout, const draw_function& draw = std::rand,
                  run_observer* observer = nullptr, floorplan_cost* cost = nullptr,
                  const bstar_start& start = {}, const aspect_bounds& bounds = {});

// The search a B*-tree run takes: first the thorough search over slicing floorplans from
// `start_topology` (written by `write`), its report and its steps left out; then its ending
// floorplan pushed left and down, read back as a tree (tree_of_placement), and the tree search
// from there (anneal_bstar), cool, under the cost as the slicing search normalised it. The
// report and the observer are the tree search's; its ending floorplan costs no more than the
// tree it starts from, and the run ends on the slicing search's own floorplan where the best tree
// costs more than it (placed, by `cost`): a B*-tree run never ends above the slicing one.
// REQUIRES: as anneal_thorough over `leaves`, and two blocks with shapes or more.
void anneal_bstar_from_slicing(const netlist& blocks, const std::vector<leaf_shapes>& leaves,
                               const symbols& start_topology, const topology_writer& write,
                               std::ostream& out, const draw_function& draw, run_observer* observer,
                               floorplan_cost* cost, const aspect_bounds& bounds);

}  // namespace floorplan

#endif  // FLOORPLAN_BSTAR_SEARCH_H_
