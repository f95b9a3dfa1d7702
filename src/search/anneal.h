// The annealing search: the three random moves on a topology, and the run that shuffles the
// starting topology and anneals it under the Metropolis rule and an aspect-ratio bound. Every
// random decision is one call of a draw function, std::rand in the program, so that tests can
// script each draw; the order of the draws is part of the behaviour.
#ifndef FLOORPLAN_ANNEAL_H_
#define FLOORPLAN_ANNEAL_H_

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "floorplan.h"
#include "run_observer.h"
#include "run_report.h"
#include "shape_limits.h"
#include "topology.h"

namespace floorplan {

// A source of random values from 0 to RAND_DIVISOR, like std::rand.
using draw_function = std::function<int()>;

// Twenty modules side by side, each cut joining the floorplan so far with the next module.
constexpr const char* START_TOPOLOGY = "12V3V4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV";

constexpr long double INITIAL_TEMPERATURE = 100000;
// Both are the double values widened exactly, not the nearest long doubles; the schedule of
// 20713 steps is reckoned on them.
constexpr long double COOLING_FACTOR = static_cast<long double>(0.999);
constexpr long double FINAL_TEMPERATURE = static_cast<long double>(0.0001);
// The largest value a draw yields; a draw divided by it is a number from 0 to 1.
constexpr long double RAND_DIVISOR = 2147483647;
// Moves made on the walked topology after the first one on the starting topology.
constexpr int SHUFFLE_MOVES = 1000;

// Returns `topology` after one random move: exchanging two module names, complementing the
// first chain of operators after a drawn position, or exchanging an operator with a module
// name where the expression stays valid (else it comes back unchanged). Positions are drawn
// modulo the topology's length L, the redraws of the last move modulo L - 1.
// REQUIRES: a valid postfix expression of L = 2n - 1 characters over n >= 3 distinct names.
std::string randomize(std::string topology, const draw_function& draw = std::rand);
// The same move on a topology of symbols: the same draws, the same positions.
symbols randomize(symbols topology, const draw_function& draw = std::rand);

// `start_topology` after 1 + SHUFFLE_MOVES moves of randomize: the shuffle that every search
// starts with.
// REQUIRES: what randomize requires of `start_topology`.
std::string shuffled(const std::string& start_topology, const draw_function& draw = std::rand);
symbols shuffled(const symbols& start_topology, const draw_function& draw = std::rand);

// The state of one run. `current_tree` is the last accepted floorplan (at first the shuffled
// one), with its topology and its area; `topology` is the walked expression, which moves on
// from every candidate, accepted or not.
struct annealing_run {
  std::string start_topology = START_TOPOLOGY;
  bool shuffle = true;  // false: the walk starts from start_topology itself
  std::string topology;
  std::unique_ptr<tree> current_tree = std::make_unique<tree>();
  std::unique_ptr<tree> candidate_tree = std::make_unique<tree>();
  std::string current_topology;
  long double current_cost = 0;
  long double candidate_cost = 0;
  long double temperature = INITIAL_TEMPERATURE;
};

// The area and the aspect ratio (width over height) of an evaluated floorplan: slot 0 of its
// root's record.
long double area_of(const tree& root);
long double aspect_ratio_of(const tree& root);

// Shuffles the starting topology by 1 + SHUFFLE_MOVES moves (unless `run.shuffle` is false)
// and makes its floorplan current, whatever its aspect ratio.
// REQUIRES: `run` fresh; `modules` ends with a null slot.
void start_run(annealing_run& run, node* const* modules, const draw_function& draw = std::rand);

// One annealing step: moves the walked topology on, evaluates its floorplan as the candidate,
// accepts it by the Metropolis rule (drawing only when its area is not smaller) if its aspect
// ratio lies within the bounds, and cools the temperature. Returns whether it was accepted.
// REQUIRES: start_run has been called on `run`.
bool anneal_step(annealing_run& run, node* const* modules, const draw_function& draw = std::rand);

// The mean of the rises between consecutive costs of a random walk, `walked` in the order the
// walk met them: what a search's start temperature is set against. None when the walk never
// went uphill.
std::optional<long double> mean_rise(const std::vector<long double>& walked);

// The whole run: start_run, the initial report, annealing steps while the temperature is above
// FINAL_TEMPERATURE (20713 of them), and the final report of the last accepted floorplan.
// `observer`, when given, is told of the run as it goes; it changes nothing in it.
void anneal(annealing_run& run, node* const* modules, std::ostream& out = std::cout,
            const draw_function& draw = std::rand, run_observer* observer = nullptr);

}  // namespace floorplan

#endif  // FLOORPLAN_ANNEAL_H_
