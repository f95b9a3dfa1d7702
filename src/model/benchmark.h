// A floorplanning benchmark, held as a `netlist` (not `benchmark`, the namespace of Google
// Benchmark, which bench/ includes beside it): numbered blocks and the nets between them. Blocks
// are numbered 0 to n - 1 in the order they were added (file order), and each name belongs to
// one block. A hard block is a rectangle of fixed sides, a soft block a fixed area whose ratio of
// height to width may be chosen within bounds, and a terminal a pad without area whose position
// may be given. Every size here is positive and finite; the readers refuse anything else before
// it comes in. A netlist is only read once built, so any number of searches may share one.
#ifndef FLOORPLAN_BENCHMARK_H_
#define FLOORPLAN_BENCHMARK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace floorplan {

using block_number = std::size_t;

enum class block_kind { hard, soft, terminal };

struct point {
  long double x = 0;
  long double y = 0;
};

struct block {
  std::string name;
  block_kind kind = block_kind::hard;
  // A hard block's sides as given (placed unturned); 0 for the others.
  long double width = 0;
  long double height = 0;
  // Width times height for a hard block, the given area for a soft one, 0 for a terminal.
  long double area = 0;
  // A soft block's bounds on its height over its width (note: the lab's aspect ratio is width
  // over height); a hard block's own height over width in both; 0 for a terminal.
  long double min_ratio = 0;
  long double max_ratio = 0;
  // A terminal's position, when a placement file gave it.
  std::optional<point> position;
};

// A hard block `width` wide and `height` high.
block hard_block(std::string name, long double width, long double height);
// A soft block of `area` whose height over width lies from `min_ratio` to `max_ratio`.
block soft_block(std::string name, long double area, long double min_ratio, long double max_ratio);
block terminal_block(std::string name);

// The sides of a soft block whose height over width is `height_over_width`: width times
// height is its area up to rounding.
struct block_sides {
  long double width = 0;
  long double height = 0;
};
block_sides soft_sides(const block& soft, long double height_over_width);

// A pin's direction as a nets file gives it: I, O or B.
enum class pin_direction { input, output, bidirectional };

// A pin of a net: on a block, at an offset from its centre along the block's width and height
// as given, made of a length (`offset`) and a share of the side in percent (`percent`, so +-50
// lies on its edges). A nets file gives each of x and y one way, the other part 0; both are 0
// when it gives no offset. The pin turns with its block.
struct pin {
  block_number block = 0;
  pin_direction direction = pin_direction::bidirectional;
  point offset = {};
  point percent = {};
};

struct net {
  std::string name;  // empty when the file gives none
  std::vector<pin> pins;
};

// How a block lies in a placement, by the compass names of placement files: N as given, S a
// half turn, W a quarter turn counterclockwise, E a quarter turn clockwise (the turned block of
// the floorplan), and F before a name the same turn followed by a mirror image left to right.
enum class orientation { N, W, S, E, FN, FW, FS, FE };

// Whether a block so oriented has its width and height exchanged.
bool is_turned(orientation facing);
// The compass name of `facing` ("N", "FE", ...), and the orientation of a name; none for an
// unknown name.
const char* orientation_name(orientation facing);
std::optional<orientation> orientation_named(std::string_view name);

class netlist {
 public:
  // Adds `added` as the next block and returns its number; none, adding nothing, when its
  // name belongs to a block already.
  std::optional<block_number> add_block(block added);

  // The number of the block named `name`; none when no block bears it.
  [[nodiscard]] std::optional<block_number> find_block(std::string_view name) const;

  [[nodiscard]] const std::vector<block>& blocks() const { return blocks_; }
  [[nodiscard]] const block& operator[](block_number number) const { return blocks_[number]; }
  [[nodiscard]] std::size_t size() const { return blocks_.size(); }

  // Gives a terminal its position.
  // REQUIRES: `number` is a terminal's.
  void set_position(block_number number, point position);

  // The area of the hard and soft blocks together.
  [[nodiscard]] long double block_area() const;
  [[nodiscard]] std::size_t count(block_kind kind) const;

  std::vector<net> nets;

 private:
  std::vector<block> blocks_;
  std::unordered_map<std::string, block_number> numbers_;
};

// A block where a floorplan puts it: its lower-left corner, its sides as placed (a turned hard
// block's exchanged, a soft block's the shape chosen for it) and how it lies.
struct placed_block {
  block_number block = 0;
  long double x = 0;
  long double y = 0;
  long double width = 0;
  long double height = 0;
  orientation facing = orientation::N;
};

// The hard block `number` of `blocks` with its lower-left corner at (x, y), lying as `facing`
// says: its own sides, exchanged when that turns it.
// REQUIRES: `number` is a hard block's.
placed_block place_hard_block(const netlist& blocks, block_number number, long double x,
                              long double y, orientation facing);

// The blocks of `placed` by number: null for a block it does not place. Throws
// std::invalid_argument, naming the block, when `placed` holds a number that `blocks` does not
// have, a terminal (terminals lie at their given positions) or a block twice.
std::vector<const placed_block*> placed_by_number(const netlist& blocks,
                                                  const std::vector<placed_block>& placed);

}  // namespace floorplan

#endif  // FLOORPLAN_BENCHMARK_H_
