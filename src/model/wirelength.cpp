/*
 * Measures the wiring of a placed netlist by growing one box per net and adding up widths and
 * heights. Pins of placed blocks are first carried into floorplan coordinates, while terminals
 * bring their own position. A layout must be turned into placed blocks before it can be measured;
 * the sum over terminals alone needs no placement. Nothing is kept between calls.
 */
#include "wirelength.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace floorplan {

namespace {

// Where an offset (dx, dy) from the centre of a block as given comes, once the block lies as
// `facing` says. A quarter turn clockwise takes a point right of the centre to below it. An
// offset in percent of the sides as given turns into one in percent of the sides as placed,
// which are the given ones exchanged when the block is turned.
point turned_offset(point offset, orientation facing) {
  point turned;
  switch (facing) {
    case orientation::N:
    case orientation::FN:
      turned = offset;
      break;
    case orientation::S:
    case orientation::FS:
      turned = {-offset.x, -offset.y};
      break;
    case orientation::E:
    case orientation::FE:
      turned = {offset.y, -offset.x};
      break;
    case orientation::W:
    case orientation::FW:
      turned = {-offset.y, offset.x};
      break;
  }
  const bool mirrored = facing == orientation::FN || facing == orientation::FS ||
                        facing == orientation::FE || facing == orientation::FW;
  // The mirror flips x after the turn, and the order matters for quarter turns: (10, 4) facing FE
  // turns to (4, -10), then becomes (-4, -10); mirrored first, it would end at (4, 10).
  if (mirrored) turned.x = -turned.x;
  return turned;
}

}  // namespace

point pin_position(const pin& at, const placed_block& on) {
  // Shares and lengths are turned apart because only the shares scale with the sides as placed. A
  // pin at 50 percent right, facing E, on a block placed 20 wide and 40 high at (0, 0) turns to
  // (0, -50) and lands at (10, 0), the middle of the bottom edge.
  const point percent = turned_offset(at.percent, on.facing);
  const point offset = turned_offset(at.offset, on.facing);
  return {on.x + on.width / 2 + percent.x / 100 * on.width + offset.x,
          on.y + on.height / 2 + percent.y / 100 * on.height + offset.y};
}

std::vector<block_number> terminals_without_position(const netlist& blocks) {
  std::vector<block_number> left_out;
  for (const net& each : blocks.nets) {
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      if (on.kind == block_kind::terminal && !on.position) left_out.push_back(at.block);
    }
  }
  // Sorted first, since std::unique drops only neighbouring repeats and several nets can name one
  // terminal.
  std::sort(left_out.begin(), left_out.end());
  left_out.erase(std::unique(left_out.begin(), left_out.end()), left_out.end());
  return left_out;
}

long double terminal_wirelength(const netlist& blocks) {
  long double total = 0;
  for (const net& each : blocks.nets) {
    // Both corners start at the origin, so it lies in every box: terminals at (30, 10) and (-5,
    // 20) give 35 + 20 = 55, and a net without a positioned terminal adds 0.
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
        // Reached only through a net's pin, so an unplaced block that no net names does not stop
        // the sum.
        throw std::invalid_argument("wirelength: block " + on.name + " is not placed");
      } else {
        position = pin_position(at, *by_number[at.block]);
      }
      // The first pin sets both corners; starting from a fixed point would stretch the box to it.
      // A single pin leaves them equal and costs 0.
      low = any ? point{std::min(low.x, position.x), std::min(low.y, position.y)} : position;
      high = any ? point{std::max(high.x, position.x), std::max(high.y, position.y)} : position;
      any = true;
    }
    if (any) result.total += (high.x - low.x) + (high.y - low.y);
  }
  result.terminals_left_out = terminals_without_position(blocks);
  return result;
}

std::vector<placed_block> placed_blocks(const placement& layout) {
  std::vector<placed_block> placed;
  placed.reserve(layout.modules.size());
  for (const placed_module& module : layout.modules) {
    // The modules must carry block numbers, as the default -1 names no block. Width and height go
    // over as placed, already exchanged for a turned module, which is what pin_position expects.
    placed.push_back({static_cast<block_number>(module.block), module.shape.x, module.shape.y,
                      module.shape.width, module.shape.height,
                      module.turned ? orientation::E : orientation::N});
  }
  return placed;
}

}  // namespace floorplan
