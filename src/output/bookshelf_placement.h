// A floorplan of a benchmark as a Bookshelf placement file (.pl): the header "UCLA pl 1.0",
// then one line "NAME X Y : ORIENTATION" a block, in block-number order: each placed block at
// its lower-left corner with its orientation (a floorplan's blocks lie N as given, or E, turned
// by a quarter turn clockwise, as the placement reader takes them), and each terminal whose
// position is known at that position, N, marked /FIXED. Numbers read back to the same long
// double.
#ifndef FLOORPLAN_BOOKSHELF_PLACEMENT_H_
#define FLOORPLAN_BOOKSHELF_PLACEMENT_H_

#include <ostream>
#include <vector>

#include "benchmark.h"

namespace floorplan {

// Writes `placed` (blocks of `blocks`, in any order) and the terminals of `blocks` with a
// position on `out`. Throws std::invalid_argument, naming the block, when `placed` holds a
// block twice, a terminal, or a number the benchmark does not have.
void write_bookshelf_placement(const netlist& blocks, const std::vector<placed_block>& placed,
                               std::ostream& out);

}  // namespace floorplan

#endif  // FLOORPLAN_BOOKSHELF_PLACEMENT_H_
