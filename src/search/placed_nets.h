// The nets of a benchmark as a weighted search measures them on every move: their
// half-perimeter wirelength with the blocks where shape curves placed them, in double, the
// figure half_perimeter_wirelength gives of the same places but for the rounding. Each pin is
// reckoned in both dimensions at once, and without a branch on the way its block lies.
#ifndef FLOORPLAN_PLACED_NETS_H_
#define FLOORPLAN_PLACED_NETS_H_

#include <array>
#include <cstddef>
#include <vector>

#include "benchmark.h"
#include "shape_curve.h"

namespace floorplan {

class placed_nets {
 public:
  // The nets of `blocks`, whose leaves the curves number as block_leaves does.
  explicit placed_nets(const netlist& blocks);

  // The HPWL of the blocks at `spots`, by block number.
  // REQUIRES: a spot for every hard and soft block that a net names.
  [[nodiscard]] double wirelength(const std::vector<shape_curves::leaf_spot>& spots) const {
    return add_wirelength(spots, 0, nets_.size(), 0);
  }
  // The HPWL of the nets numbered from `first_net` to before `end_net`, added one by one to
  // `sum`: over the nets in stretches, from the first, it sums to wirelength() to the last bit.
  [[nodiscard]] double add_wirelength(const std::vector<shape_curves::leaf_spot>& spots,
                                      std::size_t first_net, std::size_t end_net, double sum) const;
  // How many nets there are.
  [[nodiscard]] std::size_t nets() const { return nets_.size(); }

 private:
  // A pin on a block: where it lies from the block's lower-left corner, in parts of the sides
  // as placed and then in lengths beyond those, x and then y, for the block as given and then
  // turned.
  struct block_pin {
    std::array<double, 4> shares;
    std::array<double, 4> lengths;
    block_number block;
  };
  // A net: its pins on blocks, from `first_pin` to `end_pin` of pins_, and the box of its
  // terminals that have positions (empty, its low corner beyond its high one, when none has).
  struct net_span {
    std::size_t first_pin = 0;
    std::size_t end_pin = 0;
    bool counts = false;  // it has a pin on a block or a terminal with a position
    std::array<double, 2> low;
    std::array<double, 2> high;
  };

  std::vector<block_pin> pins_;
  std::vector<net_span> nets_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_PLACED_NETS_H_
