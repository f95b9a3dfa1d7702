// Seeded random benchmarks for the tests of clustering and of the multilevel search: blocks on a
// grid by number, nets of 2 to 6 pins among blocks near one another, and terminals placed on the
// outline of a square of the blocks' area, each on a net.
#ifndef FLOORPLAN_TESTS_RANDOM_NETLIST_H_
#define FLOORPLAN_TESTS_RANDOM_NETLIST_H_

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>

#include "benchmark.h"

namespace floorplan {

struct random_netlist_shape {
  std::size_t blocks = 100;
  std::size_t terminals = 8;
  std::size_t nets = 120;
  bool soft = false;  // every fifth block soft
  int reach = 2;      // how far apart on the grid a net's blocks lie, in rows and in columns
};

inline netlist random_netlist(unsigned seed, const random_netlist_shape& shape) {
  std::mt19937 draw(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  netlist blocks;
  for (std::size_t i = 0; i < shape.blocks; ++i) {
    const double area = 100 * std::pow(100.0, unit(draw));   // two decades
    const double ratio = std::pow(4.0, 2 * unit(draw) - 1);  // height over width, 1/4 to 4
    const auto width = static_cast<long double>(std::max(1.0, std::round(std::sqrt(area / ratio))));
    const auto height =
        static_cast<long double>(std::max(1.0, std::round(area / static_cast<double>(width))));
    const std::string name = "b" + std::to_string(i);
    if (shape.soft && i % 5 == 4) {
      blocks.add_block(soft_block(name, width * height, 0.5L, 2));
    } else {
      blocks.add_block(hard_block(name, width, height));
    }
  }
  const long double side = std::sqrt(blocks.block_area());
  for (std::size_t i = 0; i < shape.terminals; ++i) {
    const block_number number = *blocks.add_block(terminal_block("p" + std::to_string(i)));
    const long double along =
        4 * side * static_cast<long double>(i) / static_cast<long double>(shape.terminals);
    const int edge = static_cast<int>(along / side);
    const long double offset = along - side * edge;
    const point places[] = {{offset, 0}, {side, offset}, {side - offset, side}, {0, side - offset}};
    blocks.set_position(number, places[edge]);
  }
  // Neighbours on a grid of the block numbers, a row as long as the square root of their count.
  const auto row =
      static_cast<std::ptrdiff_t>(std::max(1.0, std::sqrt(static_cast<double>(shape.blocks))));
  std::uniform_int_distribution<std::size_t> any_block(0, shape.blocks - 1);
  std::uniform_int_distribution<int> pins(2, 6);
  std::uniform_int_distribution<int> step(-shape.reach, shape.reach);
  for (std::size_t i = 0; i < shape.nets; ++i) {
    net made{"n" + std::to_string(i), {}};
    const std::size_t centre = any_block(draw);
    const int count = pins(draw);
    for (int p = 0; p < count; ++p) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(centre) + step(draw) * row + step(draw);
      const std::ptrdiff_t wrapped = (at % static_cast<std::ptrdiff_t>(shape.blocks) +
                                      static_cast<std::ptrdiff_t>(shape.blocks)) %
                                     static_cast<std::ptrdiff_t>(shape.blocks);
      made.pins.push_back({static_cast<block_number>(wrapped)});
    }
    if (shape.terminals > 0 && i < shape.terminals) made.pins.push_back({shape.blocks + i});
    blocks.nets.push_back(made);
  }
  return blocks;
}

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_RANDOM_NETLIST_H_
