#include "anneal.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace {

// The moves rely on the topology's fixed shape rather than on its length: 39 positions,
// the last of them always an operator.
constexpr int TOPOLOGY_LENGTH = 39;
constexpr int LAST_POSITION = 38;

int draw_modulo(const draw_function& draw, int modulus) { return draw() % modulus; }

std::string exchange_operands(std::string work, int first, int second, const draw_function& draw) {
  while (is_cut_operator(work[first])) first = draw_modulo(draw, TOPOLOGY_LENGTH);
  // Names are distinct, so comparing characters rejects exactly the first position.
  while (is_cut_operator(work[second]) || work[second] == work[first]) {
    second = draw_modulo(draw, TOPOLOGY_LENGTH);
  }
  std::swap(work[first], work[second]);
  return work;
}

std::string complement_chain(std::string work, const draw_function& draw) {
  int position = draw_modulo(draw, TOPOLOGY_LENGTH);
  // Pass over a chain the position stands in, then the names after it.
  while (position <= LAST_POSITION && is_cut_operator(work[position])) ++position;
  while (position <= LAST_POSITION && !is_cut_operator(work[position])) ++position;
  if (position > LAST_POSITION) return work;
  // Unbounded on purpose: the last chain ends at the last position, and the string's
  // terminating null character one past it is no operator.
  while (is_cut_operator(work[position])) {
    work[position] = work[position] == 'H' ? 'V' : 'H';
    ++position;
  }
  return work;
}

std::string exchange_operator_operand(const std::string& topology, int first, int second,
                                      const draw_function& draw) {
  std::string work = topology;
  // Only the redraws are modulo 38: a first draw of 38 stands, and fails the scan below.
  while (!is_cut_operator(work[first])) first = draw_modulo(draw, LAST_POSITION);
  while (is_cut_operator(work[second]) && second != 0) second = draw_modulo(draw, LAST_POSITION);
  std::swap(work[first], work[second]);
  return first_unbalanced_prefix(work, TOPOLOGY_LENGTH) == TOPOLOGY_LENGTH ? work : topology;
}

// Builds and evaluates the floorplan of `topology` under the fresh root `root`.
void evaluate(tree* root, const std::string& topology, node* const* modules) {
  create_tree(root, topology, modules);
  cost(root, topology, modules);
}

long double area_of(const tree& root) { return root.block->x[0] * root.block->y[0]; }

// The Metropolis rule: a smaller area always passes without a draw; otherwise one draw
// decides against exp(-difference / temperature). A NaN fails every comparison.
bool passes_cost_test(const annealing_run& run, const draw_function& draw) {
  if (run.candidate_cost < run.current_cost) return true;
  const long double difference = std::fabs(run.current_cost - run.candidate_cost);
  const long double probability = std::exp(-(difference / run.temperature));
  const long double uniform = static_cast<long double>(draw()) / RAND_DIVISOR;
  return uniform <= probability;
}

bool within_aspect_bounds(const tree& root) {
  const long double aspect_ratio = root.block->x[0] / root.block->y[0];
  return MIN_ASPECT_RATIO <= aspect_ratio && aspect_ratio <= MAX_ASPECT_RATIO;
}

}  // namespace

std::string randomize(std::string topology, const draw_function& draw) {
  assert(topology.size() == TOPOLOGY_LENGTH);
  // All three draws come first, whatever move they select.
  const int move = draw_modulo(draw, 3);
  const int first = draw_modulo(draw, TOPOLOGY_LENGTH);
  const int second = draw_modulo(draw, TOPOLOGY_LENGTH);
  switch (move) {
    case 0:
      return exchange_operands(std::move(topology), first, second, draw);
    case 1:
      return complement_chain(std::move(topology), draw);
    default:
      return exchange_operator_operand(topology, first, second, draw);
  }
}

void start_run(annealing_run& run, node* const* modules, const draw_function& draw) {
  run.topology = randomize(run.start_topology, draw);
  for (int move = 0; move < SHUFFLE_MOVES; ++move) run.topology = randomize(run.topology, draw);
  evaluate(run.current_tree.get(), run.topology, modules);
  run.current_cost = area_of(*run.current_tree);
  run.current_topology = run.topology;
}

bool anneal_step(annealing_run& run, node* const* modules, const draw_function& draw) {
  // Released before the next is made: no more than two trees exist at a time.
  run.candidate_tree.reset();
  run.candidate_tree = std::make_unique<tree>();
  // The walk moves on from the newest topology, accepted or not.
  run.topology = randomize(run.topology, draw);
  evaluate(run.candidate_tree.get(), run.topology, modules);
  run.candidate_cost = area_of(*run.candidate_tree);

  const bool accepted = passes_cost_test(run, draw) && within_aspect_bounds(*run.candidate_tree);
  if (accepted) {
    run.current_cost = run.candidate_cost;
    std::swap(run.current_tree, run.candidate_tree);
    run.current_topology = run.topology;
  }
  run.temperature *= COOLING_FACTOR;
  return accepted;
}

void anneal(annealing_run& run, node* const* modules, std::ostream& out,
            const draw_function& draw) {
  start_run(run, modules, draw);
  out << std::endl;
  out << "Initial Topology: " << run.topology << std::endl;
  out << "Initial Cost: " << run.current_cost << std::endl;
  out << std::endl;
  while (run.temperature > FINAL_TEMPERATURE) anneal_step(run, modules, draw);
  out << "Ending Topology: " << run.current_topology << std::endl;
  out << "Ending Cost: " << run.current_cost << std::endl;
  out << std::endl;
}
