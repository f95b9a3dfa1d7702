#include "starts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "summary.h"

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

std::string value_after(const std::string& report, const std::string& head) {
  const std::size_t at = report.find(head);
  return at == std::string::npos
             ? ""
             : report.substr(at + head.size(), report.find('\n', at) - at - head.size());
}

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
      {"classic", {seven_.slots(), "ABVCVDVEVFVGV", false}, 4294967292U, 4},
      {"thorough", {seven_.slots(), "ABVCVDVEVFVGV", true}, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reports;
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

TEST(BestStartTest, LeastEndingCostWinsAndTiesGoToTheLowerSeed) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    std::vector<long double> costs;
    std::size_t best;
  } cases[] = {
      {{5}, 0},        {{3, 2, 4}, 1},     {{4, 2, 2, 3}, 1},  // a tie: the lower seed
      {{2, 1, 1}, 1},  {{nan, 7, nan}, 1},                     // not a number loses
      {{nan, nan}, 0}, {{9, nan, 8}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.costs));
    std::vector<start_outcome> outcomes;
    for (std::size_t i = 0; i < c.costs.size(); ++i) {
      start_outcome outcome;
      outcome.seed = static_cast<std::uint32_t>(10 + i);
      outcome.ending_cost = c.costs[i];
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

TEST(SummaryTest, OneRowPerStartUnderTheHeader) {
  std::vector<start_outcome> outcomes(2);
  outcomes[0] = {7, "", 840.0625L, 396.5L, 0.25L, 0.5};
  outcomes[1] = {8,
                 "",
                 1e3L,
                 std::numeric_limits<long double>::quiet_NaN(),
                 std::numeric_limits<long double>::quiet_NaN(),
                 12.3456};
  std::ostringstream out;
  write_summary(outcomes, out);
  EXPECT_EQ(out.str(),
            "seed,initial_cost,ending_cost,dead_space,seconds\n"
            "7,840.0625,396.5,0.25,0.500\n"
            "8,1000,nan,nan,12.346\n");
}

}  // namespace
