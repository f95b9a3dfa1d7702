// The Bookshelf readers over any bytes, split at NUL bytes into a blocks file, a nets file and a
// placement file: every diagnostic one line naming its file and saying error or warning, as many
// as the reading counts; a file with an error changes nothing; what a file without one gives is
// sound: unique names, hard and soft blocks of positive finite sizes, pins on known blocks at
// finite offsets, finite positions; and the placement written from what was read reads back the
// same, its wirelength reckoned without fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "bookshelf.h"
#include "bookshelf_placement.h"
#include "wirelength.h"

using namespace floorplan;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool plain(long double size) { return size > 0 && std::isfinite(size); }

void check_diagnostics(const std::string& err, const bookshelf_reading& reading,
                       const std::string& file_name) {
  std::istringstream lines(err);
  std::size_t errors = 0;
  std::size_t warnings = 0;
  for (std::string line; std::getline(lines, line);) {
    check(line.rfind(file_name + ":", 0) == 0);
    const bool error = line.find(": error: ") != std::string::npos;
    errors += error ? 1 : 0;
    warnings += !error && line.find(": warning: ") != std::string::npos ? 1 : 0;
  }
  check(errors == reading.errors && warnings == reading.warnings);
  check(err.empty() || err.back() == '\n');
}

void check_blocks(const netlist& blocks) {
  for (block_number i = 0; i < blocks.size(); ++i) {
    const block& each = blocks[i];
    check(blocks.find_block(each.name) == i);
    check(!each.name.empty() && each.name.find_first_of(" \t\n\r\v\f") == std::string::npos);
    switch (each.kind) {
      case block_kind::hard:
        check(plain(each.width) && plain(each.height) && plain(each.area));
        break;
      case block_kind::soft:
        check(plain(each.area) && plain(each.min_ratio) && plain(each.max_ratio));
        check(each.min_ratio <= each.max_ratio);
        for (const long double ratio : {each.min_ratio, each.max_ratio}) {
          const block_sides sides = soft_sides(each, ratio);
          check(plain(sides.width) && plain(sides.height));
        }
        break;
      case block_kind::terminal:
        check(each.area == 0);
        break;
    }
  }
}

void check_nets(const netlist& blocks) {
  for (const net& each : blocks.nets) {
    for (const pin& at : each.pins) {
      check(at.block < blocks.size());
      check(std::isfinite(at.offset.x) && std::isfinite(at.offset.y) &&
            std::isfinite(at.percent.x) && std::isfinite(at.percent.y));
      check(at.offset.x == 0 || at.percent.x == 0);
      check(at.offset.y == 0 || at.percent.y == 0);
    }
  }
}

// The blocks of `blocks` where `read` puts them, each soft one at its least ratio.
std::vector<placed_block> placed_as_read(const netlist& blocks, const placement_reading& read) {
  std::vector<placed_block> placed;
  for (block_number i = 0; i < blocks.size(); ++i) {
    const auto& position = read.positions[i];
    const block& each = blocks[i];
    if (!position || each.kind == block_kind::terminal) continue;
    check(std::isfinite(position->x) && std::isfinite(position->y));
    if (each.kind == block_kind::hard) {
      placed.push_back(place_hard_block(blocks, i, position->x, position->y, position->facing));
    } else {
      const block_sides sides = soft_sides(each, each.min_ratio);
      placed.push_back({i, position->x, position->y, sides.width, sides.height, position->facing});
    }
  }
  return placed;
}

void check_round_trip(const netlist& blocks, const std::vector<placed_block>& placed) {
  std::ostringstream out;
  write_bookshelf_placement(blocks, placed, out);
  netlist again = blocks;
  std::istringstream in(out.str());
  std::ostringstream err;
  const placement_reading read = read_placement(in, again, err, "written.pl");
  check(read.ok() && err.str().empty());
  for (const placed_block& each : placed) {
    const auto& position = read.positions[each.block];
    check(position && position->x == each.x && position->y == each.y);
    check(position->facing == each.facing);
  }
  for (block_number i = 0; i < blocks.size(); ++i) {
    const auto& given = blocks[i].position;
    check(static_cast<bool>(given) == static_cast<bool>(again[i].position));
    check(!given || (given->x == again[i].position->x && given->y == again[i].position->y));
  }
}

// The blocks that nets and placements are read over when the blocks part is refused: two
// hard blocks, a soft one and two terminals.
netlist fallback_blocks() {
  std::istringstream in(
      "UCSC blocks 1.0\n"
      "NumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 2\nNumTerminals : 2\n"
      "a hardrectilinear 4 (0, 0) (0, 2) (4, 2) (4, 0)\n"
      "b hardrectilinear 4 (0, 0) (0, 2) (6, 2) (6, 0)\n"
      "s softrectangular 9 0.5 2\np terminal\nq terminal\n");
  std::ostringstream err;
  netlist blocks;
  check(read_blocks(in, blocks, err, "fallback.blocks").ok() && err.str().empty());
  return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(3);
  std::size_t part = 0;
  for (const char character : text) {
    if (character == '\0' && part < 2) {
      ++part;
    } else {
      parts[part] += character;
    }
  }

  netlist blocks = fallback_blocks();
  std::istringstream blocks_in(parts[0]);
  std::ostringstream blocks_err;
  const bookshelf_reading blocks_read = read_blocks(blocks_in, blocks, blocks_err, "f.blocks");
  check_diagnostics(blocks_err.str(), blocks_read, "f.blocks");
  if (!blocks_read.ok()) check(blocks.size() == 5 && blocks[0].name == "a");
  check_blocks(blocks);

  const std::size_t nets_before = blocks.nets.size();
  std::istringstream nets_in(parts[1]);
  std::ostringstream nets_err;
  const bookshelf_reading nets_read = read_nets(nets_in, blocks, nets_err, "f.nets");
  check_diagnostics(nets_err.str(), nets_read, "f.nets");
  if (!nets_read.ok()) check(blocks.nets.size() == nets_before);
  check_nets(blocks);

  std::istringstream pl_in(parts[2]);
  std::ostringstream pl_err;
  const placement_reading pl_read = read_placement(pl_in, blocks, pl_err, "f.pl");
  check_diagnostics(pl_err.str(), pl_read, "f.pl");
  if (!pl_read.ok()) {
    check(pl_read.positions.empty());
    return 0;
  }
  check(pl_read.positions.size() == blocks.size());
  const std::vector<placed_block> placed = placed_as_read(blocks, pl_read);
  check_round_trip(blocks, placed);
  if (placed.size() + blocks.count(block_kind::terminal) == blocks.size()) {
    check(!(half_perimeter_wirelength(blocks, placed).total < 0));
  }
  return 0;
}
