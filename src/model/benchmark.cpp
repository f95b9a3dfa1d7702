/*
 * Builds blocks, numbers them in a netlist and checks placements against it. The netlist keeps a
 * vector of blocks and a map from name to index; add_block is where both grow, so a block's number
 * stays its index in the vector. Placements refer to blocks by that number, and placed_by_number
 * turns a list of them into a table indexed the same way, throwing on entries that do not fit.
 */
#include "benchmark.h"

#include <array>
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace floorplan {

namespace {

// Indexed by the value of the enumerator, so the order must match that of `orientation`: FN is 4
// in both.
constexpr std::array<const char*, 8> ORIENTATION_NAMES = {"N",  "W",  "S",  "E",
                                                          "FN", "FW", "FS", "FE"};

}  // namespace

block hard_block(std::string name, long double width, long double height) {
  block made;
  made.name = std::move(name);
  made.kind = block_kind::hard;
  made.width = width;
  made.height = height;
  made.area = width * height;
  // Equal bounds leave no choice of shape: 4 wide and 2 high gives 0.5 for both.
  made.min_ratio = height / width;
  made.max_ratio = made.min_ratio;
  return made;
}

block soft_block(std::string name, long double area, long double min_ratio, long double max_ratio) {
  block made;
  made.name = std::move(name);
  made.kind = block_kind::soft;
  made.area = area;
  made.min_ratio = min_ratio;
  made.max_ratio = max_ratio;
  return made;
}

block terminal_block(std::string name) {
  block made;
  made.name = std::move(name);
  made.kind = block_kind::terminal;
  return made;
}

block_sides soft_sides(const block& soft, long double height_over_width) {
  // Height is ratio times width, so area is ratio times width squared: area 8 at ratio 2 gives
  // width 2 and height 4.
  const long double width = std::sqrt(soft.area / height_over_width);
  return {width, soft.area / width};
}

bool is_turned(orientation facing) {
  switch (facing) {
    case orientation::W:
    case orientation::E:
    case orientation::FW:
    case orientation::FE:
      return true;
    default:
      return false;
  }
}

const char* orientation_name(orientation facing) {
  return ORIENTATION_NAMES[static_cast<std::size_t>(facing)];
}

std::optional<orientation> orientation_named(std::string_view name) {
  for (std::size_t i = 0; i < ORIENTATION_NAMES.size(); ++i) {
    if (name == ORIENTATION_NAMES[i]) return static_cast<orientation>(i);
  }
  return std::nullopt;
}

std::optional<block_number> netlist::add_block(block added) {
  const block_number number = blocks_.size();
  // The map decides first, so a repeated name returns before the vector changes. It copies the
  // name, which the move below then takes.
  if (!numbers_.emplace(added.name, number).second) return std::nullopt;
  blocks_.push_back(std::move(added));
  return number;
}

std::optional<block_number> netlist::find_block(std::string_view name) const {
  const auto found = numbers_.find(std::string(name));
  if (found == numbers_.end()) return std::nullopt;
  return found->second;
}

void netlist::set_position(block_number number, point position) {
  assert(blocks_[number].kind == block_kind::terminal);
  blocks_[number].position = position;
}

long double netlist::block_area() const {
  long double total = 0;
  // Terminals need no test here, as their area is 0.
  for (const block& each : blocks_) total += each.area;
  return total;
}

std::size_t netlist::count(block_kind kind) const {
  std::size_t counted = 0;
  for (const block& each : blocks_) counted += each.kind == kind ? 1 : 0;
  return counted;
}

placed_block place_hard_block(const netlist& blocks, block_number number, long double x,
                              long double y, orientation facing) {
  const block& hard = blocks[number];
  assert(hard.kind == block_kind::hard);
  // A block 4 wide and 2 high facing E comes out 2 wide and 4 high, with (x, y) still its
  // lower-left corner.
  const bool turned = is_turned(facing);
  return {number, x, y, turned ? hard.height : hard.width, turned ? hard.width : hard.height,
          facing};
}

std::vector<const placed_block*> placed_by_number(const netlist& blocks,
                                                  const std::vector<placed_block>& placed) {
  // The pointers lead into `placed`, so the result is usable only while that vector lives and
  // keeps its elements in place.
  std::vector<const placed_block*> by_number(blocks.size(), nullptr);
  for (const placed_block& each : placed) {
    // Must come before the number indexes `blocks` and `by_number`, neither of which checks its
    // range.
    if (each.block >= blocks.size()) {
      throw std::invalid_argument("placement: block number " + std::to_string(each.block) +
                                  " is not in the benchmark");
    }
    const block& placed_one = blocks[each.block];
    if (placed_one.kind == block_kind::terminal) {
      throw std::invalid_argument("placement: terminal " + placed_one.name +
                                  " is placed; terminals lie at their given positions");
    }
    if (by_number[each.block] != nullptr) {
      throw std::invalid_argument("placement: block " + placed_one.name + " is placed twice");
    }
    by_number[each.block] = &each;
  }
  return by_number;
}

}  // namespace floorplan
