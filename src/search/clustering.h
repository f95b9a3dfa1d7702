// Blocks grouped into clusters by their connectivity and size, for a search that floorplans a
// large benchmark level by level. One level of clustering partitions the hard and soft blocks of
// a netlist: every such block lies in exactly one cluster, terminals in none, and a cluster's
// area is the sum of its members'. The coarse netlist of a level holds each cluster as one block
// (a soft block of its members' area and a little more, or its one member as it is), the nets
// among clusters and the terminals; clustering that netlist again gives the level above.
//
// The grouping is a heavy-edge matching over the nets, each net of d blocks a clique whose
// pairs weigh 1 / (d - 1): round after round, each cluster in increasing area joins the
// unmatched neighbour it shares the most weight with for their area together, within an area
// cap that keeps clusters balanced. Blocks that no net ties are grouped by size once the nets
// offer no more. Nothing is drawn: the clusters follow from the netlist alone.
#ifndef FLOORPLAN_CLUSTERING_H_
#define FLOORPLAN_CLUSTERING_H_

#include <cstddef>
#include <vector>

#include "benchmark.h"

namespace floorplan {

// How far one level coarsens and when the levels stop.
struct clustering_plan {
  // Levels are made while the netlist has more hard and soft blocks than this.
  std::size_t most_top_blocks = 500;
  // A level aims at this many members per cluster on average, and holds at most
  // `most_members` in one.
  std::size_t members_per_cluster = 20;
  std::size_t most_members = 32;
  // A cluster's area is at most this many times the mean a cluster would have at the aim.
  long double area_cap = 1.5L;
};

// Nets of more blocks than this tie none of them: their cliques would cost more than the
// matching and weigh next to nothing per pair.
constexpr std::size_t CLUSTER_LARGEST_NET = 64;
// The bounds on a cluster's height over width as a soft block of the level above.
constexpr long double CLUSTER_MIN_RATIO = 1.0L / 3;
constexpr long double CLUSTER_MAX_RATIO = 3;

// A marker of a block that lies in no cluster (a terminal).
constexpr std::size_t NO_CLUSTER = static_cast<std::size_t>(-1);

// One level of clusters over the blocks of a netlist.
struct cluster_level {
  // By block number of the netlist below: the cluster that holds it, NO_CLUSTER for a terminal.
  std::vector<std::size_t> cluster_of;
  // By cluster: its members' block numbers in increasing order, and their area together.
  std::vector<std::vector<block_number>> members;
  std::vector<long double> area;
};

// The clusters of one level over the hard and soft blocks of `blocks`, numbered in the order of
// their first members.
cluster_level cluster_blocks(const netlist& blocks, const clustering_plan& plan);

// The netlist of the clusters of `level` over `below`: cluster i is block i, named "#c" and
// its number; a cluster of one member is that block as it is, any other a soft block of its area
// times (1 + `allowance`) (room for the dead space of its own floorplan), of height over width
// from CLUSTER_MIN_RATIO to CLUSTER_MAX_RATIO. The terminals follow, named and placed as in
// `below`. Each net of `below` becomes a net over the clusters and terminals it reaches, its
// pins at their centres; a net that stays inside one cluster is dropped.
// REQUIRES: `level` is a level of clusters over `below`; allowance >= 0.
netlist coarse_benchmark(const netlist& below, const cluster_level& level, long double allowance);

// The number of nets of `blocks` that reach blocks of more than one cluster of `level`.
std::size_t nets_cut(const netlist& blocks, const cluster_level& level);

// The levels of clusters over `blocks`, from the blocks up, each over the coarse netlist of the
// one before, until a netlist has at most plan.most_top_blocks hard and soft blocks (none when
// `blocks` has no more) or a level merges nothing. `coarse` receives the coarse netlist of each
// level.
std::vector<cluster_level> cluster_hierarchy(const netlist& blocks, const clustering_plan& plan,
                                             long double allowance, std::vector<netlist>& coarse);

}  // namespace floorplan

#endif  // FLOORPLAN_CLUSTERING_H_
