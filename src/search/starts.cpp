#include "starts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "anneal.h"
#include "bstar_search.h"
#include "draw_source.h"
#include "placement.h"
#include "thorough.h"

namespace floorplan {

namespace {

// Takes from the run what a start's outcome needs of it: the two costs and the ending
// floorplan's dead space. It reads no candidate, so the thorough search keeps its shortcuts and
// draws as it does without an observer.
class outcome_observer : public run_observer {
 public:
  outcome_observer(start_outcome& outcome, const ending_measure& measure)
      : outcome_(outcome), measure_(measure) {}

  void started(const floorplan_view& initial) override { outcome_.initial_cost = initial.area; }

  void finished(const floorplan_view& ending) override {
    outcome_.ending_cost = ending.area;
    const placement layout = layout_of(ending);
    outcome_.width = layout.bounding_box.width;
    outcome_.height = layout.bounding_box.height;
    const long double area = layout.bounding_box.width * layout.bounding_box.height;
    outcome_.dead_share = area > 0 && std::isfinite(area)
                              ? layout.dead_area / area
                              : std::numeric_limits<long double>::quiet_NaN();
    if (measure_) measure_(layout, outcome_);
  }

  [[nodiscard]] bool reads_candidates() const override { return false; }

 private:
  start_outcome& outcome_;
  const ending_measure& measure_;
};

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Orders ending costs: a number before any that is not one.
bool costs_less(long double cost, long double other) {
  if (std::isnan(other)) return !std::isnan(cost);
  return cost < other;
}

}  // namespace

void run_search(const start_plan& plan, std::ostream& out, const draw_function& draw,
                run_observer* observer) {
  switch (plan.search) {
    case search_kind::classic: {
      annealing_run run;
      run.start_topology = plan.start_topology;
      run.shuffle = plan.shuffle;
      anneal(run, plan.modules, out, draw, observer);
      return;
    }
    case search_kind::thorough:
      anneal_thorough(plan.start_topology, plan.modules, out, draw, observer, plan.shuffle);
      return;
    case search_kind::bstar:
    case search_kind::multilevel:
      break;
  }
  throw std::invalid_argument("run_search: a module file's run is the classic or the thorough one");
}

void run_search(const block_plan& plan, floorplan_cost* cost, std::ostream& out,
                const draw_function& draw, run_observer* observer) {
  const netlist& blocks = *plan.blocks;
  switch (plan.search) {
    case search_kind::multilevel:
      if (multilevel_clusters(blocks)) {
        anneal_multilevel(blocks, plan.start_topology, plan.multilevel, plan.write, out, draw,
                          observer);
        return;
      }
      [[fallthrough]];
    case search_kind::thorough:
      anneal_thorough(plan.start_topology, *plan.leaves, plan.write, out, draw, observer,
                      plan.shuffle, cost, plan.bounds);
      return;
    case search_kind::bstar:
      anneal_bstar_from_slicing(blocks, *plan.leaves, plan.start_topology, plan.write, out, draw,
                                observer, cost, plan.bounds);
      return;
    case search_kind::classic:
      break;
  }
  throw std::invalid_argument("run_search: the classic run cannot floorplan a benchmark's blocks");
}

start_search search_of(const start_plan& plan) {
  return
      [plan](std::ostream& out, const draw_function& draw, run_observer* observer,
             std::optional<cost_weighing>* /*weighing*/) { run_search(plan, out, draw, observer); };
}

start_outcome run_start(const start_search& search, std::uint32_t seed,
                        const ending_measure& measure) {
  start_outcome outcome;
  outcome.seed = seed;
  draw_source source(seed);
  outcome_observer observer(outcome, measure);
  std::ostringstream report;
  search(report, source.draw(), &observer, &outcome.weighing);
  outcome.report = report.str();
  return outcome;
}

start_outcome run_start(const start_plan& plan, std::uint32_t seed) {
  return run_start(search_of(plan), seed);
}

namespace {

// The starts of one call of run_starts as its threads share them: which start is taken next,
// what each ended with, and how far they have come, under one lock.
class start_pool {
 public:
  start_pool(std::uint32_t first_seed, int count,
             const std::function<start_outcome(std::uint32_t)>& run_one)
      : first_seed_(first_seed),
        count_(count),
        run_one_(run_one),
        outcomes_(static_cast<std::size_t>(count)),
        progress_{0, count, std::numeric_limits<long double>::quiet_NaN()} {}

  // What a thread does: takes the next start not yet taken until none is left; a start writes
  // only its own outcome.
  void work() {
    for (int start = next_start_++; start < count_; start = next_start_++) {
      const clock_type::time_point began = clock_type::now();
      try {
        start_outcome outcome = run_one_(first_seed_ + static_cast<std::uint32_t>(start));
        outcome.seconds = seconds_since(began);
        ended(static_cast<std::size_t>(start), std::move(outcome));
      } catch (...) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (!failure_) failure_ = std::current_exception();
        ++progress_.done;
        next_start_ = count_;  // the other threads take no further start
      }
      start_ended_.notify_one();
    }
  }

  // Takes no further start: the threads end once their starts do.
  void stop() { next_start_ = count_; }

  // Tells `watch`, when given, how far the starts have come, every fraction of a second and
  // once a start ends, until every start ended or one failed.
  void watch(const std::function<void(const starts_progress&)>& watch) {
    std::unique_lock<std::mutex> guard(lock_);
    int told_done = 0;
    // The last start may end while the watcher is told of the one before: it is told once more.
    while ((progress_.done < count_ || told_done < count_) && !failure_) {
      if (progress_.done < count_) start_ended_.wait_for(guard, std::chrono::milliseconds(200));
      told_done = progress_.done;
      if (!watch) continue;
      // Told outside the lock, so that a slow watcher holds up no start.
      const starts_progress now = progress_;
      guard.unlock();
      watch(now);
      guard.lock();
    }
  }

  // What every start yielded, in seed order; the failure of a start thrown again instead.
  // REQUIRES: every thread joined.
  std::vector<start_outcome> outcomes() {
    if (failure_) std::rethrow_exception(failure_);
    return std::move(outcomes_);
  }

 private:
  // Keeps what the start at `index` yielded, and the best of those ended so far.
  void ended(std::size_t index, start_outcome outcome) {
    const std::lock_guard<std::mutex> guard(lock_);
    outcomes_[index] = std::move(outcome);
    // The ended starts in seed order, without their reports, chosen among as the starts will
    // be at the end.
    start_outcome brief = outcomes_[index];
    brief.report.clear();
    const auto after = std::upper_bound(
        ended_.begin(), ended_.end(), brief.seed,
        [](std::uint32_t seed, const start_outcome& each) { return seed < each.seed; });
    ended_.insert(after, std::move(brief));
    progress_.best_cost = ended_[best_start(ended_)].ending_cost;
    ++progress_.done;
  }

  const std::uint32_t first_seed_;
  const int count_;
  const std::function<start_outcome(std::uint32_t)>& run_one_;
  std::atomic<int> next_start_{0};
  std::mutex lock_;  // guards what follows, and the outcomes of ended starts
  std::condition_variable start_ended_;
  std::vector<start_outcome> outcomes_;
  starts_progress progress_;
  std::exception_ptr failure_;
  std::vector<start_outcome> ended_;
};

// Threads joined however the function that started them is left (a watcher that throws, say),
// each thread's start first ended and no further one taken: a thread running past its function
// ends the program.
struct joined_threads {
  start_pool& pool;
  std::vector<std::thread> threads;
  ~joined_threads() { join(); }
  void join() {
    pool.stop();
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }
};

}  // namespace

std::vector<start_outcome> run_starts(std::uint32_t first_seed, int count, int jobs,
                                      const std::function<start_outcome(std::uint32_t)>& run_one,
                                      const std::function<void(const starts_progress&)>& watch) {
  start_pool pool(first_seed, count, run_one);
  joined_threads running{pool, {}};
  try {
    for (int job = 0; job < jobs; ++job) running.threads.emplace_back([&pool] { pool.work(); });
  } catch (const std::system_error&) {
    // The system gives fewer threads than asked for: those it gave take every start.
    if (running.threads.empty()) throw;
  }
  pool.watch(watch);
  running.join();
  return pool.outcomes();
}

std::vector<long double> choice_costs(const std::vector<start_outcome>& outcomes) {
  long double areas = 0;
  long double lengths = 0;
  long double weighed = 0;
  for (const start_outcome& each : outcomes) {
    if (!each.weighing) continue;
    areas += each.weighing->mean_area;
    lengths += each.weighing->mean_wirelength;
    ++weighed;
  }
  const auto cost_of = [&](const start_outcome& each) {
    if (!each.weighing) return each.ending_cost;
    // The area is divided by the mean A0 before it is weighed, as (1 - W) (area / A0): the
    // grouping the summary's costs are written in, the weighing then over an A0 of 1.
    const long double area = each.ending_cost / (areas / weighed);
    const cost_weighing shared{each.weighing->weight, 1, lengths / weighed};
    // A miss's last stage sought a fit and weighed no wirelength.
    if (!each.fits) return shared.area_term(1, area, 1) + each.miss_penalty;
    floorplan_measures measured;
    measured.area = area;
    measured.wirelength = each.wirelength;
    measured.width = each.width;
    measured.height = each.height;
    return shared.fitting_cost(measured);
  };
  std::vector<long double> costs;
  costs.reserve(outcomes.size());
  for (const start_outcome& each : outcomes) costs.push_back(cost_of(each));
  return costs;
}

std::size_t best_start(const std::vector<start_outcome>& outcomes) {
  const std::vector<long double> costs = choice_costs(outcomes);
  std::size_t best = 0;
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    const start_outcome& each = outcomes[i];
    if (each.fits != outcomes[best].fits ? each.fits : costs_less(costs[i], costs[best])) {
      best = i;
    }
  }
  return best;
}

}  // namespace floorplan
