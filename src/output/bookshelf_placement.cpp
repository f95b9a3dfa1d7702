#include "bookshelf_placement.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "csv.h"

namespace floorplan {

namespace {

// A coordinate that reads back to the same long double; whole numbers, the common case, in
// plain digits (40, not 4e+01) for the readers that expect them.
std::string coordinate(long double value) {
  if (std::fabs(value) < 1e18L && value == std::trunc(value)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0Lf", value);
    return text;
  }
  return csv_number(value);
}

}  // namespace

void write_bookshelf_placement(const netlist& blocks, const std::vector<placed_block>& placed,
                               std::ostream& out) {
  const std::vector<const placed_block*> by_number = placed_by_number(blocks, placed);
  out << "UCLA pl 1.0\n\n";
  for (block_number number = 0; number < blocks.size(); ++number) {
    const block& each = blocks[number];
    if (by_number[number] != nullptr) {
      const placed_block& at = *by_number[number];
      out << each.name << ' ' << coordinate(at.x) << ' ' << coordinate(at.y) << " : "
          << orientation_name(at.facing) << '\n';
    } else if (each.position) {
      out << each.name << ' ' << coordinate(each.position->x) << ' ' << coordinate(each.position->y)
          << " : N /FIXED\n";
    }
  }
}

}  // namespace floorplan
