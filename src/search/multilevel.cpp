#include "multilevel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "compaction.h"
#include "draw_source.h"
#include "floorplan_cost.h"
#include "refinement.h"
#include "thorough.h"

namespace floorplan {

namespace {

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

// The leaves that have shapes, side by side in number order.
symbols side_by_side(const std::vector<leaf_shapes>& leaves) {
  symbols chain;
  for (std::size_t number = 0; number < leaves.size(); ++number) {
    if (leaves[number].shapes.empty()) continue;
    chain.push_back(static_cast<symbol>(number));
    if (chain.size() >= 2) chain.push_back(SIDE_BY_SIDE_CUT);
  }
  return chain;
}

// What one search of the multilevel run is given: the leaves to floorplan (those with shapes),
// the netlist whose nets and terminals its cost weighs (by the same numbers; none for a search
// by area alone), and the cost.
struct search_task {
  const std::vector<leaf_shapes>* leaves = nullptr;
  const netlist* blocks = nullptr;
  long double weight = 0;
  std::optional<fixed_outline> outline;
  aspect_bounds bounds;
  thorough_schedule schedule;
};

// A search's best floorplan, what it costs by the search's own cost, and the steps it took.
struct searched {
  symbols topology;
  long double cost = 0;
  int steps = 0;
};

// Keeps a search's ending floorplan and counts its steps.
class counted_ending : public ending_keeper {
 public:
  void stepped(const step_record& step) override { steps_ = step.step; }
  [[nodiscard]] int steps() const { return steps_; }

 private:
  int steps_ = 0;
};

// The thorough search's best floorplan of `task` from a draw source seeded with `seed`. One or
// two leaves need no search: two stand side by side in an outline wider than high, else stacked.
searched search_floorplan(const search_task& task, std::uint32_t seed) {
  symbols chain = side_by_side(*task.leaves);
  if (chain.size() == 1) return {chain};
  if (chain.size() == 3) {
    const bool wide = !task.outline || task.outline->width >= task.outline->height;
    return {{chain[0], chain[1], wide ? SIDE_BY_SIDE_CUT : STACKED_CUT}};
  }
  const long double weight = task.blocks == nullptr || task.blocks->nets.empty() ? 0 : task.weight;
  std::unique_ptr<floorplan_cost> cost = std::make_unique<floorplan_cost>();
  if (task.blocks != nullptr && (weight > 0 || task.outline)) {
    cost = std::make_unique<weighted_cost>(*task.blocks, weight, task.outline);
  }
  draw_source source(seed);
  counted_ending ending;
  std::ostringstream report;  // the search's own report: only its ending floorplan is read
  anneal_thorough(chain, *task.leaves, numbered, report, source.draw(), &ending, true, cost.get(),
                  task.bounds, task.schedule);
  searched best{read_numbered(ending.ending().topology), 0, ending.steps()};
  shape_curves curves(*task.leaves);
  curves.bound_aspect(task.bounds);
  curves.evaluate(best.topology);
  best.cost = cost->cost(curves);
  return best;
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

std::uint32_t refinement_seed(std::uint32_t seed, std::size_t level) {
  // Every cluster and top search mixes the run's seed as it is.
  return cluster_seed(~seed, level, 0);
}

blocks_judge compacted_area_judge(const aspect_bounds& bounds) {
  return [bounds](const placement& layout) {
    floorplan_cost area(bounds);
    const placement_cost cost = [&area](const placement& each) { return area.placed_cost(each); };
    const std::optional<placement> packed = compacted(layout, cost, std::nullopt);
    return cost(packed ? *packed : layout);
  };
}

level_refinement blocks_refinement(const multilevel_plan& plan) {
  refinement_plan refinement;
  refinement.weight = plan.weight;
  refinement.outline = plan.outline;
  refinement.bounds = plan.bounds;
  return
      [refinement](std::size_t level, const netlist& blocks, const std::vector<leaf_shapes>& leaves,
                   std::uint32_t seed, symbols& topology) {
        if (level != 0) return;
        refinement_plan own = refinement;
        own.moves = MULTILEVEL_REFINEMENT_MOVES_PER_BLOCK *
                    (blocks.size() - blocks.count(block_kind::terminal));
        refine_floorplan(blocks, leaves, topology, own, seed);
      };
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

placement place_leaves(const std::vector<leaf_shapes>& leaves, const symbols& topology,
                       const std::optional<fixed_outline>& outline, const aspect_bounds& bounds) {
  shape_curves curves(leaves);
  curves.bound_aspect(bounds);
  curves.evaluate(topology);
  if (outline) {
    std::size_t chosen = 0;
    outline_measure(curves.root_curve(), *outline, chosen);
    curves.choose(chosen);
  }
  return curves.place();
}

placement place_level(const netlist& blocks, const symbols& topology,
                      const std::optional<fixed_outline>& outline, const aspect_bounds& bounds) {
  return place_leaves(block_leaves(blocks), topology, outline, bounds);
}

namespace {

// The shapes of `root` and of `root` turned over its diagonal (those `turned`) that no other
// beats in both sides, in increasing width, so decreasing height.
std::vector<leaf_sides> mirrored_front(const std::vector<shape_point>& root) {
  std::vector<leaf_sides> candidates;
  candidates.reserve(2 * root.size());
  for (const shape_point& point : root) {
    const auto width = static_cast<long double>(point.width);
    const auto height = static_cast<long double>(point.height);
    candidates.push_back({width, height, false});
    candidates.push_back({height, width, true});
  }
  std::sort(candidates.begin(), candidates.end(), [](const leaf_sides& a, const leaf_sides& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  std::vector<leaf_sides> front;
  for (const leaf_sides& each : candidates) {
    if (front.empty() || each.height < front.back().height) front.push_back(each);
  }
  return front;
}

}  // namespace

leaf_shapes cluster_leaf(const std::vector<leaf_shapes>& members, const symbols& topology,
                         long double area) {
  shape_curves curves(members);
  curves.evaluate(topology);
  const std::vector<leaf_sides> front = mirrored_front(curves.root_curve());
  // The front is its own mirror: the shapes no wider than high are thinned, the rest mirror
  // them, so that a cluster turned over offers what it offers as found.
  std::vector<leaf_sides> upright;
  for (const leaf_sides& each : front) {
    if (each.width <= each.height) upright.push_back(each);
  }
  std::size_t least = 0;
  for (std::size_t i = 0; i < upright.size(); ++i) {
    if (upright[i].width * upright[i].height < upright[least].width * upright[least].height) {
      least = i;
    }
  }
  std::vector<std::size_t> within;
  for (std::size_t i = 0; i < upright.size(); ++i) {
    if (i == least || upright[i].height / upright[i].width <= CLUSTER_MAX_RATIO)
      within.push_back(i);
  }
  constexpr std::size_t half = CLUSTER_LEAF_SHAPES / 2;
  std::vector<std::size_t> chosen = within;
  if (within.size() > half) {
    // Evenly spread over those within the ratio, and the least area always among them.
    chosen = {least};
    for (std::size_t i = 0; i + 1 < half; ++i) {
      chosen.push_back(within[i * (within.size() - 1) / (half - 2)]);
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  }
  std::vector<leaf_sides> kept;
  kept.reserve(2 * chosen.size());
  for (const std::size_t i : chosen) kept.push_back(upright[i]);
  for (std::size_t i = chosen.size(); i-- > 0;) {
    const leaf_sides& each = upright[chosen[i]];
    if (each.width != each.height) kept.push_back({each.height, each.width, !each.turned});
  }
  leaf_shapes leaf;
  leaf.area = static_cast<double>(area);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    leaf.shapes.push_back({static_cast<double>(kept[i].width), static_cast<double>(kept[i].height),
                           static_cast<int>(i), -1, 0});
    leaf.sides.push_back(kept[i]);
  }
  return leaf;
}

namespace {

// What the levels below the top hand the way down: by level, each cluster's topology over its
// members' places, and the leaves of the netlist of each level (the blocks' own at level 0).
struct bottom_up {
  std::vector<std::vector<symbols>> inside;
  std::vector<std::vector<leaf_shapes>> leaves;
};

// Floorplans each cluster of `clusters` over the leaves `below_leaves` of the level below, on
// `plan.jobs` threads, and returns their topologies; `above` receives the clusters' leaves.
std::vector<symbols> floorplan_clusters(const std::vector<leaf_shapes>& below_leaves,
                                        const cluster_level& clusters, std::size_t level,
                                        std::size_t levels, const multilevel_plan& plan,
                                        std::uint32_t seed, std::vector<leaf_shapes>& above) {
  const std::size_t count = clusters.members.size();
  std::vector<symbols> inside(count);
  above.assign(count, leaf_shapes{});
  std::mutex told;
  std::size_t done = 0;
  for_each_index(count, plan.jobs, [&](std::size_t cluster) {
    const std::vector<block_number>& members = clusters.members[cluster];
    if (members.size() == 1) {
      inside[cluster] = {0};
      above[cluster] = below_leaves[members.front()];
    } else {
      // By area alone: the clusters follow the nets, so the nets within one are short
      // already, and a cluster packed loosely for them leaves the top level no room to fit.
      std::vector<leaf_shapes> own_leaves(members.size());
      for (std::size_t i = 0; i < members.size(); ++i) own_leaves[i] = below_leaves[members[i]];
      inside[cluster] = search_floorplan({&own_leaves,
                                          nullptr,
                                          0,
                                          std::nullopt,
                                          {},
                                          level == 0 ? plan.schedule : thorough_schedule{}},
                                         cluster_seed(seed, level, cluster))
                            .topology;
      above[cluster] = cluster_leaf(own_leaves, inside[cluster], clusters.area[cluster]);
    }
    if (plan.progress) {
      const std::lock_guard<std::mutex> lock(told);
      plan.progress({level, ++done, count, levels});
    }
  });
  return inside;
}

// How the top level of `clusters` clusters is searched: on which schedule, how many times.
struct top_search_plan {
  thorough_schedule schedule;
  std::size_t searches = 1;
};

// A large top (plan.large_top) once on its own shorter schedule; any other on the usual one,
// plan.top_searches times but only as many as search MULTILEVEL_TOP_SEARCH_BLOCKS leaves
// together. One search at least.
top_search_plan top_searching(const multilevel_plan& plan, std::size_t clusters) {
  if (clusters > plan.large_top) return {plan.large_top_schedule, 1};
  const std::size_t affordable = MULTILEVEL_TOP_SEARCH_BLOCKS / std::max<std::size_t>(clusters, 1);
  return {{}, std::clamp<std::size_t>(affordable, 1, std::max<std::size_t>(plan.top_searches, 1))};
}

// The searches of `task`, the top level `top` of a run seeded with `seed`, on `plan.jobs` threads
// as top_searching says, by number: search k draws from the seed a cluster numbered k would have
// there. Searches from several seeds, cheap beside the clusters', pack a small top tighter than
// one.
std::vector<searched> top_floorplans(search_task task, const multilevel_plan& plan,
                                     std::uint32_t seed, std::size_t top, std::vector<int>& steps) {
  const auto clusters = static_cast<std::size_t>(
      std::count_if(task.leaves->begin(), task.leaves->end(),
                    [](const leaf_shapes& leaf) { return !leaf.shapes.empty(); }));
  const top_search_plan searching = top_searching(plan, clusters);
  task.schedule = searching.schedule;
  std::vector<searched> tries(searching.searches);
  for_each_index(tries.size(), plan.jobs, [&](std::size_t index) {
    tries[index] = search_floorplan(task, cluster_seed(seed, top, index));
  });
  for (const searched& each : tries) steps.push_back(each.steps);
  return tries;
}

// The number of the least of `costs` (ties: the lower number).
std::size_t least_of(const std::vector<long double>& costs) {
  std::size_t best = 0;
  for (std::size_t index = 0; index < costs.size(); ++index) {
    if (costs[index] < costs[best]) best = index;
  }
  return best;
}

// The topology with every cut the other way: its floorplan turned over its diagonal.
symbols turned_over(symbols topology) {
  for (symbol& code : topology) {
    if (code == SIDE_BY_SIDE_CUT) {
      code = STACKED_CUT;
    } else if (code == STACKED_CUT) {
      code = SIDE_BY_SIDE_CUT;
    }
  }
  return topology;
}

// The floorplan of the blocks declustered from `topology`, a floorplan of the top level that
// `made` built the leaves of, each level refined as `plan` says on the way down: its topology
// into `result.topology`, its placement into `result.layout`, each level's area into
// `result.level_areas`.
void declustered_floorplan(const netlist& blocks, const multilevel_plan& plan, std::uint32_t seed,
                           const bottom_up& made, symbols topology, multilevel_result& result) {
  const std::size_t top = result.levels.size();
  const auto level_blocks = [&](std::size_t level) -> const netlist& {
    return level == 0 ? blocks : result.coarse[level - 1];
  };
  for (std::size_t level = top; level-- > 0;) {
    if (plan.refine) {
      plan.refine(level + 1, level_blocks(level + 1), made.leaves[level + 1],
                  refinement_seed(seed, level + 1), topology);
    }
    // Each cluster's floorplan as the level above placed it: as found, or turned over.
    const placement above =
        place_leaves(made.leaves[level + 1], topology, plan.outline, plan.bounds);
    result.level_areas[level + 1] = above.bounding_box.width * above.bounding_box.height;
    std::vector<symbols> chosen = made.inside[level];
    for (const placed_module& module : above.modules) {
      const auto cluster = static_cast<std::size_t>(module.block);
      if (module.turned && result.levels[level].members[cluster].size() > 1) {
        chosen[cluster] = turned_over(chosen[cluster]);
      }
    }
    topology = declustered(topology, result.levels[level], chosen);
  }
  if (plan.refine) plan.refine(0, blocks, made.leaves[0], refinement_seed(seed, 0), topology);
  result.layout = place_leaves(made.leaves[0], topology, plan.outline, plan.bounds);
  result.level_areas[0] = result.layout.bounding_box.width * result.layout.bounding_box.height;
  result.topology = std::move(topology);
}

// The floorplan of the blocks from the top search to keep of `tries`, into `result`: the least by
// the top's own cost, or, where the plan judges the blocks' floorplan, the one whose floorplan of
// the blocks the judge finds least (ties: the lower number), declustered once. The search of least
// cost at the top need not decluster to the least floorplan.
void keep_top(const netlist& blocks, const multilevel_plan& plan, std::uint32_t seed,
              const bottom_up& made, std::vector<searched>& tries, multilevel_result& result) {
  if (!plan.judge || tries.size() < 2) {
    std::vector<long double> costs;
    costs.reserve(tries.size());
    for (const searched& each : tries) costs.push_back(each.cost);
    declustered_floorplan(blocks, plan, seed, made, std::move(tries[least_of(costs)].topology),
                          result);
    return;
  }
  std::optional<multilevel_result> kept;
  long double kept_cost = 0;
  for (const searched& each : tries) {
    multilevel_result below = result;
    declustered_floorplan(blocks, plan, seed, made, each.topology, below);
    const long double judged = plan.judge(below.layout);
    if (!kept || judged < kept_cost) {
      kept_cost = judged;
      kept = std::move(below);
    }
  }
  result = std::move(*kept);
}

}  // namespace

multilevel_result multilevel_floorplan(const netlist& blocks, const multilevel_plan& plan,
                                       std::uint32_t seed) {
  multilevel_result result;
  result.levels = cluster_hierarchy(blocks, plan.clustering, plan.allowance, result.coarse);
  const std::size_t top = result.levels.size();
  const auto level_blocks = [&](std::size_t level) -> const netlist& {
    return level == 0 ? blocks : result.coarse[level - 1];
  };
  result.level_areas.resize(top + 1);
  bottom_up made;
  made.leaves.resize(top + 1);
  made.leaves[0] = block_leaves(blocks);
  for (std::size_t level = 0; level < top; ++level) {
    made.inside.push_back(floorplan_clusters(made.leaves[level], result.levels[level], level,
                                             top + 1, plan, seed, made.leaves[level + 1]));
    // The terminals of the level above have no shapes.
    made.leaves[level + 1].resize(level_blocks(level + 1).size());
  }
  if (plan.progress) plan.progress({top, 0, 1, top + 1});
  std::vector<searched> tries = top_floorplans(
      {&made.leaves[top], &level_blocks(top), plan.weight, plan.outline, plan.bounds, {}}, plan,
      seed, top, result.top_steps);
  keep_top(blocks, plan, seed, made, tries, result);
  return result;
}

std::vector<rectangle> top_cluster_regions(const netlist& blocks, const multilevel_plan& plan,
                                           const placement& layout) {
  std::vector<netlist> coarse;
  const std::vector<cluster_level> levels =
      cluster_hierarchy(blocks, plan.clustering, plan.allowance, coarse);
  if (levels.empty()) return {};
  std::vector<rectangle> regions(levels.back().members.size());
  std::vector<bool> seen(regions.size(), false);
  for (const placed_module& module : layout.modules) {
    auto holder = static_cast<std::size_t>(module.block);
    for (const cluster_level& level : levels) holder = level.cluster_of[holder];
    rectangle& region = regions[holder];
    const rectangle& shape = module.shape;
    if (!seen[holder]) {
      region = shape;
      seen[holder] = true;
      continue;
    }
    const long double right = std::max(region.x + region.width, shape.x + shape.width);
    const long double top = std::max(region.y + region.height, shape.y + shape.height);
    region.x = std::min(region.x, shape.x);
    region.y = std::min(region.y, shape.y);
    region.width = right - region.x;
    region.height = top - region.y;
  }
  return regions;
}

std::string progress_text(const multilevel_progress& now) {
  const std::string level =
      "multilevel, level " + std::to_string(now.level + 1) + " of " + std::to_string(now.levels);
  if (now.level + 1 == now.levels) return level + ": the top floorplan of the clusters";
  return level + ": " + std::to_string(now.done) + " of " + std::to_string(now.clusters) +
         " clusters floorplanned";
}

void anneal_multilevel(const netlist& blocks, const symbols& start_topology,
                       const multilevel_plan& plan, const topology_writer& write, std::ostream& out,
                       const draw_function& draw, run_observer* observer) {
  multilevel_plan told = plan;
  if (observer != nullptr && !told.progress) {
    told.progress = [observer](const multilevel_progress& now) {
      observer->noted(progress_text(now));
    };
  }
  const placement initial = place_level(blocks, start_topology, told.outline, told.bounds);
  const std::string initial_written = write(start_topology);
  const long double initial_area = initial.bounding_box.width * initial.bounding_box.height;
  write_initial_report(out, initial_written, initial_area);
  if (observer != nullptr) observer->started({nullptr, &initial, initial_written, initial_area});
  const auto seed = static_cast<std::uint32_t>(draw());
  const multilevel_result result = multilevel_floorplan(blocks, told, seed);
  const std::string written = write(result.topology);
  const long double area = result.layout.bounding_box.width * result.layout.bounding_box.height;
  if (observer != nullptr) observer->finished({nullptr, &result.layout, written, area});
  write_ending_report(out, written, area);
}

}  // namespace floorplan
