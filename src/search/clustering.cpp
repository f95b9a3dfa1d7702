#include "clustering.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>

namespace floorplan {

namespace {

// A weight shared by two clusters (or blocks), the first the lower number.
struct tie {
  std::size_t first = 0;
  std::size_t second = 0;
  double weight = 0;
};

// The ties of `ties` summed where they join the same two, in increasing order.
std::vector<tie> merged_ties(std::vector<tie> ties) {
  std::sort(ties.begin(), ties.end(), [](const tie& a, const tie& b) {
    return std::tie(a.first, a.second) < std::tie(b.first, b.second);
  });
  std::vector<tie> merged;
  for (const tie& each : ties) {
    if (!merged.empty() && merged.back().first == each.first &&
        merged.back().second == each.second) {
      merged.back().weight += each.weight;
    } else {
      merged.push_back(each);
    }
  }
  return merged;
}

// The ties of the nets between the clusters that `cluster_of` gives the blocks: each net of d
// clusters a clique of pairs of weight 1 / (d - 1).
std::vector<tie> net_ties(const netlist& blocks, const std::vector<std::size_t>& cluster_of) {
  std::vector<tie> ties;
  std::vector<std::size_t> reached;
  for (const net& each : blocks.nets) {
    reached.clear();
    for (const pin& at : each.pins) {
      if (cluster_of[at.block] != NO_CLUSTER) reached.push_back(cluster_of[at.block]);
    }
    std::sort(reached.begin(), reached.end());
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    if (reached.size() < 2 || reached.size() > CLUSTER_LARGEST_NET) continue;
    const double weight = 1.0 / static_cast<double>(reached.size() - 1);
    for (std::size_t i = 0; i < reached.size(); ++i) {
      for (std::size_t j = i + 1; j < reached.size(); ++j) {
        ties.push_back({reached[i], reached[j], weight});
      }
    }
  }
  return merged_ties(std::move(ties));
}

// Clusters being grouped: by number, the blocks each holds and their area.
struct grouping {
  std::vector<std::size_t> cluster_of;  // by block
  std::vector<std::vector<block_number>> members;
  std::vector<long double> area;
  long double most_area = 0;
  std::size_t most_members = 0;

  [[nodiscard]] std::size_t size() const { return members.size(); }
  [[nodiscard]] bool may_join(std::size_t a, std::size_t b) const {
    return area[a] + area[b] <= most_area && members[a].size() + members[b].size() <= most_members;
  }
  // The clusters in increasing area, the lower number first among equals.
  [[nodiscard]] std::vector<std::size_t> by_area() const {
    std::vector<std::size_t> order(size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return area[a] < area[b]; });
    return order;
  }

  // Joins each cluster with its partner in `partner` (itself when it has none). Returns
  // whether any joined.
  bool join(const std::vector<std::size_t>& partner) {
    std::vector<std::size_t> renumbered(size(), NO_CLUSTER);
    std::vector<std::vector<block_number>> joined_members;
    std::vector<long double> joined_area;
    for (std::size_t cluster = 0; cluster < size(); ++cluster) {
      const std::size_t other = partner[cluster];
      if (other < cluster) continue;  // joined already, from the lower number
      renumbered[cluster] = joined_members.size();
      joined_members.push_back(members[cluster]);
      joined_area.push_back(area[cluster]);
      if (other != cluster) {
        renumbered[other] = renumbered[cluster];
        joined_members.back().insert(joined_members.back().end(), members[other].begin(),
                                     members[other].end());
        joined_area.back() += area[other];
      }
    }
    const bool joined = joined_members.size() < size();
    for (std::size_t& cluster : cluster_of) {
      if (cluster != NO_CLUSTER) cluster = renumbered[cluster];
    }
    members = std::move(joined_members);
    area = std::move(joined_area);
    return joined;
  }

  // One round of the matching over the nets. Returns whether any two joined.
  bool match_by_nets(const netlist& blocks) {
    std::vector<std::vector<std::pair<std::size_t, double>>> neighbours(size());
    for (const tie& each : net_ties(blocks, cluster_of)) {
      neighbours[each.first].emplace_back(each.second, each.weight);
      neighbours[each.second].emplace_back(each.first, each.weight);
    }
    std::vector<std::size_t> partner(size(), NO_CLUSTER);
    for (const std::size_t cluster : by_area()) {
      if (partner[cluster] != NO_CLUSTER) continue;
      std::size_t best = NO_CLUSTER;
      double best_weight = 0;
      for (const auto& [other, weight] : neighbours[cluster]) {
        if (partner[other] != NO_CLUSTER || !may_join(cluster, other)) continue;
        // Among equal ties the smaller partner, so that the areas stay even.
        if (weight > best_weight ||
            (weight == best_weight && best != NO_CLUSTER && area[other] < area[best])) {
          best = other;
          best_weight = weight;
        }
      }
      if (best == NO_CLUSTER) continue;
      partner[cluster] = best;
      partner[best] = cluster;
    }
    for (std::size_t cluster = 0; cluster < size(); ++cluster) {
      if (partner[cluster] == NO_CLUSTER) partner[cluster] = cluster;
    }
    return join(partner);
  }

  // One round by size alone, for clusters no net ties: each joins the next larger one left.
  bool match_by_size() {
    std::vector<std::size_t> partner(size(), NO_CLUSTER);
    const std::vector<std::size_t> order = by_area();
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      const std::size_t cluster = order[i];
      if (partner[cluster] != NO_CLUSTER) continue;
      const std::size_t next = order[i + 1];
      if (partner[next] != NO_CLUSTER || !may_join(cluster, next)) continue;
      partner[cluster] = next;
      partner[next] = cluster;
    }
    for (std::size_t cluster = 0; cluster < size(); ++cluster) {
      if (partner[cluster] == NO_CLUSTER) partner[cluster] = cluster;
    }
    return join(partner);
  }
};

// Each hard and soft block of `blocks` a cluster of its own.
grouping single_blocks(const netlist& blocks) {
  grouping start;
  start.cluster_of.assign(blocks.size(), NO_CLUSTER);
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) continue;
    start.cluster_of[number] = start.members.size();
    start.members.push_back({number});
    start.area.push_back(blocks[number].area);
  }
  return start;
}

std::size_t floorplanned_blocks(const netlist& blocks) {
  return blocks.size() - blocks.count(block_kind::terminal);
}

}  // namespace

cluster_level cluster_blocks(const netlist& blocks, const clustering_plan& plan) {
  grouping groups = single_blocks(blocks);
  const std::size_t per_cluster = std::max<std::size_t>(plan.members_per_cluster, 1);
  const std::size_t aim = std::max<std::size_t>((groups.size() + per_cluster - 1) / per_cluster, 1);
  groups.most_area = plan.area_cap * blocks.block_area() / static_cast<long double>(aim);
  groups.most_members = std::max<std::size_t>(plan.most_members, 1);
  while (groups.size() > aim && groups.match_by_nets(blocks)) {
  }
  while (groups.size() > aim && groups.match_by_size()) {
  }
  // Numbered by first member, each cluster's members in increasing order.
  for (std::vector<block_number>& members : groups.members) {
    std::sort(members.begin(), members.end());
  }
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&groups](std::size_t a, std::size_t b) {
    return groups.members[a].front() < groups.members[b].front();
  });
  cluster_level level;
  level.cluster_of.assign(blocks.size(), NO_CLUSTER);
  for (const std::size_t cluster : order) {
    for (const block_number member : groups.members[cluster]) {
      level.cluster_of[member] = level.members.size();
    }
    level.members.push_back(std::move(groups.members[cluster]));
    level.area.push_back(groups.area[cluster]);
  }
  return level;
}

netlist coarse_benchmark(const netlist& below, const cluster_level& level, long double allowance) {
  netlist coarse;
  for (std::size_t cluster = 0; cluster < level.members.size(); ++cluster) {
    const std::string name = "#c" + std::to_string(cluster);
    const std::vector<block_number>& members = level.members[cluster];
    if (members.size() == 1) {
      block alone = below[members.front()];
      alone.name = name;
      coarse.add_block(alone);
    } else {
      coarse.add_block(soft_block(name, level.area[cluster] * (1 + allowance), CLUSTER_MIN_RATIO,
                                  CLUSTER_MAX_RATIO));
    }
  }
  // What each block of `below` is above: its cluster, or the terminal's own number there.
  std::vector<block_number> above = level.cluster_of;
  for (block_number number = 0; number < below.size(); ++number) {
    if (below[number].kind != block_kind::terminal) continue;
    above[number] = *coarse.add_block(terminal_block(below[number].name));
    if (below[number].position) coarse.set_position(above[number], *below[number].position);
  }
  std::vector<block_number> reached;
  for (const net& each : below.nets) {
    reached.clear();
    for (const pin& at : each.pins) reached.push_back(above[at.block]);
    std::sort(reached.begin(), reached.end());
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    if (reached.size() < 2) continue;
    net joined{each.name, {}};
    for (const block_number number : reached) joined.pins.push_back({number});
    coarse.nets.push_back(std::move(joined));
  }
  return coarse;
}

std::size_t nets_cut(const netlist& blocks, const cluster_level& level) {
  std::size_t cut = 0;
  for (const net& each : blocks.nets) {
    std::size_t first = NO_CLUSTER;
    for (const pin& at : each.pins) {
      const std::size_t cluster = level.cluster_of[at.block];
      if (cluster == NO_CLUSTER) continue;
      if (first == NO_CLUSTER) first = cluster;
      if (cluster != first) {
        ++cut;
        break;
      }
    }
  }
  return cut;
}

std::vector<cluster_level> cluster_hierarchy(const netlist& blocks, const clustering_plan& plan,
                                             long double allowance, std::vector<netlist>& coarse) {
  std::vector<cluster_level> levels;
  coarse.clear();
  // The netlist below the next level: `blocks`, then the last coarse one (by index, as
  // `coarse` grows).
  const auto below = [&]() -> const netlist& { return coarse.empty() ? blocks : coarse.back(); };
  while (floorplanned_blocks(below()) > plan.most_top_blocks) {
    cluster_level level = cluster_blocks(below(), plan);
    if (level.members.size() == floorplanned_blocks(below())) break;
    netlist above = coarse_benchmark(below(), level, allowance);
    coarse.push_back(std::move(above));
    levels.push_back(std::move(level));
  }
  return levels;
}

}  // namespace floorplan
