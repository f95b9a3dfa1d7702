#include "starts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "anneal.h"
#include "bookshelf.h"
#include "bstar_search.h"
#include "console.h"
#include "placement.h"
#include "shape_curve.h"
#include "summary.h"
#include "test_support.h"
#include "thorough.h"
#include "wirelength.h"

namespace floorplan {

namespace {

// Seven modules of varied shapes: runs over them are short.
constexpr const char* SEVEN = "A 12 1.5 B 8 0.5 C 20 1.25 D 6 3 E 15 2 F 9 1 G 24 0.3";

class StartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::istringstream seven(SEVEN);
    read_modules(seven, seven_);
  }

  // What the run of `plan` prints after std::srand(seed), the generator every thread shares.
  static std::string alone(const start_plan& plan, unsigned seed) {
    std::srand(seed);
    std::ostringstream report;
    run_search(plan, report, std::rand);
    return report.str();
  }

  static std::vector<start_outcome> starts(const start_plan& plan, std::uint32_t first, int count,
                                           int jobs) {
    return run_starts(first, count, jobs,
                      [&plan](std::uint32_t seed) { return run_start(plan, seed); });
  }

  module_table seven_;
};

std::string readable(long double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Start i of K reports what seed S + i reports alone, and tells the costs of its report.
TEST_F(StartsTest, EachStartIsTheRunOfItsSeedAloneWhateverTheThreads) {
  const struct {
    const char* name;
    start_plan plan;
    std::uint32_t first_seed;
    int count;
  } cases[] = {
      {"classic", {seven_.slots(), "ABVCVDVEVFVGV", search_kind::classic}, 4294967292U, 4},
      {"thorough", {seven_.slots(), "ABVCVDVEVFVGV", search_kind::thorough}, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reports;
    reports.reserve(static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      reports.push_back(alone(c.plan, c.first_seed + static_cast<unsigned>(i)));
    }
    // Fewer threads than starts: a thread runs one start after another.
    {
      const std::vector<start_outcome> outcomes = starts(c.plan, c.first_seed, c.count, 2);
      ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(c.count));
      for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].seed, c.first_seed + i);
        EXPECT_EQ(outcomes[i].report, reports[i]);
        EXPECT_EQ(readable(outcomes[i].initial_cost), value_after(reports[i], "Initial Cost: "));
        EXPECT_EQ(readable(outcomes[i].ending_cost), value_after(reports[i], "Ending Cost: "));
        EXPECT_GT(outcomes[i].dead_share, 0);
        EXPECT_LT(outcomes[i].dead_share, 1);
        EXPECT_GE(outcomes[i].seconds, 0);
      }
    }
  }
}

// Six blocks, hard and soft, and two nets with a pad: a benchmark whose runs are short.
constexpr const char* SIX_BLOCKS =
    "UCSC blocks 1.0\n"
    "a hardrectilinear 4 (0, 0) (0, 4) (6, 4) (6, 0)\n"
    "b hardrectilinear 4 (0, 0) (0, 3) (3, 3) (3, 0)\n"
    "c hardrectilinear 4 (0, 0) (0, 2) (5, 2) (5, 0)\n"
    "d softrectangular 9 0.5 2\n"
    "e softrectangular 12 0.25 4\n"
    "f hardrectilinear 4 (0, 0) (0, 1) (7, 1) (7, 0)\n"
    "p terminal\n";
constexpr const char* SIX_NETS =
    "UCLA nets 1.0\n"
    "NetDegree : 3\na I : %50 %0\nd O\np B\n"
    "NetDegree : 2\nb I\nf O : %-50 %50\n";

// The search named by value runs that search and no other: a benchmark's by the one function,
// whose report is the named search's own; a value that names no search of the run is refused.
TEST(StartsBenchmarkTest, TheSearchNamedByValueIsTheOneThatRuns) {
  netlist blocks;
  std::istringstream blocks_in(SIX_BLOCKS);
  std::ostringstream err;
  ASSERT_TRUE(read_blocks(blocks_in, blocks, err, "six.blocks").ok()) << err.str();
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const symbols chain = {0, 1, SIDE_BY_SIDE_CUT, 2, SIDE_BY_SIDE_CUT, 3, SIDE_BY_SIDE_CUT};
  const topology_writer write = [](const symbols& topology) { return characters_of(topology); };
  const auto direct = [&](search_kind kind) {
    std::srand(11);
    std::ostringstream out;
    if (kind == search_kind::bstar) {
      anneal_bstar_from_slicing(blocks, leaves, chain, write, out, std::rand, nullptr, nullptr, {});
    } else {
      anneal_thorough(chain, leaves, write, out, std::rand);
    }
    return out.str();
  };
  const struct {
    search_kind kind;
    search_kind runs;  // too few blocks to cluster: the multilevel search is the thorough one
  } cases[] = {{search_kind::thorough, search_kind::thorough},
               {search_kind::bstar, search_kind::bstar},
               {search_kind::multilevel, search_kind::thorough}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    block_plan plan;
    plan.search = c.kind;
    plan.blocks = &blocks;
    plan.leaves = &leaves;
    plan.start_topology = chain;
    plan.write = write;
    std::srand(11);
    std::ostringstream out;
    run_search(plan, nullptr, out, std::rand);
    EXPECT_EQ(out.str(), direct(c.runs));
  }
  const auto refusal = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const std::invalid_argument& error) {
      return std::string(error.what());
    }
    return std::string("nothing thrown");
  };
  block_plan classic;
  classic.search = search_kind::classic;
  classic.blocks = &blocks;
  classic.leaves = &leaves;
  std::ostringstream out;
  EXPECT_EQ(refusal([&] { run_search(classic, nullptr, out, std::rand); }),
            "run_search: the classic run cannot floorplan a benchmark's blocks");
  module_table modules;
  for (const search_kind kind : {search_kind::bstar, search_kind::multilevel}) {
    EXPECT_EQ(refusal([&] {
                run_search({modules.slots(), "ABV", kind}, out, std::rand);
              }),
              "run_search: a module file's run is the classic or the thorough one");
  }
  EXPECT_EQ(out.str(), "");
}

// A benchmark's starts: the thorough search over numbered blocks, each start the run of its seed
// alone, and its wirelength the one reckoned again from the floorplan its report ends with.
TEST(StartsBenchmarkTest, EachStartIsTheRunOfItsSeedAloneWithItsWirelength) {
  netlist blocks;
  std::istringstream blocks_in(SIX_BLOCKS);
  std::istringstream nets_in(SIX_NETS);
  std::ostringstream err;
  ASSERT_TRUE(read_blocks(blocks_in, blocks, err, "six.blocks").ok()) << err.str();
  ASSERT_TRUE(read_nets(nets_in, blocks, err, "six.nets").ok()) << err.str();
  blocks.set_position(*blocks.find_block("p"), {0, 20});
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const symbols chain = {0,
                         1,
                         SIDE_BY_SIDE_CUT,
                         2,
                         SIDE_BY_SIDE_CUT,
                         3,
                         SIDE_BY_SIDE_CUT,
                         4,
                         SIDE_BY_SIDE_CUT,
                         5,
                         SIDE_BY_SIDE_CUT};
  const topology_writer write = [](const symbols& topology) {
    std::string text;
    for (const symbol code : topology) {
      text += is_cut_operator(code) ? cut_character(code) : static_cast<char>('a' + code);
    }
    return text;
  };
  // The ending placement of each run alone, told by the search.
  struct ending_kept : run_observer {
    placement layout;
    void finished(const floorplan_view& ending) override { layout = *ending.layout; }
    [[nodiscard]] bool reads_candidates() const override { return false; }
  };
  const start_search search = [&](std::ostream& out, const draw_function& draw,
                                  run_observer* observer, std::optional<cost_weighing>*) {
    anneal_thorough(chain, leaves, write, out, draw, observer);
  };
  const ending_measure wirelength = [&](const placement& layout, start_outcome& outcome) {
    outcome.wirelength = half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
  };
  constexpr std::uint32_t first = 30;
  constexpr int count = 2;  // few: this test also runs under ThreadSanitizer
  std::vector<std::string> reports;
  std::vector<long double> lengths;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    std::srand(seed);
    std::ostringstream report;
    ending_kept ending;
    search(report, std::rand, &ending, nullptr);
    reports.push_back(report.str());
    lengths.push_back(half_perimeter_wirelength(blocks, placed_blocks(ending.layout)).total);
  }
  // Two threads, each start on its own.
  const std::vector<start_outcome> outcomes = run_starts(
      first, count, 2, [&](std::uint32_t seed) { return run_start(search, seed, wirelength); });
  ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i].report, reports[i]);
    EXPECT_EQ(readable(outcomes[i].ending_cost), value_after(reports[i], "Ending Cost: "));
    EXPECT_EQ(outcomes[i].wirelength, lengths[i]);
    EXPECT_GT(outcomes[i].wirelength, 0);
    EXPECT_GE(outcomes[i].dead_share, 0);
    EXPECT_LT(outcomes[i].dead_share, 1);
  }
  // Without a measure, a start has no wirelength.
  EXPECT_TRUE(std::isnan(run_start(search, first).wirelength));
}

TEST(BestStartTest, LeastEndingCostWinsAndTiesGoToTheLowerSeed) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    std::vector<long double> costs;
    std::size_t best;
    std::vector<std::size_t> misses = {};  // starts that do not fit their outline
  } cases[] = {
      {{5}, 0},
      {{3, 2, 4}, 1},
      {{4, 2, 2, 3}, 1},  // a tie: the lower seed
      {{2, 1, 1}, 1},
      {{nan, 7, nan}, 1},  // not a number loses
      {{nan, nan}, 0},
      {{9, nan, 8}, 2},
      {{1, 3, 2}, 2, {0}},     // a start that fits beats any that does not
      {{2, 1, 3}, 0, {1, 2}},  // even when it costs more
      {{2, 1}, 1, {0, 1}},     // none fits: the least cost
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.costs));
    std::vector<start_outcome> outcomes;
    for (std::size_t i = 0; i < c.costs.size(); ++i) {
      start_outcome outcome;
      outcome.seed = static_cast<std::uint32_t>(10 + i);
      outcome.ending_cost = c.costs[i];
      outcome.fits = std::find(c.misses.begin(), c.misses.end(), i) == c.misses.end();
      outcomes.push_back(outcome);
    }
    EXPECT_EQ(best_start(outcomes), c.best);
  }
}

// Starts that weighed wirelength or an outline compare by the cost they minimised, under the
// means of every start's first walk: wirelength decides between equal areas, a miss costs its
// whole area and its penalty without wirelength, and a start that fits still comes first.
TEST(BestStartTest, WeighedStartsCompareByTheirCostUnderOneNormalisation) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct start {
    long double area;
    long double wirelength;
    long double mean_area;
    long double mean_wirelength;
    bool fits = true;
    long double miss_penalty = 0;
  };
  const struct {
    const char* what;
    long double weight;
    std::vector<start> starts;
    std::size_t best;
  } cases[] = {
      {"equal areas: the shorter wirelength", 0.5, {{10, 8, 100, 100}, {10, 5, 100, 100}}, 1},
      {"equal costs: the lower seed", 0.5, {{10, 5, 100, 100}, {10, 5, 100, 100}}, 0},
      // 0.05 + 0.25 against 0.06 + 0.2.
      {"more area for less wirelength", 0.5, {{10, 5, 100, 10}, {12, 4, 100, 10}}, 1},
      // Each under its own means the second costs less (0.1625 against 0.3); under the means of
      // both, 150 and 15, the first does (0.2 against 0.217).
      {"one normalisation for all", 0.5, {{10, 5, 100, 10}, {10, 5.5L, 200, 20}}, 0},
      {"a fit before a cheaper miss", 0.5, {{10, 5, 100, 10, false, 0.01L}, {50, 50, 100, 10}}, 1},
      // 1 + 2 against 1 + 1: the second's long wirelength does not count.
      {"misses by area and penalty",
       0.5,
       {{10, 1, 10, 10, false, 2}, {10, 100, 10, 10, false, 1}},
       1},
      // 3 + 1 against 1 + 2.5: a miss weighs its whole area.
      {"a miss's whole area", 0.5, {{30, 1, 10, 10, false, 1}, {10, 1, 10, 10, false, 2.5L}}, 1},
      {"an outline without nets", 0, {{12, nan, 10, 1}, {10, nan, 10, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<start_outcome> outcomes;
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      const start& each = c.starts[i];
      start_outcome outcome;
      outcome.seed = static_cast<std::uint32_t>(10 + i);
      outcome.ending_cost = each.area;
      outcome.wirelength = each.wirelength;
      outcome.fits = each.fits;
      outcome.miss_penalty = each.miss_penalty;
      outcome.weighing = cost_weighing{c.weight, each.mean_area, each.mean_wirelength};
      outcomes.push_back(outcome);
    }
    EXPECT_EQ(best_start(outcomes), c.best);
  }
}

// A start that fails fails the whole: its exception reaches the caller once every thread ended,
// and the watcher sees the starts go one way only.
TEST(StartsRunnerTest, FailureOfAStartReachesTheCaller) {
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    int last_done = 0;
    bool backwards = false;
    const auto watch = [&](const starts_progress& now) {
      backwards = backwards || now.done < last_done || now.count != 6;
      last_done = now.done;
    };
    EXPECT_THROW(
        {
          try {
            run_starts(
                1, 6, jobs,
                [](std::uint32_t seed) -> start_outcome {
                  if (seed == 4) throw std::runtime_error("start 4 failed");
                  start_outcome outcome;
                  outcome.seed = seed;
                  return outcome;
                },
                watch);
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "start 4 failed");
            throw;
          }
        },
        std::runtime_error);
    EXPECT_FALSE(backwards);
  }
}

// Found by a new user: an exception leaving while a start still ran ended the program, its
// thread never joined. Whether a start or the watcher throws, the starts running end first and
// no further one begins.
TEST(StartsRunnerTest, AnExceptionLeavesOnlyOnceTheRunningStartsEnded) {
  const struct {
    const char* label;
    std::uint32_t throwing_start;  // 0 for none: the watcher throws
  } cases[] = {{"a start throws", 2}, {"the watcher throws", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::atomic<bool> failed{false};
    std::atomic<int> running{0};
    std::atomic<int> begun{0};
    const auto run_one = [&](std::uint32_t seed) -> start_outcome {
      ++begun;
      ++running;
      if (seed == c.throwing_start) {
        failed = true;
        --running;
        throw std::runtime_error("start failed");
      }
      // Each start lasts until the failure, so that one is still running then, and a while
      // after it, as a real start would: one begun after the failure shows, however quickly
      // the exception leaves.
      while (!failed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --running;
      start_outcome outcome;
      outcome.seed = seed;
      return outcome;
    };
    const auto watch = [&](const starts_progress& /*now*/) {
      if (c.throwing_start != 0) return;
      failed = true;
      throw std::runtime_error("watcher failed");
    };
    EXPECT_THROW(run_starts(1, 40, 2, run_one, watch), std::runtime_error);
    EXPECT_EQ(running, 0);
    EXPECT_LT(begun, 40);
  }
}

// The columns of a benchmark's runs: the wirelength before the seconds, whether each start fits
// its outline after them; without either, the header and rows of a module file.
// Found by a new user: the progress line's best ending cost was the least of the starts done,
// while the start reported is the one that fits, then of least weighted cost. What the watcher
// is told is the ending cost of the start that would be reported of those done, and it is told
// once the last start ended.
TEST(StartsRunnerTest, TheWatcherSeesTheEndingCostOfTheStartReportedSoFar) {
  struct made {
    long double ending_cost;
    bool fits;
    long double wirelength;
  };
  const struct {
    const char* label;
    std::vector<made> starts;  // from seed 1
    long double best;
  } cases[] = {
      {"a miss of less area loses to a fit", {{10, true, 1}, {5, false, 1}}, 10},
      {"the least weighted cost, not the least area", {{10, true, 1}, {9, true, 100}}, 10},
      {"the least area where all weigh alike", {{10, true, 1}, {9, true, 1}, {12, true, 1}}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto run_one = [&](std::uint32_t seed) {
      const made& each = c.starts[seed - 1];
      start_outcome outcome;
      outcome.seed = seed;
      outcome.ending_cost = each.ending_cost;
      outcome.fits = each.fits;
      outcome.wirelength = each.wirelength;
      outcome.weighing = cost_weighing{0.5, 10, 10};
      return outcome;
    };
    std::vector<starts_progress> told;
    const int count = static_cast<int>(c.starts.size());
    const std::vector<start_outcome> outcomes =
        run_starts(1, count, 1, run_one, [&](const starts_progress& now) { told.push_back(now); });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().done, count);
    EXPECT_EQ(told.back().best_cost, c.best);
    EXPECT_EQ(outcomes[best_start(outcomes)].ending_cost, c.best);
  }
}

TEST(SummaryTest, OneRowPerStartUnderTheHeader) {
  std::vector<start_outcome> outcomes(2);
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  // initial, ending, dead share, wirelength, seconds, report, seed, fits
  outcomes[0] = {840.0625L, 396.5L, 0.25L, 123.25L, 0.5, "", 7, true, 0, {}};
  outcomes[1] = {1e3L, nan, nan, nan, 12.3456, "", 8, false, 0, {}};
  const struct {
    summary_columns columns;
    std::string written;
  } cases[] = {
      {{},
       "seed,initial_cost,ending_cost,dead_space,seconds\n"
       "7,840.0625,396.5,0.25,0.500\n"
       "8,1000,nan,nan,12.346\n"},
      {{true, false},
       "seed,initial_cost,ending_cost,dead_space,wirelength,seconds\n"
       "7,840.0625,396.5,0.25,123.25,0.500\n"
       "8,1000,nan,nan,nan,12.346\n"},
      {{false, true},
       "seed,initial_cost,ending_cost,dead_space,seconds,fits\n"
       "7,840.0625,396.5,0.25,0.500,yes\n"
       "8,1000,nan,nan,12.346,no\n"},
      {{true, true},
       "seed,initial_cost,ending_cost,dead_space,wirelength,seconds,fits\n"
       "7,840.0625,396.5,0.25,123.25,0.500,yes\n"
       "8,1000,nan,nan,nan,12.346,no\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written.substr(0, c.written.find('\n')));
    std::ostringstream out;
    write_summary(outcomes, out, c.columns);
    EXPECT_EQ(out.str(), c.written);
  }
}

}  // namespace

}  // namespace floorplan
