// The moves over a valid topology of 3 to 35 names and any draws, the run's and the thorough
// search's in turn: every result is valid, with the same names and the same number of
// operators, and no move of the thorough search adds a repeated cut. Each result is also
// evaluated by one set of shape curves, which keeps what it shares with the one before, and
// the last by fresh curves too: both give the same, refusing the same topologies (one name
// may lack a module). A thorough move tells truly what it did, and an exchange or a turn
// evaluated beside the topology kept costs the same. So does the last stage's exchange with
// curves that take each cut either way, under a bound from the input: it gives up only when
// the cost lies above the bound, unless its curves grow too long, beside or in place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anneal.h"
#include "floorplan.h"
#include "shape_curve.h"
#include "thorough.h"

using namespace floorplan;

namespace {

// What one input may cost: MOVES_PER_INPUT moves, of which only the last EVALUATED_MOVES are
// evaluated, and none of those after the curves have combined SHAPES_PER_INPUT shapes, as the
// curves of many modules taken either way soon do. The moves before walk far from the topology
// that the input spells; the first two evaluated, one of the run and one of the thorough
// search, are always made.
constexpr int MOVES_PER_INPUT = 8;
constexpr int EVALUATED_MOVES = 4;
constexpr std::size_t SHAPES_PER_INPUT = 1500;
// The last stage's exchanges tried, either way, from each topology a thorough move starts from:
// the first always, the others only while the curves have combined fewer than
// SHAPES_PER_INPUT shapes.
constexpr int EXCHANGES_PER_MOVE = 2;

void check(bool condition) {
  if (!condition) std::abort();
}

// `topology` moved as `made` tells.
std::string as_made(const std::string& topology, const move_made& made) {
  const auto first_end = static_cast<std::size_t>(made.first_end);
  const std::size_t first_start = subtree_start(topology, first_end);
  if (made.kind == move_made::turn) {
    std::string turned = topology;
    for (std::size_t k = first_start; k <= first_end; ++k) {
      if (is_cut_operator(turned[k])) turned[k] = turned[k] == 'H' ? 'V' : 'H';
    }
    return turned;
  }
  const auto second_end = static_cast<std::size_t>(made.second_end);
  const std::size_t second_start = subtree_start(topology, second_end);
  return topology.substr(0, first_start) +
         topology.substr(second_start, second_end - second_start + 1) +
         topology.substr(first_end + 1, second_start - first_end - 1) +
         topology.substr(first_start, first_end - first_start + 1) +
         topology.substr(second_end + 1);
}

std::string names_of(const std::string& topology) {
  std::string names;
  for (const char c : topology) {
    if (!is_cut_operator(c)) names += c;
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t next = 0;
  const auto byte = [&]() -> unsigned { return next < size ? data[next++] : 0; };
  // A valid topology: the name count from the first byte, its shape from the next bytes.
  const std::size_t count = 3 + byte() % 33;
  const std::string pool = "0123456789abcdefgijklmnopqrstuvwxyz";
  std::string topology;
  std::size_t used = 0;
  int depth = 0;
  while (used < count || depth > 1) {
    if (used < count && (depth < 2 || byte() % 2 == 0)) {
      topology += pool[used++];
      ++depth;
    } else {
      topology += byte() % 2 == 0 ? 'H' : 'V';
      --depth;
    }
  }
  // Draws from the remaining bytes, four at a time; once they run out, a count that goes
  // through every remainder, so that each redraw loop finds its place.
  int counter = 0;
  const draw_function draw = [&]() -> int {
    if (next + 4 <= size) {
      std::uint32_t value = 0;
      std::memcpy(&value, data + next, 4);
      next += 4;
      return static_cast<int>(value & 0x7fffffffU);
    }
    return counter++;
  };
  // Modules for every name but perhaps one, from the byte after the topology.
  const std::size_t missing = byte() % 40;
  module_table modules;
  for (std::size_t k = 0; k < pool.size(); ++k) {
    if (k == missing) continue;
    modules.add().set(pool[k], 0.25L + static_cast<long double>(k % 7),
                      static_cast<long double>(1 + k));
  }
  shape_curves reused(modules.slots());
  shape_curves either(modules.slots(), cut_ways::either);
  bool topology_kept = false;  // by the curves, as the one they evaluate from
  bool either_kept = false;    // by the curves that take cuts either way
  const auto combined = [&reused, &either] {
    return reused.shapes_combined() + either.shapes_combined();
  };
  const std::string names = names_of(topology);
  for (int move = 0; move < MOVES_PER_INPUT; ++move) {
    const int evaluated_move = move - (MOVES_PER_INPUT - EVALUATED_MOVES);
    const bool last =
        move + 1 == MOVES_PER_INPUT || (evaluated_move >= 1 && combined() >= SHAPES_PER_INPUT);
    const bool thorough = move % 2 == 1;
    std::string result;
    move_made made;
    if (thorough) {
      const int repeats = repeated_cuts(topology);
      const int counted = thorough_move(topology, repeats, draw, result, &made);
      check(counted == repeated_cuts(result) && counted <= repeats);
      if (made.kind != move_made::other) check(as_made(topology, made) == result);
    } else {
      result = randomize(topology, draw);
    }
    check(result.size() == topology.size());
    check(first_unbalanced_prefix(result, result.size()) == result.size());
    check(names_of(result) == names);
    if (evaluated_move < 0) {
      topology = result;
      continue;
    }
    // An exchange or a turn evaluated beside the kept topology costs what it costs in place.
    long double beside = -1;
    if (topology_kept && made.kind == move_made::exchange) {
      reused.evaluate_exchange(static_cast<std::size_t>(made.first_end),
                               static_cast<std::size_t>(made.second_end));
      beside = reused.cost();
    } else if (topology_kept && made.kind == move_made::turn) {
      reused.evaluate_turn(static_cast<std::size_t>(made.first_end));
      beside = reused.cost();
    }
    // Fresh curves are dear to make: the last result is checked against them.
    const bool evaluated = reused.evaluate(result);
    check(beside < 0 || (evaluated && beside == reused.cost()));
    if (last) {
      shape_curves fresh(modules.slots());
      check(fresh.evaluate(result) == evaluated);
      if (evaluated) {
        check(reused.cost() == fresh.cost() && reused.chosen() == fresh.chosen());
        check(reused.root_curve().size() == fresh.root_curve().size());
      }
    }
    // The last stage's exchange from the same topology, either way, beside and in place.
    const long double either_cost = either.cost();  // of the topology kept, when it is
    for (int trial = 0; either_kept && thorough && trial < EXCHANGES_PER_MOVE &&
                        (trial == 0 || combined() < SHAPES_PER_INPUT);
         ++trial) {
      std::string exchanged;
      move_made exchange;
      if (exchange_move(topology, draw, exchanged, exchange)) {
        check(as_made(topology, exchange) == exchanged);
        const long double bound = either_cost * (0.9L + 0.002L * (draw() % 100));
        either.evaluate_exchange(static_cast<std::size_t>(exchange.first_end),
                                 static_cast<std::size_t>(exchange.second_end), bound);
        const bool said = !either.overgrown();
        const bool gave_up = either.gave_up();
        const long double cost = either.cost();
        if (said && either.evaluate(exchanged)) {
          check(gave_up ? cost > bound && either.cost() > bound : cost == either.cost());
        }
      }
    }
    if (last) break;
    // Most results are kept, so that later ones are evaluated from one or two moves back. No
    // move is made from the last one: the curves taking cuts either way need not evaluate it.
    topology_kept = evaluated && evaluated_move % 4 != 2;
    if (topology_kept) reused.keep();
    either_kept = topology_kept && either.evaluate(result);
    if (either_kept) either.keep();
    topology = result;
  }
  return 0;
}
