// The multilevel search for benchmarks of thousands of blocks: the blocks are clustered level
// over level (clustering.h) until a few dozen clusters are left. From the bottom up, each
// cluster is floorplanned by the thorough search over its members, and offers the level above
// the shapes of that floorplan's root, as found and turned over its diagonal (cluster_leaf): a
// cluster is a block of several shapes there, each one its own floorplan can take. The top
// level is floorplanned with the run's cost, outline and aspect bounds; then, from the top down,
// each level is placed and every cluster's topology takes its leaf's place, as found or turned
// over as the level above placed it. So each level's floorplan is a slicing floorplan of its
// blocks, legal by construction, and no larger than the one above but for rounding.
//
// Each cluster is floorplanned on its own, from a draw source of its own seeded from the run's
// seed, its level and its number, so the clusters of a level may run on any number of threads
// and the outcome is the same bytes.
#ifndef FLOORPLAN_MULTILEVEL_H_
#define FLOORPLAN_MULTILEVEL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include "benchmark.h"
#include "clustering.h"
#include "placement.h"
#include "shape_curve.h"
#include "thorough.h"
#include "topology.h"

namespace floorplan {

// The least hard and soft blocks a benchmark needs for the multilevel search to cluster it;
// below, the flat search runs alone.
constexpr std::size_t MULTILEVEL_LEAST_BLOCKS = 300;

// Whether the multilevel search clusters `blocks`: more hard and soft blocks than
// MULTILEVEL_LEAST_BLOCKS.
inline bool multilevel_clusters(const netlist& blocks) {
  return blocks.size() - blocks.count(block_kind::terminal) > MULTILEVEL_LEAST_BLOCKS;
}
// Room for a cluster's own dead space, as a share of its members' area, in the soft block that
// stands for it in the coarse netlist of its level (what a refinement sees of the level; the
// search itself takes the shapes of the cluster's floorplan).
constexpr long double MULTILEVEL_ALLOWANCE = 0.06L;

// What a refinement of a whole level may do: change `topology`, a floorplan of `blocks` whose
// leaves are the level's block numbers, before the level is placed and the level below
// declustered from it. `leaves` are the shapes the level's blocks take there, by number (the
// blocks' own at level 0, each cluster's floorplan's above), and a refinement that draws draws
// from a source seeded with `seed`, the level's own (refinement_seed).
using level_refinement = std::function<void(std::size_t level, const netlist& blocks,
                                            const std::vector<leaf_shapes>& leaves,
                                            std::uint32_t seed, symbols& topology)>;

// How far a run has come: `done` of the `clusters` of level `level` floorplanned (the top level
// is one floorplan of its clusters).
struct multilevel_progress {
  std::size_t level = 0;
  std::size_t done = 0;
  std::size_t clusters = 0;
  std::size_t levels = 1;  // the top level's number + 1
};

// The progress line's text of `now`.
std::string progress_text(const multilevel_progress& now);

// The most shapes a cluster offers the level above.
constexpr std::size_t CLUSTER_LEAF_SHAPES = 12;

// The schedule of a cluster's search: the usual stages and half the usual last stage. The
// clusters' searches are nearly all of a run's time, and their last stages most of that; part
// of the half they spare buys searches of a small top from more seeds (MULTILEVEL_TOP_SEARCHES),
// which win back at the top about what the clusters lose (see docs/multilevel.md).
constexpr thorough_schedule MULTILEVEL_CLUSTER_SCHEDULE{THOROUGH_MOVES_PER_MODULE, THOROUGH_COOLING,
                                                        2};

// How many times the top level is searched, each from a seed of its own, the best kept; only
// as many as search MULTILEVEL_TOP_SEARCH_BLOCKS leaves together, one at least (a top of
// hundreds of clusters costs as much as the clusters below it, and one search of it packs well).
constexpr std::size_t MULTILEVEL_TOP_SEARCHES = 4;
constexpr std::size_t MULTILEVEL_TOP_SEARCH_BLOCKS = 600;

// A top of more clusters than MULTILEVEL_LARGE_TOP is searched once, on a shorter schedule of
// its own: half the moves per module and half the last stage. Its one search runs on one thread
// while the others wait, and on the usual schedule it was most of a run's time on eight
// threads; the shorter one costs some dead space (see docs/multilevel.md). A smaller top, as of
// 1000 or 3000 blocks, keeps the usual schedule and its several searches.
constexpr std::size_t MULTILEVEL_LARGE_TOP = 300;
constexpr thorough_schedule MULTILEVEL_LARGE_TOP_SCHEDULE{THOROUGH_MOVES_PER_MODULE / 2,
                                                          THOROUGH_COOLING, 2};

// What a run may judge a floorplan of the blocks by, lower is better.
using blocks_judge = std::function<long double(const placement&)>;

struct multilevel_plan {
  clustering_plan clustering;
  long double allowance = MULTILEVEL_ALLOWANCE;
  long double weight = 0;  // of wirelength beside area, as for the flat search
  std::optional<fixed_outline> outline;
  std::size_t jobs = 1;     // threads for the clusters of a level
  level_refinement refine;  // none: each level as declustered
  aspect_bounds bounds;     // of the floorplan, where no outline is given
  // The thorough search's schedule for each cluster of the blocks themselves (level 0); the
  // clusters of clusters and the top take the usual one.
  thorough_schedule schedule = MULTILEVEL_CLUSTER_SCHEDULE;
  std::size_t top_searches = MULTILEVEL_TOP_SEARCHES;
  // A top of more clusters than `large_top` is searched once on `large_top_schedule`; any
  // other on the usual schedule, `top_searches` times.
  std::size_t large_top = MULTILEVEL_LARGE_TOP;
  thorough_schedule large_top_schedule = MULTILEVEL_LARGE_TOP_SCHEDULE;
  // Where given, the top search kept is the one whose floorplan of the blocks, declustered and
  // refined, this finds least (ties: the lower number); else the least by the top's own cost.
  blocks_judge judge;
  // Told as each cluster's floorplan is done, from the thread that did it, one at a time.
  std::function<void(const multilevel_progress&)> progress;
};

struct multilevel_result {
  symbols topology;  // over the blocks' numbers, each cut in the direction chosen
  placement layout;  // of its chosen shape, each module's `block` its number
  std::vector<cluster_level> levels;
  std::vector<netlist> coarse;  // the netlist of each level's clusters
  // By level, the area of its floorplan placed over the shapes its clusters' floorplans offer
  // (the blocks' own at level 0): the level below offers each cluster's shape as placed above,
  // so it is never larger but for the rounding of the curves' sums.
  std::vector<long double> level_areas;
  // The steps each search of the top level took, by its number.
  std::vector<int> top_steps;
};

// The seed of the draw source of cluster `cluster` of level `level` (0 for the clusters of the
// blocks themselves) in a run seeded with `seed`: distinct clusters draw apart.
std::uint32_t cluster_seed(std::uint32_t seed, std::size_t level, std::size_t cluster);

// The seed of the refinement of level `level` in a run seeded with `seed`: apart from every
// cluster's and every top search's.
std::uint32_t refinement_seed(std::uint32_t seed, std::size_t level);

// The moves of the refinement of the floorplan of the blocks, per block. At this many, large1000
// gains most of what twice as many gain, for a tenth of the run's time (see docs/multilevel.md).
constexpr std::size_t MULTILEVEL_REFINEMENT_MOVES_PER_BLOCK = 100;

// The refinement the lab runs: the floorplan of the blocks (level 0) refined by `plan`'s outline,
// aspect bounds and weight (refinement.h), MULTILEVEL_REFINEMENT_MOVES_PER_BLOCK moves for each
// hard and soft block; the levels above as declustered.
level_refinement blocks_refinement(const multilevel_plan& plan);

// The judge the lab gives an area-alone run that ends compacted: the area of the floorplan as
// compacted (compaction.h), penalised beyond the aspect `bounds` as the search penalises it.
blocks_judge compacted_area_judge(const aspect_bounds& bounds);

// The topology of `topology` over clusters with each cluster's leaf replaced by the topology of
// its members in `inside` (over the members' places in its list of members, 0 first), over the
// members' numbers.
// REQUIRES: `inside` holds a valid topology over the members of each cluster of `level`.
symbols declustered(const symbols& topology, const cluster_level& level,
                    const std::vector<symbols>& inside);

// The floorplan of `topology` over the blocks of `blocks` with the shape that fits `outline`
// (of least area among those that fit; else the nearest miss), or, without one, the shape of
// least area within the aspect bounds.
// REQUIRES: a valid topology over every hard and soft block of `blocks`.
placement place_level(const netlist& blocks, const symbols& topology,
                      const std::optional<fixed_outline>& outline,
                      const aspect_bounds& bounds = {});
// The same over `leaves` by number.
placement place_leaves(const std::vector<leaf_shapes>& leaves, const symbols& topology,
                       const std::optional<fixed_outline>& outline, const aspect_bounds& bounds);

// The shapes a cluster whose members' leaves are `members` (by their places in its list) offers
// the level above, from its floorplan `topology` over them: the shapes of the floorplan's root
// and of the floorplan turned over its diagonal (every cut the other way; its sides `turned`)
// that no other beats in both sides, of height over width from CLUSTER_MIN_RATIO to
// CLUSTER_MAX_RATIO (and the least area among them in any case), evenly thinned to
// CLUSTER_LEAF_SHAPES. Its area is `area`, its members'.
// REQUIRES: a valid topology over every member.
leaf_shapes cluster_leaf(const std::vector<leaf_shapes>& members, const symbols& topology,
                         long double area);

// Floorplans `blocks` level by level as `plan` says, drawing from sources seeded from `seed`.
// REQUIRES: three hard or soft blocks at least; every one a leaf the curves can take.
multilevel_result multilevel_floorplan(const netlist& blocks, const multilevel_plan& plan,
                                       std::uint32_t seed);

// The regions of the top level's clusters in `layout`, a floorplan of `blocks` that the
// multilevel search made with `plan`: for each, the least box that holds its blocks (the
// clusters follow from the netlist alone, so they are made again here). None when `blocks` has
// too few blocks to cluster.
std::vector<rectangle> top_cluster_regions(const netlist& blocks, const multilevel_plan& plan,
                                           const placement& layout);

// The multilevel search as a run of the lab: the initial report of `start_topology` as placed
// (without a search), the search from a seed drawn once from `draw`, and the ending report of its
// floorplan; `observer` is told of both floorplans and of no step between, but noted() of the
// levels and the clusters done (progress_text), unless the plan has a progress of its own.
// Topologies are written by `write`.
// REQUIRES: what multilevel_floorplan requires; `start_topology` over every hard and soft block.
void anneal_multilevel(const netlist& blocks, const symbols& start_topology,
                       const multilevel_plan& plan, const topology_writer& write, std::ostream& out,
                       const draw_function& draw, run_observer* observer);

}  // namespace floorplan

#endif  // FLOORPLAN_MULTILEVEL_H_
