// A small benchmark that the tests of benchmarks, their files and their wirelength share.
#ifndef FLOORPLAN_TESTS_BENCHMARK_SUPPORT_H_
#define FLOORPLAN_TESTS_BENCHMARK_SUPPORT_H_

#include "benchmark.h"

// Blocks a, b (hard) and s (soft), and the terminals p and q.
inline netlist small_blocks() {
  netlist blocks;
  blocks.add_block(hard_block("a", 4, 2));
  blocks.add_block(hard_block("b", 6, 2));
  blocks.add_block(soft_block("s", 9, 0.5L, 2));
  blocks.add_block(terminal_block("p"));
  blocks.add_block(terminal_block("q"));
  return blocks;
}

#endif  // FLOORPLAN_TESTS_BENCHMARK_SUPPORT_H_
