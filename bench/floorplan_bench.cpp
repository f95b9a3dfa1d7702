// Speed of the annealing step's parts and of whole runs, the quality and time of the searches
// over the example, sets of spread blocks and sets whose curves grow long, reading a benchmark
// of 300 blocks, the lab's run on benchmarks, and many starts on many threads.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "anneal.h"
#include "benchmark.h"
#include "bookshelf.h"
#include "console.h"
#include "floorplan.h"
#include "lab.h"
#include "lab_benchmark.h"
#include "lab_options.h"
#include "starts.h"
#include "thorough.h"

using namespace floorplan;

namespace {

// The example input's modules.
constexpr const char* EXAMPLE =
    "1 12 1.5 2 8 0.5 3 20 1.25 4 6 0.75 5 15 2 6 9 1 7 24 1.5 8 4.5 0.5 9 10 0.8 a 16 1 "
    "b 30 1.2 c 7.5 1.5 d 5 0.6 e 18 2 f 11 0.9 g 14 1.4 i 9.5 0.7 j 22 1.1 k 6.5 1.3 "
    "l 13 0.5";

draw_function seeded_draws(std::mt19937& random) {
  return [&random] { return static_cast<int>(random() >> 1); };
}

// The example's modules and a seeded source of draws, as the benchmarks over them start.
struct example_bench {
  example_bench() {
    std::istringstream in(EXAMPLE);
    read_modules(in, modules);
  }
  module_table modules;
  std::mt19937 random{1};
  const draw_function draw = seeded_draws(random);
};

void bm_randomize(benchmark::State& state) {
  std::mt19937 random(1);
  const draw_function draw = seeded_draws(random);
  std::string topology = START_TOPOLOGY;
  for (auto _ : state) {
    topology = randomize(topology, draw);
    benchmark::DoNotOptimize(topology);
  }
}
BENCHMARK(bm_randomize);

void bm_build_and_evaluate(benchmark::State& state) {
  example_bench example;
  module_table& modules = example.modules;
  const draw_function& draw = example.draw;
  const std::string topology = shuffled(START_TOPOLOGY, draw);
  for (auto _ : state) {
    tree root;
    create_tree(&root, topology, modules.slots());
    cost(&root, topology, modules.slots());
    benchmark::DoNotOptimize(root.block->x[0]);
  }
}
BENCHMARK(bm_build_and_evaluate);

// One annealing step: a move, a new tree built and evaluated, the test, the cooling.
void bm_anneal_step(benchmark::State& state) {
  example_bench example;
  module_table& modules = example.modules;
  const draw_function& draw = example.draw;
  annealing_run run;
  start_run(run, modules.slots(), draw);
  for (auto _ : state) {
    // The schedule's temperatures, over and over, so that the acceptance stays as in a run.
    if (run.temperature <= FINAL_TEMPERATURE) run.temperature = INITIAL_TEMPERATURE;
    benchmark::DoNotOptimize(anneal_step(run, modules.slots(), draw));
  }
}
BENCHMARK(bm_anneal_step);

// A whole run as floorplan performs it: the shuffle, 20713 steps and the report.
void bm_whole_run(benchmark::State& state) {
  example_bench example;
  module_table& modules = example.modules;
  const draw_function& draw = example.draw;
  for (auto _ : state) {
    annealing_run run;
    std::ostringstream report;
    anneal(run, modules.slots(), report, draw);
    benchmark::DoNotOptimize(run.current_cost);
  }
}
BENCHMARK(bm_whole_run)->Unit(benchmark::kMillisecond);

// A module set of `count` blocks with areas from 10 to 10 * `area_spread` and aspect ratios from
// 1 / `widest_ratio` to `widest_ratio`, both spread evenly on a log scale. As in real designs by
// default: the largest block about 15 times the smallest, ratios from 0.25 to 4.
std::string spread_modules(unsigned seed, int count, double area_spread = 15,
                           double widest_ratio = 4) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> log_area(0, std::log(area_spread));
  std::uniform_real_distribution<double> log_ratio(std::log(1 / widest_ratio),
                                                   std::log(widest_ratio));
  const std::string names = "0123456789abcdefgijklmnopqrstuvwxyzABCDEF";
  std::ostringstream text;
  for (int i = 0; i < count; ++i) {
    text << names[i] << ' ' << 10 * std::exp(log_area(random)) << ' ' << std::exp(log_ratio(random))
         << '\n';
  }
  return text.str();
}

// The module sets, by the first argument of a benchmark: 0 the example's twenty modules, 3 to 35
// a set of that many spread blocks; below 0, sets whose curves taken either way grow long (see
// module_text).
constexpr int EQUAL_SQUARES = -1;   // 35 squares of area 10
constexpr int EXTREME_RATIOS = -2;  // bench/sets/extreme_ratios.txt: ratios 0.002 to 700
constexpr int WIDE_SPREAD = -10;    // -11 to -19: 35 blocks, areas spread 1e4, ratios 1e-3 to 1e3
constexpr int SMALL_WIDE_SPREAD = -20;  // -21 to -29: the same with 20 blocks

std::string read_case(const std::string& name) {
  std::ifstream in(std::string(FLOORPLAN_SOURCE_DIR "/bench/sets/") + name);
  if (!in) throw std::runtime_error("cannot read the module set " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string module_text(int set) {
  if (set == 0) return EXAMPLE;
  if (set > 0) return spread_modules(100 + static_cast<unsigned>(set), set);
  if (set == EQUAL_SQUARES) {
    std::string text;
    for (int i = 0; i < 35; ++i)
      text += std::string(1, "0123456789abcdefgijklmnopqrstuvwxyz"[i]) + " 10 1\n";
    return text;
  }
  if (set == EXTREME_RATIOS) return read_case("extreme_ratios.txt");
  const bool small = set <= SMALL_WIDE_SPREAD;
  const auto seed = static_cast<unsigned>((small ? SMALL_WIDE_SPREAD : WIDE_SPREAD) - set);
  return spread_modules(seed, small ? 20 : 35, 1e4, 1e3);
}

// Reads a module set into `modules` and returns the topology the searches start from: all the
// blocks side by side (the built-in topology for the example). Warnings are left out: the
// extreme case holds a module beyond the 35th.
std::string load_module_set(int set, module_table& modules) {
  std::istringstream in(module_text(set));
  std::ostringstream warnings;
  read_modules(in, modules, warnings);
  std::string fault;
  return set == 0 ? std::string(START_TOPOLOGY) : chain_of_all_modules(modules.slots(), fault);
}

// The Ending Cost over the module area, the median over seeds 1 to N (the second argument), for
// one search over one set (the first argument, see module_text). Reported as the counter
// "cost_per_area".
void search_quality(benchmark::State& state, bool thorough) {
  module_table modules;
  const std::string start = load_module_set(static_cast<int>(state.range(0)), modules);
  long double module_area = 0;
  for (int i = 0; i < modules.size(); ++i) module_area += modules.slots()[i]->area;
  const auto seeds = static_cast<unsigned>(state.range(1));
  std::vector<double> ratios;
  for (auto _ : state) {
    ratios.clear();
    for (unsigned seed = 1; seed <= seeds; ++seed) {
      std::srand(seed);
      std::ostringstream report;
      if (thorough) {
        run_search({modules.slots(), start, search_kind::thorough}, report, std::rand);
      } else {
        run_search({modules.slots(), start, search_kind::classic}, report, std::rand);
      }
      const std::string text = report.str();
      const double cost = std::stod(text.substr(text.find("Ending Cost: ") + 13));
      ratios.push_back(cost / static_cast<double>(module_area));
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["cost_per_area"] = ratios[ratios.size() / 2];
}

void bm_classic_quality(benchmark::State& state) { search_quality(state, false); }
void bm_thorough_quality(benchmark::State& state) { search_quality(state, true); }
BENCHMARK(bm_classic_quality)
    ->ArgsProduct({{0, 30, 33, 35}, {5}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bm_thorough_quality)
    ->ArgsProduct({{0, 30, 33, 35}, {5, 15}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The sets whose curves grow long: the extreme ratios, three wide spreads of 35 and one of 20.
BENCHMARK(bm_thorough_quality)
    ->ArgsProduct({{EXTREME_RATIOS, WIDE_SPREAD - 1, WIDE_SPREAD - 2, WIDE_SPREAD - 3,
                    SMALL_WIDE_SPREAD - 1},
                   {5}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One thorough search of 33 spread modules.
void bm_thorough_run_33(benchmark::State& state) {
  module_table modules;
  const std::string start = load_module_set(33, modules);
  unsigned seed = 0;
  for (auto _ : state) {
    std::srand(++seed);
    std::ostringstream report;
    anneal_thorough(start, modules.slots(), report);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(bm_thorough_run_33)->Unit(benchmark::kMillisecond);

// Reading the 300-block set of bench/sets: its blocks, nets and terminal positions.
void bm_read_bookshelf_300(benchmark::State& state) {
  const auto text_of = [](const std::string& extension) {
    std::ifstream file(FLOORPLAN_SOURCE_DIR "/bench/sets/hard300" + extension);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  };
  const std::string blocks_text = text_of(".blocks");
  const std::string nets_text = text_of(".nets");
  const std::string pl_text = text_of(".pl");
  for (auto _ : state) {
    netlist blocks;
    std::istringstream blocks_in(blocks_text);
    std::istringstream nets_in(nets_text);
    std::istringstream pl_in(pl_text);
    const bool read = read_blocks(blocks_in, blocks, std::cerr, "hard300.blocks").ok() &&
                      read_nets(nets_in, blocks, std::cerr, "hard300.nets").ok() &&
                      read_placement(pl_in, blocks, std::cerr, "hard300.pl").ok();
    if (!read || blocks.size() != 348) state.SkipWithError("the 300-block set did not read");
    benchmark::DoNotOptimize(blocks);
  }
}
BENCHMARK(bm_read_bookshelf_300)->Unit(benchmark::kMicrosecond);

// The 300-block set of bench/sets with its nets and terminal positions.
netlist read_hard300() {
  netlist blocks;
  const std::string base = FLOORPLAN_SOURCE_DIR "/bench/sets/hard300";
  std::ifstream blocks_in(base + ".blocks");
  std::ifstream nets_in(base + ".nets");
  std::ifstream pl_in(base + ".pl");
  if (!read_blocks(blocks_in, blocks, std::cerr, "hard300.blocks").ok() ||
      !read_nets(nets_in, blocks, std::cerr, "hard300.nets").ok() ||
      !read_placement(pl_in, blocks, std::cerr, "hard300.pl").ok()) {
    throw std::runtime_error("the 300-block set did not read");
  }
  return blocks;
}

// One move of a weighted search's stages on the 300-block set at the default weight, with an
// outline of 10 % whitespace or none: a move drawn, its curves evaluated in place, and its cost,
// which chooses the root shape, places the blocks and sums the nets. One move in four is taken,
// so that the curves stand on new floorplans as a warm stage's do.
void bm_weighted_move(benchmark::State& state, bool outlined) {
  const netlist blocks = read_hard300();
  std::string fault;
  symbols current = chain_of_all_blocks(blocks, fault);
  std::optional<fixed_outline> outline;
  if (outlined) {
    const long double side = std::sqrt(1.1L * blocks.block_area());
    outline = fixed_outline{side, side};
  }
  std::mt19937 random(1);
  const draw_function draw = seeded_draws(random);
  for (int move = 0; move < 1000; ++move) current = thorough_move(current, draw);
  shape_curves curves(block_leaves(blocks));
  weighted_cost cost(blocks, 0.5, outline);
  curves.evaluate(current);
  std::vector<long double> walked{cost.cost(curves)};
  curves.keep();
  cost.normalise(walked);
  int repeats = repeated_cuts(current);
  symbols candidate;
  for (auto _ : state) {
    const int moved_repeats = thorough_move(current, repeats, draw, candidate);
    curves.evaluate(candidate);
    benchmark::DoNotOptimize(cost.cost(curves));
    if (draw() % 4 == 0) {
      current.swap(candidate);
      repeats = moved_repeats;
      curves.keep();
    }
  }
}
BENCHMARK_CAPTURE(bm_weighted_move, outline_10, true)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bm_weighted_move, no_outline, false)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

// One move of an area-only search on the 300-block set, as its cooler stages make them: a move
// drawn, an exchange or a turn evaluated beside the current floorplan (and written out only
// when taken) and any other in place, each giving up above a bound a thousandth over the
// current cost, and a move within it taken and evaluated in place. The walk starts from 1000 moves
// off the chain of every block, so that it takes many moves early and few once it has descended.
void bm_area_move(benchmark::State& state) {
  const netlist blocks = read_hard300();
  std::string fault;
  symbols current = chain_of_all_blocks(blocks, fault);
  std::mt19937 random(1);
  const draw_function draw = seeded_draws(random);
  for (int move = 0; move < 1000; ++move) current = thorough_move(current, draw);
  shape_curves curves(block_leaves(blocks));
  curves.evaluate(current);
  curves.keep();
  long double cost = curves.cost();
  int repeats = repeated_cuts(current);
  symbols candidate;
  move_made made;
  for (auto _ : state) {
    const int moved_repeats = draw_thorough_move(current, repeats, draw, candidate, made);
    const long double bound = cost * 1.001L;
    if (made.kind == move_made::exchange) {
      curves.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                               static_cast<std::size_t>(made.second_end), bound);
    } else if (made.kind == move_made::turn) {
      curves.evaluate_turn(static_cast<std::size_t>(made.first_end), bound);
    } else {
      curves.evaluate(candidate, bound);
    }
    if (curves.gave_up() || curves.cost() > bound) continue;
    if (made.kind != move_made::other) {
      write_move(current, made, candidate);
      curves.evaluate(candidate);
    }
    current.swap(candidate);
    repeats = moved_repeats;
    cost = curves.cost();
    curves.keep();
  }
}
BENCHMARK(bm_area_move)->Iterations(200000)->Unit(benchmark::kMicrosecond);

// One run of the lab on a benchmark: its report, and its time in seconds in `seconds`. An empty
// report when it fails, which the benchmark then says.
std::string timed_benchmark_run(const lab_settings& settings, std::vector<double>& seconds) {
  std::ostringstream report;
  std::ostringstream diagnostics;
  const auto start = std::chrono::steady_clock::now();
  std::istringstream no_input;  // the settings name every file
  if (run_benchmark(settings, no_input, report, diagnostics) != 0) return "";
  seconds.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return report.str();
}

// The lab's run on a set of bench/sets (100, 300 or 49 blocks), area only: the median dead space
// over seeds 1 to 5 as the counter "dead_space_percent", and the median time of one run as
// "seconds_per_run".
void bm_benchmark_quality(benchmark::State& state) {
  const std::string set = "hard" + std::to_string(state.range(0));
  std::vector<double> dead_spaces;
  std::vector<double> seconds;
  for (auto _ : state) {
    dead_spaces.clear();
    seconds.clear();
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      lab_settings settings;
      settings.blocks = FLOORPLAN_SOURCE_DIR "/bench/sets/" + set + ".blocks";
      settings.search = search_kind::thorough;
      settings.seed = seed;
      const std::string text = timed_benchmark_run(settings, seconds);
      if (text.empty()) {
        state.SkipWithError(("the run on " + set + " failed").c_str());
        return;
      }
      dead_spaces.push_back(std::stod(text.substr(text.find("Dead space: ") + 12)));
    }
  }
  std::sort(dead_spaces.begin(), dead_spaces.end());
  std::sort(seconds.begin(), seconds.end());
  state.counters["dead_space_percent"] = dead_spaces[2];
  state.counters["seconds_per_run"] = seconds[2];
}
BENCHMARK(bm_benchmark_quality)
    ->Arg(49)
    ->Arg(100)
    ->Arg(300)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// One run of the lab on a benchmark in a process of its own: its report, its time in seconds in
// `seconds` and the process's peak resident memory in megabytes in `megabytes`. An empty report
// when it fails.
std::string measured_benchmark_run(const lab_settings& settings, std::vector<double>& seconds,
                                   std::vector<double>& megabytes) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return "";
  if (child == 0) {
    close(pipe_ends[0]);
    std::ostringstream report;
    std::ostringstream diagnostics;
    std::istringstream no_input;  // the settings name every file
    const int status = run_benchmark(settings, no_input, report, diagnostics);
    const std::string text = report.str();
    std::size_t written = 0;
    while (status == 0 && written < text.size()) {
      const ssize_t wrote = write(pipe_ends[1], text.data() + written, text.size() - written);
      if (wrote <= 0) break;
      written += static_cast<std::size_t>(wrote);
    }
    _exit(status == 0 && written == text.size() ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got = 0; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "";
  }
  seconds.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  megabytes.push_back(static_cast<double>(usage.ru_maxrss) / 1024);  // kilobytes on Linux
  return text;
}

// The median of `values`.
double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The number after `head` in `report`.
double value_in(const std::string& report, const std::string& head) {
  return std::stod(report.substr(report.find(head) + head.size()));
}

// The lab's runs on `blocks` over seeds 1 to 5, each in a process of its own, their times and
// peak memories noted in `seconds` and `megabytes`: `adjust` sets what else each run asks for,
// `take` reads each report. Returns false, the benchmark told, when a run fails.
bool run_five_seeds(benchmark::State& state, const std::string& blocks,
                    const std::function<void(lab_settings&)>& adjust,
                    const std::function<void(const std::string&)>& take,
                    std::vector<double>& seconds, std::vector<double>& megabytes) {
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    lab_settings settings;
    settings.blocks = blocks;
    settings.search = search_kind::thorough;
    settings.seed = seed;
    adjust(settings);
    const std::string text = measured_benchmark_run(settings, seconds, megabytes);
    if (text.empty()) {
      state.SkipWithError(("the run on " + blocks + " failed").c_str());
      return false;
    }
    take(text);
  }
  return true;
}

// The lab's run on the soft sets of bench/sets (100, 200 or 300 soft blocks of height over
// width 1/3 to 3), seeds 1 to 5: area alone, the median dead space ("dead_space_percent"), time
// ("seconds_per_run") and peak memory ("megabytes"); with range(1) 1, their nets and pads in an
// outline of 10 % whitespace (ratio 1), the runs that fit ("fits", of 5) and the median HPWL
// ("median_hpwl") in place of the dead space.
void bm_soft_blocks(benchmark::State& state) {
  const std::string base = FLOORPLAN_SOURCE_DIR "/bench/sets/soft" + std::to_string(state.range(0));
  const bool with_nets = state.range(1) == 1;
  std::vector<double> measured;
  std::vector<double> seconds;
  std::vector<double> megabytes;
  int fits = 0;
  const auto adjust = [&](lab_settings& settings) {
    if (!with_nets) return;
    settings.nets = base + ".nets";
    settings.positions = base + ".pl";
    settings.whitespace = 10;
  };
  const auto take = [&](const std::string& text) {
    measured.push_back(value_in(text, with_nets ? "Wirelength (HPWL): " : "Dead space: "));
    fits += text.find("Fits: yes") != std::string::npos ? 1 : 0;
  };
  for (auto _ : state) {
    if (!run_five_seeds(state, base + ".blocks", adjust, take, seconds, megabytes)) return;
  }
  state.counters[with_nets ? "median_hpwl" : "dead_space_percent"] = median_of(measured);
  if (with_nets) state.counters["fits"] = fits;
  state.counters["seconds_per_run"] = median_of(seconds);
  state.counters["megabytes"] = median_of(megabytes);
}
// {blocks, 1: with nets and pads at 10 % whitespace}
BENCHMARK(bm_soft_blocks)
    ->ArgNames({"blocks", "nets"})
    ->Args({100, 0})
    ->Args({200, 0})
    ->Args({300, 0})
    ->Args({100, 1})
    ->Args({200, 1})
    ->Args({300, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The lab's run on the arrays of bench/sets, area alone, seeds 1 to 5: the median dead space
// ("dead_space_percent") and time ("seconds_per_run"); and in the outline of their exact grid
// at 0 % whitespace (300 squares: 150 by 200), the runs that fit ("grid_fits", of 5).
void bm_arrays(benchmark::State& state, const char* set, int outline_width, int outline_height) {
  const std::string blocks = FLOORPLAN_SOURCE_DIR "/bench/sets/" + std::string(set) + ".blocks";
  std::vector<double> dead_spaces;
  std::vector<double> seconds;
  std::vector<double> ignored;
  int fits = 0;
  const auto in_grid = [&](lab_settings& settings) {
    settings.outline =
        std::make_pair(static_cast<double>(outline_width), static_cast<double>(outline_height));
  };
  const auto dead_space = [&](const std::string& text) {
    dead_spaces.push_back(value_in(text, "Dead space: "));
  };
  const auto fit = [&](const std::string& text) {
    fits += text.find("Fits: yes") != std::string::npos ? 1 : 0;
  };
  for (auto _ : state) {
    if (!run_five_seeds(
            state, blocks, [](lab_settings&) {}, dead_space, seconds, ignored) ||
        !run_five_seeds(state, blocks, in_grid, fit, ignored, ignored)) {
      return;
    }
  }
  state.counters["dead_space_percent"] = median_of(dead_spaces);
  state.counters["seconds_per_run"] = median_of(seconds);
  state.counters["grid_fits"] = fits;
}
BENCHMARK_CAPTURE(bm_arrays, squares100, "squares100", 100, 100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(bm_arrays, squares200, "squares200", 100, 200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(bm_arrays, squares300, "squares300", 150, 200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(bm_arrays, bars300, "bars300", 200, 300)->Iterations(1)->Unit(benchmark::kSecond);

// The fixed-outline problem on a set of bench/sets with its nets and terminals: an outline of
// the blocks' area and the whitespace in percent (ratio 1), seeds 1 to 10, wirelength weighed
// at the default 0.5 or not at all. Counters: the runs that fit ("fits", of 10), the median
// HPWL over all ten ("median_hpwl") and the median time of one run ("seconds_per_run").
void bm_fixed_outline(benchmark::State& state) {
  const std::string set = "hard" + std::to_string(state.range(0));
  const std::string base = FLOORPLAN_SOURCE_DIR "/bench/sets/" + set;
  std::vector<double> lengths;
  std::vector<double> seconds;
  int fits = 0;
  for (auto _ : state) {
    lengths.clear();
    seconds.clear();
    fits = 0;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      lab_settings settings;
      settings.blocks = base + ".blocks";
      settings.search = search_kind::thorough;
      settings.nets = base + ".nets";
      settings.positions = base + ".pl";
      settings.seed = seed;
      settings.whitespace = static_cast<double>(state.range(1));
      if (state.range(2) == 0) settings.wirelength_weight = 0;
      const std::string text = timed_benchmark_run(settings, seconds);
      if (text.empty()) {
        state.SkipWithError(("the run on " + set + " failed").c_str());
        return;
      }
      const std::string hpwl = "Wirelength (HPWL): ";
      lengths.push_back(std::stod(text.substr(text.find(hpwl) + hpwl.size())));
      fits += text.find("Fits: yes") != std::string::npos ? 1 : 0;
    }
  }
  std::sort(lengths.begin(), lengths.end());
  std::sort(seconds.begin(), seconds.end());
  state.counters["fits"] = fits;
  state.counters["median_hpwl"] = (lengths[4] + lengths[5]) / 2;
  state.counters["seconds_per_run"] = (seconds[4] + seconds[5]) / 2;
}
// {blocks, whitespace percent, 1: the default weight, 0: area only}
BENCHMARK(bm_fixed_outline)
    ->ArgNames({"blocks", "whitespace", "weighed"})
    ->Args({100, 10, 1})
    ->Args({100, 10, 0})
    ->Args({300, 10, 1})
    ->Args({300, 10, 0})
    ->Args({100, 5, 1})
    ->Args({100, 5, 0})
    ->Args({300, 5, 1})
    ->Args({300, 5, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The two representations side by side on a set of bench/sets, seeds 1 to 5: area alone, or
// with its nets and terminals in an outline of the whitespace given (ratio 1, the default
// weight); compacted (the default) or with --no-compact. Counters: the median dead space
// ("dead_space_percent"), with nets the median HPWL ("median_hpwl") and the runs that fit ("fits",
// of 5), and the median time of one run ("seconds_per_run").
void bm_representation(benchmark::State& state) {
  const std::string set = "hard" + std::to_string(state.range(0));
  const std::string base = FLOORPLAN_SOURCE_DIR "/bench/sets/" + set;
  std::vector<double> dead_spaces;
  std::vector<double> lengths;
  std::vector<double> seconds;
  int fits = 0;
  for (auto _ : state) {
    dead_spaces.clear();
    lengths.clear();
    seconds.clear();
    fits = 0;
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      lab_settings settings;
      settings.blocks = base + ".blocks";
      settings.seed = seed;
      settings.search = state.range(1) == 1 ? search_kind::bstar : search_kind::thorough;
      settings.no_compact = state.range(3) == 0;
      if (state.range(2) > 0) {
        settings.nets = base + ".nets";
        settings.positions = base + ".pl";
        settings.whitespace = static_cast<double>(state.range(2));
      }
      const std::string text = timed_benchmark_run(settings, seconds);
      if (text.empty()) {
        state.SkipWithError(("the run on " + set + " failed").c_str());
        return;
      }
      dead_spaces.push_back(std::stod(text.substr(text.find("Dead space: ") + 12)));
      if (state.range(2) > 0) {
        const std::string hpwl = "Wirelength (HPWL): ";
        lengths.push_back(std::stod(text.substr(text.find(hpwl) + hpwl.size())));
        fits += text.find("Fits: yes") != std::string::npos ? 1 : 0;
      }
    }
  }
  std::sort(dead_spaces.begin(), dead_spaces.end());
  std::sort(lengths.begin(), lengths.end());
  std::sort(seconds.begin(), seconds.end());
  state.counters["dead_space_percent"] = dead_spaces[2];
  if (!lengths.empty()) {
    state.counters["median_hpwl"] = lengths[2];
    state.counters["fits"] = fits;
  }
  state.counters["seconds_per_run"] = seconds[2];
}
// {blocks, 0: slicing, 1: bstar, whitespace percent (0: area alone, no nets), 0: --no-compact}
BENCHMARK(bm_representation)
    ->ArgNames({"blocks", "bstar", "whitespace", "compact"})
    ->ArgsProduct({{49, 100, 300}, {0, 1}, {0, 5}, {1}})
    ->Args({100, 0, 5, 0})
    ->Args({100, 1, 5, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The multilevel search on a large set that `make bench` writes into build/bench/sets
// (scripts/make-benchmark-sets --large): 1000, 3000 or 10000 blocks, seeds 1 to 3, area alone
// (no outline, weight 0) or nets at the default weight in an outline of 10 % whitespace, on 1 or
// 8 threads. Counters: the median dead space, HPWL and time of one run, and the runs that fit.
void bm_multilevel(benchmark::State& state) {
  const std::string base =
      FLOORPLAN_SOURCE_DIR "/build/bench/sets/large" + std::to_string(state.range(0));
  std::vector<double> dead_spaces;
  std::vector<double> lengths;
  std::vector<double> seconds;
  int fits = 0;
  for (auto _ : state) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      lab_settings settings;
      settings.blocks = base + ".blocks";
      settings.nets = base + ".nets";
      settings.positions = base + ".pl";
      settings.seed = seed;
      settings.multilevel = true;
      settings.search = search_kind::multilevel;
      settings.jobs = static_cast<int>(state.range(2));
      if (state.range(1) == 0) {
        settings.wirelength_weight = 0;
      } else {
        settings.whitespace = 10;
      }
      const std::string text = timed_benchmark_run(settings, seconds);
      if (text.empty()) {
        state.SkipWithError(("the run on " + base + " failed").c_str());
        return;
      }
      const std::string hpwl = "Wirelength (HPWL): ";
      dead_spaces.push_back(std::stod(text.substr(text.find("Dead space: ") + 12)));
      lengths.push_back(std::stod(text.substr(text.find(hpwl) + hpwl.size())));
      fits += text.find("Fits: yes") != std::string::npos ? 1 : 0;
    }
  }
  for (std::vector<double>* measured : {&dead_spaces, &lengths, &seconds}) {
    std::sort(measured->begin(), measured->end());
  }
  state.counters["dead_space_percent"] = dead_spaces[1];
  state.counters["median_hpwl"] = lengths[1];
  state.counters["seconds_per_run"] = seconds[1];
  state.counters["fits"] = fits;
}
// {blocks, 0: area alone, 1: nets in an outline of 10 % whitespace, threads}
BENCHMARK(bm_multilevel)
    ->ArgNames({"blocks", "outline", "jobs"})
    ->ArgsProduct({{1000, 3000, 10000}, {0, 1}, {1, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Eight thorough starts of 33 spread modules, on one thread and then on eight: the wall time of
// each ("one_thread", "eight_threads", in seconds) and their ratio ("ratio"), in one sitting.
// On eight threads the longest start sets the time, so the ratio cannot fall below its share of
// the eight starts' time on one thread ("longest_share").
void bm_parallel_starts_33(benchmark::State& state) {
  module_table modules;
  const std::string start = load_module_set(33, modules);
  const start_plan plan{modules.slots(), start, search_kind::thorough};
  double longest_share = 0;
  const auto wall_time = [&plan, &longest_share](int jobs) {
    const auto began = std::chrono::steady_clock::now();
    const std::vector<start_outcome> outcomes =
        run_starts(1, 8, jobs, [&plan](std::uint32_t seed) { return run_start(plan, seed); });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (jobs == 1) {
      double longest = 0;
      for (const start_outcome& outcome : outcomes) longest = std::max(longest, outcome.seconds);
      longest_share = longest / seconds;
    }
    return seconds;
  };
  double one_thread = 0;
  double eight_threads = 0;
  for (auto _ : state) {
    one_thread = wall_time(1);
    eight_threads = wall_time(8);
  }
  state.counters["one_thread"] = one_thread;
  state.counters["eight_threads"] = eight_threads;
  state.counters["ratio"] = eight_threads / one_thread;
  state.counters["longest_share"] = longest_share;
}
BENCHMARK(bm_parallel_starts_33)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The best of 16 thorough starts of 33 spread modules, on every core, from base seeds 1, 17,
// 33, 49 and 65: the median best Ending Cost over the module area ("cost_per_area", with the
// least and the largest of the five) and the median wall time of the 16 starts ("seconds").
void bm_best_of_16_starts_33(benchmark::State& state) {
  module_table modules;
  const std::string start = load_module_set(33, modules);
  long double module_area = 0;
  for (int i = 0; i < modules.size(); ++i) module_area += modules.slots()[i]->area;
  const start_plan plan{modules.slots(), start, search_kind::thorough};
  const int jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<double> ratios;
  std::vector<double> seconds;
  for (auto _ : state) {
    ratios.clear();
    seconds.clear();
    for (std::uint32_t base = 1; base <= 65; base += 16) {
      const auto began = std::chrono::steady_clock::now();
      const std::vector<start_outcome> outcomes =
          run_starts(base, 16, std::min(jobs, 16),
                     [&plan](std::uint32_t seed) { return run_start(plan, seed); });
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
      const start_outcome& best = outcomes[best_start(outcomes)];
      ratios.push_back(static_cast<double>(best.ending_cost / module_area));
    }
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(seconds.begin(), seconds.end());
  state.counters["cost_per_area"] = ratios[ratios.size() / 2];
  state.counters["least"] = ratios.front();
  state.counters["largest"] = ratios.back();
  state.counters["seconds"] = seconds[seconds.size() / 2];
}
BENCHMARK(bm_best_of_16_starts_33)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The seconds that one thorough search over a set takes, the median over seeds 1 to 5.
double median_search_seconds(int set) {
  module_table modules;
  const std::string start = load_module_set(set, modules);
  std::vector<double> seconds;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::srand(seed);
    std::ostringstream report;
    const auto begin = std::chrono::steady_clock::now();
    anneal_thorough(start, modules.slots(), report);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// A thorough search over one set: the median seconds over seeds 1 to 5 ("seconds"), and that as
// a multiple of the same for 35 equal squares ("per_squares"). No set of at most 35 modules
// should take more than three times as long as the squares.
void bm_thorough_time(benchmark::State& state, int set) {
  double seconds = 0;
  for (auto _ : state) seconds = median_search_seconds(set);
  static const double squares = median_search_seconds(EQUAL_SQUARES);
  state.counters["seconds"] = seconds;
  state.counters["per_squares"] = seconds / squares;
}
BENCHMARK_CAPTURE(bm_thorough_time, equal_squares, EQUAL_SQUARES)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, example, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, spread_35, 35)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, extreme_ratios, EXTREME_RATIOS)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, wide_spread_1, WIDE_SPREAD - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, wide_spread_2, WIDE_SPREAD - 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, wide_spread_3, WIDE_SPREAD - 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_thorough_time, wide_spread_20, SMALL_WIDE_SPREAD - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
