#include "multilevel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "draw_source.h"
#include "floorplan_cost.h"
#include "thorough.h"

namespace {

// A fit with the margin the weighted cost allows for the rounding of the curves' sums.
constexpr long double FIT_MARGIN = 1e-9L;

// Every hard and soft block of `blocks` side by side, in number order.
symbols side_by_side(const netlist& blocks) {
  symbols chain;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) continue;
    chain.push_back(static_cast<symbol>(number));
    if (chain.size() >= 2) chain.push_back(SIDE_BY_SIDE_CUT);
  }
  return chain;
}

// A topology written as the numbers of its leaves and the cuts' characters, and read back.
std::string numbered(const symbols& topology) {
  std::string text;
  for (const symbol code : topology) {
    if (!text.empty()) text += ' ';
    text += is_cut_operator(code) ? std::string(1, cut_character(code)) : std::to_string(code);
  }
  return text;
}
symbols read_numbered(const std::string& text) {
  symbols topology;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    topology.push_back(word == "H" || word == "V" ? cut_symbol(word[0])
                                                  : static_cast<symbol>(std::stol(word)));
  }
  return topology;
}

// The topology of the thorough search's best floorplan of the hard and soft blocks of `blocks`
// (numbered first) for `weight` and `outline`, from a draw source seeded with `seed`. One or two
// blocks need no search: two stand side by side in an outline wider than high, else stacked.
symbols search_topology(const netlist& blocks, long double weight,
                        const std::optional<fixed_outline>& outline, std::uint32_t seed) {
  symbols chain = side_by_side(blocks);
  if (chain.size() == 1) return chain;
  if (chain.size() == 3) {
    const bool wide = !outline || outline->width >= outline->height;
    return {chain[0], chain[1], wide ? SIDE_BY_SIDE_CUT : STACKED_CUT};
  }
  if (blocks.nets.empty()) weight = 0;
  std::unique_ptr<weighted_cost> cost;
  if (weight > 0 || outline) cost = std::make_unique<weighted_cost>(blocks, weight, outline);
  draw_source source(seed);
  ending_keeper ending;
  std::ostringstream report;  // the search's own report: only its ending floorplan is read
  anneal_thorough(chain, block_leaves(blocks), numbered, report, source.draw(), &ending, true,
                  cost.get());
  return read_numbered(ending.ending().topology);
}

// The middle of each block of `blocks` where `layout` places it, by number; a terminal where it
// lies, or nowhere.
std::vector<std::optional<point>> block_middles(const netlist& blocks, const placement& layout) {
  std::vector<std::optional<point>> middles(blocks.size());
  for (const placed_module& module : layout.modules) {
    middles[static_cast<std::size_t>(module.block)] =
        point{module.shape.x + module.shape.width / 2, module.shape.y + module.shape.height / 2};
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) middles[number] = blocks[number].position;
  }
  return middles;
}

// The netlist of cluster `cluster` of `level` over `below`, to floorplan in `region`: its
// members as blocks 0 on, then one terminal for each cluster and terminal outside that its nets
// reach, where `around` places it (the middles of the clusters' regions above), seen from the
// region's corner. A net's pins outside that lie nowhere are left out.
netlist cluster_netlist(const netlist& below, const cluster_level& level, std::size_t cluster,
                        const rectangle& region, const std::vector<std::optional<point>>& around) {
  netlist inside;
  const std::vector<block_number>& members = level.members[cluster];
  std::map<block_number, block_number> own;  // a member's number below, its number inside
  for (const block_number member : members) own[member] = *inside.add_block(below[member]);
  // Outside, each terminal of `below` stands for itself, each other block for its cluster.
  std::map<std::pair<bool, std::size_t>, block_number> outside;
  for (const net& each : below.nets) {
    const bool touches = std::any_of(each.pins.begin(), each.pins.end(), [&](const pin& at) {
      return level.cluster_of[at.block] == cluster;
    });
    if (!touches) continue;
    net kept{each.name, {}};
    for (const pin& at : each.pins) {
      const std::size_t holder = level.cluster_of[at.block];
      if (holder == cluster) {
        pin moved = at;
        moved.block = own[at.block];
        kept.pins.push_back(moved);
        continue;
      }
      const bool terminal = holder == NO_CLUSTER;
      const std::size_t key = terminal ? at.block : holder;
      const std::optional<point>& where =
          around[terminal ? at.block : level.members[holder].front()];
      if (!where) continue;
      auto found = outside.find({terminal, key});
      if (found == outside.end()) {
        const std::string name = std::string(terminal ? "#t" : "#o") + std::to_string(key);
        const block_number number = *inside.add_block(terminal_block(name));
        inside.set_position(number, {where->x - region.x, where->y - region.y});
        found = outside.emplace(std::make_pair(terminal, key), number).first;
      }
      kept.pins.push_back({found->second});
    }
    if (kept.pins.size() >= 2) inside.nets.push_back(std::move(kept));
  }
  return inside;
}

// Runs `task` for every index below `count` on `jobs` threads, each index once.
void for_each_index(std::size_t count, std::size_t jobs,
                    const std::function<void(std::size_t)>& task) {
  jobs = std::max<std::size_t>(1, std::min(jobs, count));
  if (jobs == 1) {
    for (std::size_t index = 0; index < count; ++index) task(index);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(jobs);
  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (std::size_t job = 0; job < jobs; ++job) {
    threads.emplace_back([&, job] {
      try {
        for (std::size_t index = next++; index < count; index = next++) task(index);
      } catch (...) {
        failures[job] = std::current_exception();
        next = count;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace

std::uint32_t cluster_seed(std::uint32_t seed, std::size_t level, std::size_t cluster) {
  // A splitmix step over the three, so that neighbouring clusters' sources share nothing.
  std::uint64_t mixed = (static_cast<std::uint64_t>(seed) << 32) ^
                        (static_cast<std::uint64_t>(level) << 24) ^ cluster;
  mixed += 0x9e3779b97f4a7c15ULL;
  mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
  mixed ^= mixed >> 31;
  return static_cast<std::uint32_t>(mixed);
}

symbols declustered(const symbols& topology, const cluster_level& level,
                    const std::vector<symbols>& inside) {
  symbols whole;
  for (const symbol code : topology) {
    if (is_cut_operator(code)) {
      whole.push_back(code);
      continue;
    }
    const auto cluster = static_cast<std::size_t>(code);
    for (const symbol member : inside[cluster]) {
      whole.push_back(
          is_cut_operator(member)
              ? member
              : static_cast<symbol>(level.members[cluster][static_cast<std::size_t>(member)]));
    }
  }
  return whole;
}

placement place_level(const netlist& blocks, const symbols& topology,
                      const std::optional<fixed_outline>& outline) {
  shape_curves curves(block_leaves(blocks));
  curves.evaluate(topology);
  if (outline) {
    const std::vector<shape_point>& root = curves.root_curve();
    const long double most_width = outline->width * (1 + FIT_MARGIN);
    const long double most_height = outline->height * (1 + FIT_MARGIN);
    std::size_t best = 0;
    long double best_area = HUGE_VALL;
    for (std::size_t point = 0; point < root.size(); ++point) {
      const auto width = static_cast<long double>(root[point].width);
      const auto height = static_cast<long double>(root[point].height);
      const bool fits = width <= most_width && height <= most_height;
      // A fit's own area, else that of the least box that holds both the shape and the outline,
      // which no fit's exceeds.
      const long double area =
          fits ? width * height
               : std::max(width, outline->width) * std::max(height, outline->height);
      if (area < best_area) {
        best = point;
        best_area = area;
      }
    }
    curves.choose(best);
  }
  return curves.place();
}

multilevel_result multilevel_floorplan(const netlist& blocks, const multilevel_plan& plan,
                                       std::uint32_t seed) {
  multilevel_result result;
  result.levels = cluster_hierarchy(blocks, plan.clustering, plan.allowance, result.coarse);
  if (plan.outline && !result.levels.empty()) {
    // The outline's whitespace shared among the levels, less what the top level's own
    // floorplan leaves dead.
    const long double room = plan.outline->width * plan.outline->height / blocks.block_area() /
                             (1 + MULTILEVEL_TOP_DEAD);
    const long double shared =
        std::pow(std::max(room, 1.0L), 1.0L / static_cast<long double>(result.levels.size())) - 1;
    result.levels = cluster_hierarchy(blocks, plan.clustering, shared, result.coarse);
  }
  const std::size_t top = result.levels.size();
  const auto level_blocks = [&](std::size_t level) -> const netlist& {
    return level == 0 ? blocks : result.coarse[level - 1];
  };
  symbols topology = search_topology(level_blocks(top), plan.weight, plan.outline, seed);
  if (plan.refine) plan.refine(top, level_blocks(top), topology);
  placement layout = place_level(level_blocks(top), topology, plan.outline);
  for (std::size_t level = top; level-- > 0;) {
    const netlist& below = level_blocks(level);
    const cluster_level& clusters = result.levels[level];
    std::vector<rectangle> regions(clusters.members.size());
    for (const placed_module& module : layout.modules) {
      regions[static_cast<std::size_t>(module.block)] = module.shape;
    }
    const std::vector<std::optional<point>> around = block_middles(level_blocks(level + 1), layout);
    // Where each block below lies before its own cluster is floorplanned: the middle of its
    // cluster's region, or a terminal's own place.
    std::vector<std::optional<point>> below_around(below.size());
    for (block_number number = 0; number < below.size(); ++number) {
      const std::size_t holder = clusters.cluster_of[number];
      below_around[number] = holder == NO_CLUSTER ? below[number].position : around[holder];
    }
    std::vector<symbols> inside(clusters.members.size());
    for_each_index(clusters.members.size(), plan.jobs, [&](std::size_t cluster) {
      const rectangle& region = regions[cluster];
      const netlist own = cluster_netlist(below, clusters, cluster, region, below_around);
      inside[cluster] =
          search_topology(own, plan.weight, fixed_outline{region.width, region.height},
                          cluster_seed(seed, level, cluster));
    });
    topology = declustered(topology, clusters, inside);
    if (plan.refine) plan.refine(level, below, topology);
    layout = place_level(below, topology, plan.outline);
  }
  result.topology = std::move(topology);
  result.layout = std::move(layout);
  return result;
}

void anneal_multilevel(const netlist& blocks, const symbols& start_topology,
                       const multilevel_plan& plan, const topology_writer& write, std::ostream& out,
                       const draw_function& draw, run_observer* observer) {
  const placement initial = place_level(blocks, start_topology, plan.outline);
  const std::string initial_written = write(start_topology);
  const long double initial_area = initial.outline.width * initial.outline.height;
  write_initial_report(out, initial_written, initial_area);
  if (observer != nullptr) observer->started({nullptr, &initial, initial_written, initial_area});
  const auto seed = static_cast<std::uint32_t>(draw());
  const multilevel_result result = multilevel_floorplan(blocks, plan, seed);
  const std::string written = write(result.topology);
  const long double area = result.layout.outline.width * result.layout.outline.height;
  if (observer != nullptr) observer->finished({nullptr, &result.layout, written, area});
  write_ending_report(out, written, area);
}
