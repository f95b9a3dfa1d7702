#include "wirelength.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The offset, in percent of the placed sides, of a pin at `x_offset`, `y_offset` percent of
// the sides as given, once the block lies as `facing` says. A quarter turn clockwise takes a
// point right of the centre to below it, and the placed sides are the given ones exchanged.
point turned_offset(long double x_offset, long double y_offset, orientation facing) {
  point turned;
  switch (facing) {
    case orientation::N:
    case orientation::FN:
      turned = {x_offset, y_offset};
      break;
    case orientation::S:
    case orientation::FS:
      turned = {-x_offset, -y_offset};
      break;
    case orientation::E:
    case orientation::FE:
      turned = {y_offset, -x_offset};
      break;
    case orientation::W:
    case orientation::FW:
      turned = {-y_offset, x_offset};
      break;
  }
  const bool mirrored = facing == orientation::FN || facing == orientation::FS ||
                        facing == orientation::FE || facing == orientation::FW;
  if (mirrored) turned.x = -turned.x;
  return turned;
}

}  // namespace

point pin_position(const pin& at, const placed_block& on) {
  const point offset = turned_offset(at.x_offset, at.y_offset, on.facing);
  return {on.x + on.width / 2 + offset.x / 100 * on.width,
          on.y + on.height / 2 + offset.y / 100 * on.height};
}

std::vector<block_number> terminals_without_position(const netlist& blocks) {
  std::vector<block_number> left_out;
  for (const net& each : blocks.nets) {
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      if (on.kind == block_kind::terminal && !on.position) left_out.push_back(at.block);
    }
  }
  std::sort(left_out.begin(), left_out.end());
  left_out.erase(std::unique(left_out.begin(), left_out.end()), left_out.end());
  return left_out;
}

long double terminal_wirelength(const netlist& blocks) {
  long double total = 0;
  for (const net& each : blocks.nets) {
    point low{0, 0};
    point high{0, 0};
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      if (on.kind != block_kind::terminal || !on.position) continue;
      low = {std::min(low.x, on.position->x), std::min(low.y, on.position->y)};
      high = {std::max(high.x, on.position->x), std::max(high.y, on.position->y)};
    }
    total += (high.x - low.x) + (high.y - low.y);
  }
  return total;
}

wirelength half_perimeter_wirelength(const netlist& blocks,
                                     const std::vector<placed_block>& placed) {
  const std::vector<const placed_block*> by_number = placed_by_number(blocks, placed);
  wirelength result;
  for (const net& each : blocks.nets) {
    bool any = false;
    point low;
    point high;
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      point position;
      if (on.kind == block_kind::terminal) {
        if (!on.position) continue;
        position = *on.position;
      } else if (by_number[at.block] == nullptr) {
        throw std::invalid_argument("wirelength: block " + on.name + " is not placed");
      } else {
        position = pin_position(at, *by_number[at.block]);
      }
      low = any ? point{std::min(low.x, position.x), std::min(low.y, position.y)} : position;
      high = any ? point{std::max(high.x, position.x), std::max(high.y, position.y)} : position;
      any = true;
    }
    if (any) result.total += (high.x - low.x) + (high.y - low.y);
  }
  result.terminals_left_out = terminals_without_position(blocks);
  return result;
}
