// A pass over a placed slicing floorplan that shortens its nets and keeps its area: exchanging
// the two operands of a cut keeps every cut's region and every operand's slot, so the bounding
// box, its fit and the dead space stay as they were and only the blocks' positions move. The
// pass tries, at every cut, the exchange of its operands and the exchange at every cut of one
// direction within it (the subtree turned over as far as its operands' slots let it), keeps
// what shortens the nets, and repeats until nothing does. It never lengthens them.
#ifndef FLOORPLAN_NET_EXCHANGE_H_
#define FLOORPLAN_NET_EXCHANGE_H_

#include <functional>

#include "placement.h"
#include "topology.h"

namespace floorplan {

// The pass stops after this many rounds over the cuts, if exchanges still shorten the nets.
constexpr int MOST_NET_EXCHANGE_ROUNDS = 16;
// An exchange is kept when it takes the nets' length below this share of what it was: a tie
// left by the rounding is not a gain.
constexpr long double NET_EXCHANGE_GAIN = 1 - 1e-12L;

// A floorplan and its placement, the modules in its topology's order, the cuts in pre-order.
struct placed_floorplan {
  symbols topology;
  placement layout;
};

// `placed` with operands exchanged where that shortens the nets as `wirelength` measures them
// (of a placement whose modules may come in any order): the same bounding box, dead space,
// modules' shapes and orientations, every block within its cut's slot, and a wirelength no
// longer than `placed`'s. The placement's cuts give each operand's slot, at the corner of its
// cut's region (the first) or beside the first's slot (the second).
// REQUIRES: `placed.layout` places `placed.topology` whole (no leaf unplaced), as placements of
// its cuts by their operands' slots do.
placed_floorplan exchange_for_nets(const placed_floorplan& placed,
                                   const std::function<long double(const placement&)>& wirelength);

}  // namespace floorplan

#endif  // FLOORPLAN_NET_EXCHANGE_H_
