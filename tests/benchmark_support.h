// A small benchmark that the tests of benchmarks, their files and their wirelength share.
#ifndef FLOORPLAN_TESTS_BENCHMARK_SUPPORT_H_
#define FLOORPLAN_TESTS_BENCHMARK_SUPPORT_H_

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "benchmark.h"
#include "bookshelf.h"

namespace floorplan {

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

// The benchmark of the files `stem`.blocks, `stem`.nets and, with the terminals' positions,
// `stem`.pl. A file that does not read fails the test that reads it.
inline netlist read_benchmark(const std::string& stem, bool with_positions = true) {
  netlist blocks;
  std::ostringstream err;
  std::ifstream blocks_in(stem + ".blocks");
  std::ifstream nets_in(stem + ".nets");
  std::ifstream pl_in(stem + ".pl");
  EXPECT_TRUE(read_blocks(blocks_in, blocks, err, stem + ".blocks").ok());
  EXPECT_TRUE(read_nets(nets_in, blocks, err, stem + ".nets").ok());
  if (with_positions) {
    EXPECT_TRUE(read_placement(pl_in, blocks, err, stem + ".pl").ok());
  }
  return blocks;
}

// The example benchmark of examples/ (hard and soft blocks, pins off their centres, four
// terminals), with the terminals' positions or without.
inline netlist read_small_example(bool with_positions) {
  return read_benchmark(FLOORPLAN_SOURCE_DIR "/examples/small", with_positions);
}

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_BENCHMARK_SUPPORT_H_
