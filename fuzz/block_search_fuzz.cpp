// The search over numbered blocks on any small benchmark: bytes split at NUL bytes into a blocks
// file, a nets file (perhaps empty) and the draws. From every block side by side, a few of the
// thorough search's moves, each evaluated by shape curves that take the cuts as written and the
// last also by curves that take them either way. Every floorplan that the curves place puts each
// hard and soft block once, inside the bounding box, none overlapping another, a hard block with
// its own sides (turned or not) and a soft block with its area and a ratio within its bounds; its
// cost is its bounding box's area, penalised beyond the aspect bounds only; and its wirelength is
// finite and the one reckoned again here, pin by pin.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "bookshelf.h"
#include "shape_curve.h"
#include "thorough.h"
#include "topology.h"
#include "wirelength.h"

using namespace floorplan;

namespace {

// What one input may cost: few blocks, few moves.
constexpr std::size_t MOST_BLOCKS = 24;
constexpr int MOVES_PER_INPUT = 4;
// Rounding allowed where the curves hold a shape in double and the placement in long double.
constexpr long double CLOSE = 1e-9L;

void check(bool condition) {
  if (!condition) std::abort();
}

bool close_to(long double value, long double expected) {
  return std::fabs(value - expected) <= CLOSE * std::max<long double>(1, std::fabs(expected));
}

// The input's part `index` between NUL bytes; empty when it has fewer.
std::string part(const std::string& input, int index) {
  std::size_t begin = 0;
  for (int k = 0; k < index; ++k) {
    begin = input.find('\0', begin);
    if (begin == std::string::npos) return "";
    ++begin;
  }
  return input.substr(begin, input.find('\0', begin) - begin);
}

// A pin where a block placed at `at`, turned or not, puts it: its offset turned a quarter
// clockwise with the block, from the centre, its share in percent of the sides as placed and
// its length as it is.
point pin_at(const pin& on, const placed_block& at) {
  const bool turned = at.facing == orientation::E;
  const long double px = turned ? on.percent.y : on.percent.x;
  const long double py = turned ? -on.percent.x : on.percent.y;
  const long double lx = turned ? on.offset.y : on.offset.x;
  const long double ly = turned ? -on.offset.x : on.offset.y;
  return {at.x + at.width / 2 + px / 100 * at.width + lx,
          at.y + at.height / 2 + py / 100 * at.height + ly};
}

// The wirelength of `placed`, reckoned here: each net's box over its pins, terminals without a
// position left out.
long double wirelength_again(const netlist& blocks, const std::vector<placed_block>& placed) {
  std::vector<const placed_block*> by_number(blocks.size(), nullptr);
  for (const placed_block& each : placed) by_number[each.block] = &each;
  long double total = 0;
  for (const net& each : blocks.nets) {
    std::vector<point> pins;
    for (const pin& on : each.pins) {
      const block& owner = blocks[on.block];
      if (owner.kind != block_kind::terminal) {
        pins.push_back(pin_at(on, *by_number[on.block]));
      } else if (owner.position) {
        pins.push_back(*owner.position);
      }
    }
    if (pins.empty()) continue;
    const auto [left, right] = std::minmax_element(
        pins.begin(), pins.end(), [](const point& a, const point& b) { return a.x < b.x; });
    const auto [low, high] = std::minmax_element(
        pins.begin(), pins.end(), [](const point& a, const point& b) { return a.y < b.y; });
    total += (right->x - left->x) + (high->y - low->y);
  }
  return total;
}

// Checks the floorplan that `curves` evaluated last.
void check_floorplan(const netlist& blocks, const shape_curves& curves) {
  const placement layout = curves.place();
  const rectangle& box = layout.bounding_box;
  check(box.width > 0 && box.height > 0 && std::isfinite(box.width * box.height));
  // The cost is the bounding box's area, times a penalty only beyond the aspect bounds.
  const long double area = box.width * box.height;
  const long double ratio = box.width / box.height;
  const long double penalty = aspect_penalty(ratio);
  check(close_to(curves.cost(), area * penalty));
  std::vector<placed_block> placed;
  std::vector<int> times_placed(blocks.size(), 0);
  for (const placed_module& module : layout.modules) {
    check(module.block >= 0 && static_cast<std::size_t>(module.block) < blocks.size());
    const auto number = static_cast<block_number>(module.block);
    const block& each = blocks[number];
    ++times_placed[number];
    const rectangle& shape = module.shape;
    check(shape.x >= 0 && shape.y >= 0);
    check(shape.x + shape.width <= box.width * (1 + CLOSE));
    check(shape.y + shape.height <= box.height * (1 + CLOSE));
    if (each.kind == block_kind::hard) {
      check(shape.width == (module.turned ? each.height : each.width));
      check(shape.height == (module.turned ? each.width : each.height));
    } else {
      check(each.kind == block_kind::soft);
      check(close_to(shape.width * shape.height, each.area));
      const long double height_over_width =
          module.turned ? shape.width / shape.height : shape.height / shape.width;
      check(height_over_width >= each.min_ratio * (1 - CLOSE));
      check(height_over_width <= each.max_ratio * (1 + CLOSE));
    }
    placed.push_back({number, shape.x, shape.y, shape.width, shape.height,
                      module.turned ? orientation::E : orientation::N});
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    check(times_placed[number] == (blocks[number].kind == block_kind::terminal ? 0 : 1));
  }
  // No two overlap by more than rounding.
  for (std::size_t a = 0; a < placed.size(); ++a) {
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      const placed_block& p = placed[a];
      const placed_block& q = placed[b];
      const long double slack = CLOSE * std::max(box.width, box.height);
      check(p.x + p.width <= q.x + slack || q.x + q.width <= p.x + slack ||
            p.y + p.height <= q.y + slack || q.y + q.height <= p.y + slack);
    }
  }
  const wirelength length = half_perimeter_wirelength(blocks, placed);
  check(std::isfinite(length.total) && length.total >= 0);
  check(close_to(length.total, wirelength_again(blocks, placed)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  netlist blocks;
  std::ostringstream diagnostics;
  std::istringstream blocks_file(part(input, 0));
  if (!read_blocks(blocks_file, blocks, diagnostics, "fuzz.blocks").ok()) return 0;
  const std::string nets = part(input, 1);
  if (!nets.empty()) {
    std::istringstream nets_file(nets);
    if (!read_nets(nets_file, blocks, diagnostics, "fuzz.nets").ok()) return 0;
  }
  if (blocks.size() > MOST_BLOCKS) return 0;
  // Every hard and soft block side by side, as a run without --topology starts.
  symbols topology;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) continue;
    if (!block_leaf_fault(blocks, number).empty()) return 0;
    topology.push_back(static_cast<symbol>(number));
    if (topology.size() >= 2) topology.push_back(SIDE_BY_SIDE_CUT);
  }
  if (topology.size() < 2 * MIN_TOPOLOGY_NAMES - 1) return 0;
  // Terminals at positions drawn from the blocks' own sizes.
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal && number % 2 == 0) {
      blocks.set_position(number, {static_cast<long double>(number), -1});
    }
  }

  // Draws from the third part, four bytes at a time; once they run out, a count that goes
  // through every remainder, so that each redraw loop finds its place.
  const std::string draws = part(input, 2);
  std::size_t next = 0;
  int counter = 0;
  const draw_function draw = [&]() -> int {
    if (next + 4 <= draws.size()) {
      std::uint32_t value = 0;
      std::memcpy(&value, draws.data() + next, 4);
      next += 4;
      return static_cast<int>(value & 0x7fffffffU);
    }
    return counter++;
  };
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  shape_curves as_written(leaves);
  for (int move = 0; move < MOVES_PER_INPUT; ++move) {
    symbols moved;
    thorough_move(topology, repeated_cuts(topology), draw, moved);
    topology = moved;
    check(as_written.evaluate(topology));
    check_floorplan(blocks, as_written);
    as_written.keep();
  }
  // The last stage's curves, which may refuse a topology whose curves grow too long.
  shape_curves either(leaves, cut_ways::either);
  if (either.evaluate(topology)) check_floorplan(blocks, either);
  return 0;
}
