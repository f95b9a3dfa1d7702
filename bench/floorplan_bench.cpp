// Speed of the annealing step's parts, and of a whole run, over the example's module sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

#include "anneal.h"
#include "console.h"
#include "floorplan.h"

namespace {

void fill_modules(module_table& modules) {
  std::istringstream in(
      "1 12 1.5 2 8 0.5 3 20 1.25 4 6 0.75 5 15 2 6 9 1 7 24 1.5 8 4.5 0.5 9 10 0.8 a 16 1 "
      "b 30 1.2 c 7.5 1.5 d 5 0.6 e 18 2 f 11 0.9 g 14 1.4 i 9.5 0.7 j 22 1.1 k 6.5 1.3 "
      "l 13 0.5");
  read_modules(in, modules);
}

draw_function seeded_draws(std::mt19937& random) {
  return [&random] { return static_cast<int>(random() >> 1); };
}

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
  module_table modules;
  fill_modules(modules);
  std::mt19937 random(1);
  const draw_function draw = seeded_draws(random);
  std::string topology = START_TOPOLOGY;
  for (int move = 0; move < 1001; ++move) topology = randomize(topology, draw);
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
  module_table modules;
  fill_modules(modules);
  std::mt19937 random(1);
  const draw_function draw = seeded_draws(random);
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
  module_table modules;
  fill_modules(modules);
  std::mt19937 random(1);
  const draw_function draw = seeded_draws(random);
  for (auto _ : state) {
    annealing_run run;
    std::ostringstream report;
    anneal(run, modules.slots(), report, draw);
    benchmark::DoNotOptimize(run.current_cost);
  }
}
BENCHMARK(bm_whole_run)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
