// The half-perimeter wirelength (HPWL) of a placed benchmark: each net costs half the perimeter
// of the smallest box that holds its pins, and the wirelength is the sum over the nets. A pin
// lies at its offset from its block's centre, turned and mirrored with the block; a terminal's
// pins lie at its given position, and a terminal whose position is unknown is left out of every
// net (the caller reports it).
#ifndef FLOORPLAN_WIRELENGTH_H_
#define FLOORPLAN_WIRELENGTH_H_

#include <vector>

#include "benchmark.h"
#include "placement.h"

namespace floorplan {

// Where `on` puts the pin `at`: from the block's centre, its offset turned as the block lies,
// the share in percent of the sides as placed and the length as it is.
// REQUIRES: `on` places the pin's block.
point pin_position(const pin& at, const placed_block& on);

struct wirelength {
  long double total = 0;
  // The terminals that nets name but that have no position, each once, by number.
  std::vector<block_number> terminals_left_out;
};

// The terminals that nets of `blocks` name but that have no position, each once, by number.
std::vector<block_number> terminals_without_position(const netlist& blocks);

// The HPWL that the terminals give the nets of `blocks` on their own: each net's box holding its
// terminals that have a position and the floorplan's lower-left corner (0, 0). A floorplan adds
// to each net no more than its own sides, and the pins' reach beyond their blocks.
long double terminal_wirelength(const netlist& blocks);

// The HPWL of the nets of `blocks` with every hard and soft block as `placed` puts it (in any
// order) and the terminals at their positions. A net with fewer than two pins left costs 0.
// Throws std::invalid_argument, naming the block, when a block that is no terminal is placed
// twice or, named by a net, not at all, or when `placed` holds a terminal or an unknown number.
wirelength half_perimeter_wirelength(const netlist& blocks,
                                     const std::vector<placed_block>& placed);

// The blocks where `layout` puts them, by the block numbers of its modules: a module turned by
// a quarter turn lies east, any other north.
std::vector<placed_block> placed_blocks(const placement& layout);

}  // namespace floorplan

#endif  // FLOORPLAN_WIRELENGTH_H_
