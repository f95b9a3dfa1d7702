// Readers of the Bookshelf floorplanning files: the blocks (.blocks), the nets between them
// (.nets) and a placement (.pl). Each file opens with its header line ("UCSC blocks 1.0",
// "UCLA nets 1.0", "UCLA pl 1.0", each also with the other of UCSC and UCLA); one that does
// not is read all the same, with a warning. A word that begins with '#' starts a comment that
// runs to the end of its line, blank lines are skipped, and LF, CR and CR LF each end a line.
// Names are any strings without whitespace that do not begin with '#', compared case and all.
//
// Every problem is one line on the error stream naming the file and the line:
// "FILE:LINE: error: ..." when what the file says cannot be known for sure (a malformed line,
// an unknown block type or orientation, a size that is not positive and finite, corners that
// are not a rectangle's, more than four corners, a name taken twice, a pin or a position for a
// block the benchmark does not have, a net with other than its NetDegree of pins), and
// "FILE:LINE: warning: ..." when everything is read as written but looks wrong (a count that
// disagrees with what follows or is missing, a pin beyond its block's edges, no header). A reading
// goes on after an error to report them all, and a file with any error changes nothing: what it
// read is dropped, and the caller must not go on with the benchmark as if it had been read.
#ifndef FLOORPLAN_BOOKSHELF_H_
#define FLOORPLAN_BOOKSHELF_H_

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "benchmark.h"

namespace floorplan {

struct bookshelf_reading {
  std::size_t errors = 0;
  std::size_t warnings = 0;

  [[nodiscard]] bool ok() const { return errors == 0; }
};

// Reads a blocks file: the counts NumSoftRectangularBlocks, NumHardRectilinearBlocks and
// NumTerminals ("NAME : N"), and one block a line, numbered in file order:
//   NAME hardrectilinear 4 (x0, y0) (x1, y1) (x2, y2) (x3, y3)   its sides the spans of x and y
//   NAME softrectangular AREA MIN_RATIO MAX_RATIO                height over width in the bounds
//   NAME terminal
// When the file has no error, `into` becomes its blocks, without nets; else it stays as it was.
bookshelf_reading read_blocks(std::istream& in, netlist& into, std::ostream& err,
                              const std::string& file_name);

// Reads a nets file over the blocks of `into`: the counts NumNets and NumPins, then each net as
// "NetDegree : K" (optionally followed by the net's name) and K pin lines "NAME DIRECTION",
// DIRECTION one of I, O and B, optionally followed by ": DX DY", the pin's offset from the
// block's centre: a length, or with a leading '%' a share of its width or height in percent.
// When the file has no error, its nets replace those of `into`; else `into` stays as it was.
bookshelf_reading read_nets(std::istream& in, netlist& into, std::ostream& err,
                            const std::string& file_name);

// A block's place as a placement file gives it: its lower-left corner and how it lies, and
// whether the line marks it /FIXED (or /FIXED_NI).
struct block_position {
  long double x = 0;
  long double y = 0;
  orientation facing = orientation::N;
  bool fixed = false;
};

struct placement_reading : bookshelf_reading {
  // By block number: where the file puts it, or none.
  std::vector<std::optional<block_position>> positions;
};

// Reads a placement file over the blocks of `into`: "NAME X Y", optionally followed by
// ": ORIENTATION" (N, S, E, W, FN, FS, FE or FW; N when none is given) and "/FIXED". When the
// file has no error, every terminal it places takes that position in `into`; else `into` stays
// as it was and no position is returned.
placement_reading read_placement(std::istream& in, netlist& into, std::ostream& err,
                                 const std::string& file_name);

}  // namespace floorplan

#endif  // FLOORPLAN_BOOKSHELF_H_
