// The search a run takes, reached by its value (run_search), and many starts of it: the runs
// from seeds S, S+1, ..., each exactly the run that its seed makes alone, spread over threads. Each
// start draws from a generator of its own and builds its own trees and curves; the modules are only
// read. What a start yields depends on its seed alone, so the outcomes, and the start picked from
// them, are the same whatever the number of threads.
#ifndef FLOORPLAN_STARTS_H_
#define FLOORPLAN_STARTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "anneal.h"
#include "benchmark.h"
#include "floorplan.h"
#include "floorplan_cost.h"
#include "multilevel.h"
#include "search_kind.h"
#include "shape_curve.h"
#include "shape_limits.h"
#include "thorough.h"

namespace floorplan {

struct placement;

// What every start of a module file's run runs: the search and where it starts, over modules
// that no start writes.
struct start_plan {
  node* const* modules = nullptr;
  std::string start_topology;
  search_kind search = search_kind::classic;  // classic or thorough
  bool shuffle = true;                        // false: the run starts from start_topology as it is
};

// The run of `plan` on `draw`, its report written to `out` and told to `observer` when given.
// REQUIRES: plan.search classic or thorough (std::invalid_argument otherwise).
void run_search(const start_plan& plan, std::ostream& out, const draw_function& draw,
                run_observer* observer = nullptr);

// What a search over a benchmark's blocks runs from: the blocks and their leaves
// (block_leaves), the slicing searches' starting topology and how they write one, the cost
// (the area alone when null) and the aspect bounds, and the multilevel search's own plan.
// Nothing here is written by the search, so that many starts share one plan.
struct block_plan {
  search_kind search = search_kind::thorough;  // any but classic
  const netlist* blocks = nullptr;
  const std::vector<leaf_shapes>* leaves = nullptr;
  symbols start_topology;
  topology_writer write;
  bool shuffle = true;  // false: the slicing search starts from start_topology as it is
  aspect_bounds bounds;
  multilevel_plan multilevel;
};

// The search `plan` names over its blocks, minimising `cost` (the area alone when null), on
// `draw`, its report written to `out` and told to `observer` when given; by area alone, the
// area penalised beyond the plan's aspect bounds.
// REQUIRES: plan.search not classic (std::invalid_argument otherwise); plan.blocks and
// plan.leaves set.
void run_search(const block_plan& plan, floorplan_cost* cost, std::ostream& out,
                const draw_function& draw, run_observer* observer = nullptr);

// A search as a start runs it: its report written to `out`, its draws from `draw`, told to
// `observer` when given; a search that weighs more than area says how in `weighing`, when
// given: a start's cost divides by the means of its own first walk. It may be run on many
// threads at once, so it writes nothing it shares.
using start_search =
    std::function<void(std::ostream& out, const draw_function& draw, run_observer* observer,
                       std::optional<cost_weighing>* weighing)>;

struct start_outcome;
// What a start reckons of its ending floorplan beside its cost, written into its `outcome`: its
// wirelength, say, or whether it fits an outline.
using ending_measure = std::function<void(const placement& ending, start_outcome& outcome)>;

// `plan` as a search of its own.
start_search search_of(const start_plan& plan);

// What one start yielded.
struct start_outcome {
  long double initial_cost = 0;  // of the shuffled floorplan
  long double ending_cost = 0;   // of the floorplan that the report ends with
  long double dead_share = 0;    // of the ending floorplan's area, dead space (0 to 1)
  // Of the ending floorplan, where the start reckons one (a benchmark's nets); else not a number.
  long double wirelength = std::numeric_limits<long double>::quiet_NaN();
  double seconds = 0;  // wall time of the start on its thread
  std::string report;  // what the run printed
  std::uint32_t seed = 0;
  // Whether the ending floorplan lies inside the outline the run was to fit; true without one.
  bool fits = true;
  // Of an ending floorplan that misses its outline, the penalty for how far; else 0.
  long double miss_penalty = 0;
  // How the search weighed its costs; none for the area alone.
  std::optional<cost_weighing> weighing;
  // The ending floorplan's sides as placed.
  long double width = 0;
  long double height = 0;
};

// The run of `search` seeded with `seed`, on a generator of its own: its report is what the
// run prints after std::srand(seed). With `measure`, the outcome holds what it reckons of the
// ending floorplan.
start_outcome run_start(const start_search& search, std::uint32_t seed,
                        const ending_measure& measure = {});
start_outcome run_start(const start_plan& plan, std::uint32_t seed);

// How far the starts have come, as told to a watcher.
struct starts_progress {
  int done = 0;
  int count = 0;
  // The ending cost of the start that best_start would pick of those done; meaningful once one
  // is done.
  long double best_cost = 0;
};

// Runs `run_one` for the seeds first_seed to first_seed + count - 1 on `jobs` threads, and
// returns what each yielded, in seed order, with its seconds filled in. `watch`, when given, is
// called on the calling thread every fraction of a second and once a start ends; it must not
// block for long. An exception thrown by a start or by `watch` is thrown again here once every
// thread ended.
// REQUIRES: count >= 1, jobs >= 1, first_seed + count - 1 <= 4294967295.
std::vector<start_outcome> run_starts(
    std::uint32_t first_seed, int count, int jobs,
    const std::function<start_outcome(std::uint32_t)>& run_one,
    const std::function<void(const starts_progress&)>& watch = {});

// The cost by which each of `outcomes` is chosen among them, in their order: the ending cost,
// or for starts that weighed more than area the cost they minimised, reckoned again under one
// normalisation, the means of every start's own: the mean A0 and the mean L0. A miss costs as
// the search fitting first reckons it, less the mark every start shares: its area over A0 and
// its penalty.
std::vector<long double> choice_costs(const std::vector<start_outcome>& outcomes);

// The start to report: one that fits its outline before any that does not, then the least
// cost of choice_costs, ties to the lower seed; a cost that is not a number loses to any that
// is.
// REQUIRES: `outcomes` not empty, in seed order.
std::size_t best_start(const std::vector<start_outcome>& outcomes);

}  // namespace floorplan

#endif  // FLOORPLAN_STARTS_H_
