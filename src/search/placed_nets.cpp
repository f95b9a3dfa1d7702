/*
 * Sums, over a range of nets, the width plus the height of the box round each net's pins. The
 * constructor does once what no floorplan changes: it lays the nets' block pins end to end in one
 * array and folds terminals with a position into each net's starting box. add_wirelength then
 * widens a copy of that box by each block pin, found from its block's corner, sides and turn.
 */
#include "placed_nets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace floorplan {

namespace {

// Two doubles, x and y, reckoned at once: each lane gives what the same operations on a
// double give, to the last bit.
using pair_of_doubles = double __attribute__((vector_size(16)));

pair_of_doubles load_pair(const double* from) {
  // Copied bytewise, since the pair wants 16-byte alignment and an array of doubles promises less.
  pair_of_doubles pair;
  std::memcpy(&pair, from, sizeof pair);
  return pair;
}

}  // namespace

placed_nets::placed_nets(const netlist& blocks) {
  for (const net& each : blocks.nets) {
    net_span span;
    // An inside-out box, so that the first pin sets both bounds.
    span.low = {HUGE_VAL, HUGE_VAL};
    span.high = {-HUGE_VAL, -HUGE_VAL};
    span.first_pin = pins_.size();
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      if (on.kind != block_kind::terminal) {
        // Turned a quarter turn clockwise, a pin right of the centre comes below it.
        const auto x_share = static_cast<double>(at.percent.x / 100);
        const auto y_share = static_cast<double>(at.percent.y / 100);
        const auto x_length = static_cast<double>(at.offset.x);
        const auto y_length = static_cast<double>(at.offset.y);
        // Upright pair first, turned pair second: an x_share of 0.5 gives 1 upright, the right
        // edge, and 0 as the turned y share, the bottom edge.
        pins_.push_back({{0.5 + x_share, 0.5 + y_share, 0.5 + y_share, 0.5 + -x_share},
                         {x_length, y_length, y_length, -x_length},
                         at.block});
      } else if (on.position) {
        const auto x = static_cast<double>(on.position->x);
        const auto y = static_cast<double>(on.position->y);
        span.low = {std::min(span.low[0], x), std::min(span.low[1], y)};
        span.high = {std::max(span.high[0], x), std::max(span.high[1], y)};
        span.counts = true;
      }
    }
    span.end_pin = pins_.size();
    // With neither a block pin nor a placed terminal the box stays inside out, and its span of
    // minus infinity must not reach the sum.
    span.counts = span.counts || span.first_pin < span.end_pin;
    nets_.push_back(span);
  }
}

// Adding onto `sum` net by net lets consecutive ranges, each handed the last one's result, round
// exactly as one pass would.
double placed_nets::add_wirelength(const std::vector<shape_curves::leaf_spot>& spots,
                                   std::size_t first_net, std::size_t end_net, double sum) const {
  for (std::size_t net = first_net; net < end_net; ++net) {
    const net_span& each = nets_[net];
    pair_of_doubles low = load_pair(each.low.data());
    pair_of_doubles high = load_pair(each.high.data());
    for (std::size_t k = each.first_pin; k < each.end_pin; ++k) {
      const block_pin& at = pins_[k];
      const shape_curves::leaf_spot& on = spots[at.block];
      // 0 or 2, where the pair for the way the block lies starts.
      const std::size_t lying = 2 * static_cast<std::size_t>(on.turned);
      const pair_of_doubles share = load_pair(&at.shares[lying]);
      const pair_of_doubles spot = load_pair(on.corner.data()) +
                                   load_pair(on.sides.data()) * share +
                                   load_pair(&at.lengths[lying]);
      // As std::min and std::max take them, ties and all.
      low = spot < low ? spot : low;
      high = high < spot ? spot : high;
    }
    const pair_of_doubles span = high - low;
    if (each.counts) sum += span[0] + span[1];
  }
  return sum;
}

}  // namespace floorplan
