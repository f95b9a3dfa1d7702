// floorplan-lab on a benchmark: reads its Bookshelf blocks file (and its nets and terminal
// positions when given), floorplans its hard and soft blocks with the thorough search, and
// reports the floorplan's dead space and, with nets, its half-perimeter wirelength. Topologies
// are block names separated by spaces, with H and V as cuts.
#ifndef FLOORPLAN_LAB_BENCHMARK_H_
#define FLOORPLAN_LAB_BENCHMARK_H_

#include <iostream>
#include <optional>
#include <string>

#include "benchmark.h"
#include "lab_options.h"
#include "topology.h"

namespace floorplan {

// Marks a word of a spaced topology as a block's name: the words H and V are the cuts, so a
// block named H or V is written \H or \V, and one whose name begins with the mark has one more.
constexpr char TOPOLOGY_ESCAPE = '\\';

// How a block named `name` stands in a spaced topology: as it is, or after TOPOLOGY_ESCAPE.
std::string topology_word(const std::string& name);

// A topology of `blocks` written with spaces between its names: "bk1 bk2 V bk3 H".
std::string spaced_topology(const netlist& blocks, const symbols& topology);

// The topology of the names in `text`, separated by whitespace, with H and V as cuts, and a
// word that begins with TOPOLOGY_ESCAPE the name after it. Sets
// `fault` instead, in a phrase fit for a diagnostic, when it is not a postfix expression over
// every hard and soft block of `blocks` once each (3 at least), names a block it does not have
// or a terminal.
symbols parse_spaced_topology(const netlist& blocks, const std::string& text, std::string& fault);

// Every hard and soft block of `blocks` side by side in file order: the first two and V, then
// each further block and V. Sets `fault` when there are fewer than 3.
symbols chain_of_all_blocks(const netlist& blocks, std::string& fault);

// The lab's run on the benchmark that `settings.blocks` names, a file named "-" read from `in`:
// the report on `out`, every diagnostic on `err`. Returns the exit status: 0 done, 1 a file
// could not be read or written, 2 a usage error.
int run_benchmark(const lab_settings& settings, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace floorplan

#endif  // FLOORPLAN_LAB_BENCHMARK_H_
