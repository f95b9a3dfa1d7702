#include "anneal.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace floorplan {

namespace {

// The moves read their fixed numbers off the topology: `length` positions, the last of them
// always an operator. The built-in topology has 39.
int draw_modulo(const draw_function& draw, int modulus) { return draw() % modulus; }

// The moves work alike on a module file's characters and on the symbols of numbered blocks.
template <typename sequence>
sequence exchange_operands(sequence work, int first, int second, const draw_function& draw) {
  const int length = static_cast<int>(work.size());
  while (is_cut_operator(work[first])) first = draw_modulo(draw, length);
  // Names are distinct, so comparing characters rejects exactly the first position.
  while (is_cut_operator(work[second]) || work[second] == work[first]) {
    second = draw_modulo(draw, length);
  }
  std::swap(work[first], work[second]);
  return work;
}

template <typename sequence>
sequence complement_chain(sequence work, const draw_function& draw) {
  const int length = static_cast<int>(work.size());
  const int last = length - 1;
  int position = draw_modulo(draw, length);
  // Pass over a chain the position stands in, then the names after it.
  while (position <= last && is_cut_operator(work[position])) ++position;
  while (position <= last && !is_cut_operator(work[position])) ++position;
  if (position > last) return work;
  // The last chain ends at the last position.
  while (position <= last && is_cut_operator(work[position])) {
    work[position] = other_cut(work[position]);
    ++position;
  }
  return work;
}

template <typename sequence>
sequence exchange_operator_operand(sequence work, int first, int second,
                                   const draw_function& draw) {
  const int last = static_cast<int>(work.size()) - 1;
  // Only the redraws leave out the last position: a first draw of it stands, and fails the
  // scan below. With three names or more, some operator stands before the last position.
  while (!is_cut_operator(work[first])) first = draw_modulo(draw, last);
  while (is_cut_operator(work[second]) && second != 0) second = draw_modulo(draw, last);
  std::swap(work[first], work[second]);
  // Only the prefixes that end between the two positions hold other characters now: the scan
  // ends at the later one. A failed scan gives the topology back as it came: the exchange is
  // undone.
  const auto scanned = static_cast<std::size_t>(std::max(first, second)) + 1;
  if (first_unbalanced_prefix(work, scanned) != scanned) {
    std::swap(work[first], work[second]);
  }
  return work;
}

// Builds and evaluates the floorplan of `topology` under the fresh root `root`.
void evaluate(tree* root, const std::string& topology, node* const* modules) {
  build_tree(root, topology, modules);
  evaluate_tree(root, topology);
}

// The Metropolis rule: a smaller area always passes without a draw; otherwise one draw
// decides against exp(-difference / temperature). A NaN fails every comparison.
bool passes_cost_test(const annealing_run& run, const draw_function& draw) {
  if (run.candidate_cost < run.current_cost) return true;
  const long double difference = std::fabs(run.current_cost - run.candidate_cost);
  const long double probability = std::exp(-(difference / run.temperature));
  const long double uniform = static_cast<long double>(draw()) / RAND_DIVISOR;
  return uniform <= probability;
}

}  // namespace

long double area_of(const tree& root) { return root.block->x[0] * root.block->y[0]; }

long double aspect_ratio_of(const tree& root) { return root.block->x[0] / root.block->y[0]; }

namespace {

template <typename sequence>
sequence random_move(sequence topology, const draw_function& draw) {
  assert(topology.size() >= MIN_TOPOLOGY_LENGTH && topology.size() % 2 == 1);
  const int length = static_cast<int>(topology.size());
  // All three draws come first, whatever move they select.
  const int move = draw_modulo(draw, 3);
  const int first = draw_modulo(draw, length);
  const int second = draw_modulo(draw, length);
  switch (move) {
    case 0:
      return exchange_operands(std::move(topology), first, second, draw);
    case 1:
      return complement_chain(std::move(topology), draw);
    default:
      return exchange_operator_operand(std::move(topology), first, second, draw);
  }
}

template <typename sequence>
sequence shuffle(const sequence& start_topology, const draw_function& draw) {
  sequence topology = random_move(start_topology, draw);
  for (int move = 0; move < SHUFFLE_MOVES; ++move) {
    topology = random_move(std::move(topology), draw);
  }
  return topology;
}

}  // namespace

std::string randomize(std::string topology, const draw_function& draw) {
  return random_move(std::move(topology), draw);
}

symbols randomize(symbols topology, const draw_function& draw) {
  return random_move(std::move(topology), draw);
}

std::string shuffled(const std::string& start_topology, const draw_function& draw) {
  return shuffle(start_topology, draw);
}

symbols shuffled(const symbols& start_topology, const draw_function& draw) {
  return shuffle(start_topology, draw);
}

void start_run(annealing_run& run, node* const* modules, const draw_function& draw) {
  run.topology = run.shuffle ? shuffled(run.start_topology, draw) : run.start_topology;
  evaluate(run.current_tree.get(), run.topology, modules);
  run.current_cost = area_of(*run.current_tree);
  run.current_topology = run.topology;
}

bool anneal_step(annealing_run& run, node* const* modules, const draw_function& draw) {
  // Released before the next is made: no more than two trees exist at a time.
  run.candidate_tree.reset();
  run.candidate_tree = std::make_unique<tree>();
  // The walk moves on from the newest topology, accepted or not.
  run.topology = randomize(std::move(run.topology), draw);
  evaluate(run.candidate_tree.get(), run.topology, modules);
  run.candidate_cost = area_of(*run.candidate_tree);

  const bool accepted =
      passes_cost_test(run, draw) && within_aspect_bounds(aspect_ratio_of(*run.candidate_tree));
  if (accepted) {
    run.current_cost = run.candidate_cost;
    std::swap(run.current_tree, run.candidate_tree);
    run.current_topology = run.topology;
  }
  run.temperature *= COOLING_FACTOR;
  return accepted;
}

std::optional<long double> mean_rise(const std::vector<long double>& walked) {
  long double rises = 0;
  int uphill = 0;
  for (std::size_t move = 1; move < walked.size(); ++move) {
    if (walked[move] > walked[move - 1]) {
      rises += walked[move] - walked[move - 1];
      ++uphill;
    }
  }
  if (uphill == 0) return std::nullopt;
  return rises / uphill;
}

void anneal(annealing_run& run, node* const* modules, std::ostream& out, const draw_function& draw,
            run_observer* observer) {
  start_run(run, modules, draw);
  write_initial_report(out, run.topology, run.current_cost);
  if (observer != nullptr) {
    observer->started({run.current_tree.get(), nullptr, run.topology, run.current_cost});
  }
  long double best_area = run.current_cost;
  for (int step = 1; run.temperature > FINAL_TEMPERATURE; ++step) {
    const long double temperature = run.temperature;
    const bool accepted = anneal_step(run, modules, draw);
    if (observer == nullptr) continue;
    // After an acceptance the candidate's tree is the current one.
    const tree& candidate = accepted ? *run.current_tree : *run.candidate_tree;
    if (accepted && run.current_cost < best_area) best_area = run.current_cost;
    observer->stepped({temperature, run.candidate_cost, aspect_ratio_of(candidate),
                       run.current_cost, best_area, run.topology, step, accepted});
    if (observer->wants_reported(step)) {
      observer->reported_so_far(
          step, {run.current_tree.get(), nullptr, run.current_topology, run.current_cost});
    }
  }
  write_ending_report(out, run.current_topology, run.current_cost);
  if (observer != nullptr) {
    observer->finished({run.current_tree.get(), nullptr, run.current_topology, run.current_cost});
  }
}

}  // namespace floorplan
