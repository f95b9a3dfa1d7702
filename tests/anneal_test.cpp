#include "anneal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace floorplan {

namespace {

const std::string START = START_TOPOLOGY;
const std::string NAMES = "123456789abcdefgijkl";

// Hands out a fixed list of draws and counts them; running past its end is a test failure
// (thrown, since a redraw loop fed a made-up value might never end).
class scripted_draws {
 public:
  explicit scripted_draws(std::vector<int> values) : values_(std::move(values)) {}

  draw_function source() {
    return [this] {
      if (used_ == values_.size()) throw std::out_of_range("the script of draws ran out");
      return values_[used_++];
    };
  }

  [[nodiscard]] std::size_t used() const { return used_; }
  [[nodiscard]] std::size_t size() const { return values_.size(); }

 private:
  std::vector<int> values_;
  std::size_t used_ = 0;
};

void append(std::vector<int>& script, const std::vector<int>& draws, int times = 1) {
  for (int i = 0; i < times; ++i) script.insert(script.end(), draws.begin(), draws.end());
}

// Draws that make randomize return its argument unchanged (the operator-operand exchange of
// the last two positions fails its scan), and that turn the last operator of the chain.
const std::vector<int> UNCHANGED = {2, 38, 37};
const std::vector<int> TURN_LAST = {1, 0, 0, 37};
constexpr int ALWAYS = 0;          // a draw that passes every Metropolis test
constexpr int NEVER = 2147483647;  // a draw that fails it unless the areas are equal
constexpr int STEPS = 20713;
const std::string START_TURNED = START.substr(0, 38) + "H";

TEST(RandomizeTest, ScriptedMovesOnTheStartingTopology) {
  struct move_case {
    std::vector<int> draws;
    std::string result;
  };
  const move_case cases[] = {
      // Operand exchange.
      {{0, 0, 1}, "21V3V4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV"},
      {{0, 41, 44, 5, 0}, "42V3V1V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV"},
      // Chain complement: always a fourth draw, the start position.
      {{1, 7, 7, 0}, "12H3V4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV"},
      {{1, 0, 0, 2}, "12V3H4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV"},
      {{1, 0, 0, 37}, "12V3V4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlH"},
      {{1, 0, 0, 38}, START},
      // Operator-operand exchange.
      {{2, 2, 3}, "123VV4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV"},
      {{2, 4, 1}, START},
      {{2, 2, 0}, START},
      {{2, 38, 37}, START},
      {{2, 0, 38, 40, 41}, "123VV4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV"},
  };
  for (const auto& c : cases) {
    scripted_draws draws(c.draws);
    SCOPED_TRACE(::testing::PrintToString(c.draws));
    EXPECT_EQ(randomize(START, draws.source()), c.result);
    EXPECT_EQ(draws.used(), draws.size());
  }
}

// Long walks with draws from the whole range of the generator: every result stays a valid
// topology over the same names, and each move keeps its draw count and its promise.
TEST(RandomizeTest, LongWalksKeepTopologiesValid) {
  std::mt19937 random(20713);
  std::uniform_int_distribution<int> full_range(0, 2147483647);
  std::uniform_int_distribution<int> small(0, 80);
  std::vector<int> drawn;
  const draw_function draw = [&] {
    drawn.push_back(random() % 4 == 0 ? small(random) : full_range(random));
    return drawn.back();
  };
  std::string topology = START;
  for (int move = 0; move < 50000; ++move) {
    const std::string before = topology;
    drawn.clear();
    const std::string result = randomize(topology, draw);
    ASSERT_TRUE(is_valid_topology(result)) << before << " -> " << result;
    ASSERT_GE(drawn.size(), 3u);
    const int selector = drawn[0] % 3;
    if (selector == 0) {
      ASSERT_NE(result, before);
    } else if (selector == 1) {
      ASSERT_EQ(drawn.size(), 4u);
    }
    topology = result;
  }
}

// The moves on a topology of five characters: positions are drawn modulo its length, the
// redraws of the operator-operand exchange modulo one less, and a first draw of the last
// position stands.
TEST(RandomizeTest, ScriptedMovesOnAShortTopology) {
  struct move_case {
    std::vector<int> draws;
    std::string result;
  };
  const move_case cases[] = {
      // Operand exchange: 2 and 9 fall on operators and are drawn again; 6 is "b", 3 is "c".
      {{0, 2, 3, 9, 6}, "acVbV"},
      // Chain complement from a name: past it and the names after it.
      {{1, 0, 0, 5}, "abHcV"},
      {{1, 0, 0, 8}, "abVcH"},
      // Operator-operand exchange: 3 ("c") is drawn again as 6 modulo 4 (the "V" at 2), and
      // the operator 4 as 7 modulo 4 (the "c" at 3).
      {{2, 3, 4, 6, 7}, "abcVV"},
      {{2, 4, 1}, "abVcV"},  // the last operator stands, and the exchange fails its scan
  };
  for (const auto& c : cases) {
    scripted_draws draws(c.draws);
    SCOPED_TRACE(::testing::PrintToString(c.draws));
    EXPECT_EQ(randomize("abVcV", draws.source()), c.result);
    EXPECT_EQ(draws.used(), draws.size());
  }
}

// A random valid topology over `count` distinct names.
std::string random_topology(std::mt19937& random, std::size_t count) {
  std::string names = "123456789abcdefgijklmnopqrstuvwxyzABC";
  std::shuffle(names.begin(), names.end(), random);
  return floorplan::random_topology(random, names.substr(0, count));
}

std::string sorted_names(const std::string& topology) {
  std::string names;
  for (const char c : topology) {
    if (c != 'H' && c != 'V') names += c;
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every size from the smallest to the largest table: results stay valid over the same names,
// an exchange of names always changes the topology, and a script of draws that runs out (a
// redraw loop that does not end) fails the test.
TEST(RandomizeTest, MovesWorkOnTopologiesOfEveryLength) {
  std::mt19937 random(35);
  std::uniform_int_distribution<int> full_range(0, 2147483647);
  for (std::size_t count = MIN_TOPOLOGY_NAMES; count <= module_table::CAPACITY; ++count) {
    SCOPED_TRACE(count);
    std::string topology = random_topology(random, count);
    const std::string names = sorted_names(topology);
    for (int move = 0; move < 1000; ++move) {
      std::vector<int> values(400);
      for (int& value : values) {
        value = random() % 3 == 0 ? full_range(random) : static_cast<int>(random() % 90);
      }
      scripted_draws draws(values);
      const std::string result = randomize(topology, draws.source());
      if (values[0] % 3 == 0) {
        ASSERT_NE(result, topology);  // two distinct names exchanged
      }
      ASSERT_EQ(result.size(), topology.size());
      ASSERT_EQ(first_unbalanced_prefix(result, result.size()), result.size()) << result;
      ASSERT_EQ(sorted_names(result), names);
      topology = result;
    }
  }
}

// Modules whose chain floorplan has a chosen shape: each module is 1 wide and `height` high
// (or turned), so the starting topology lays them out 20 wide and `height` high.
void add_tall_modules(module_table& modules, long double height) {
  for (char name : NAMES) {
    node& record = modules.add();
    record.name = name;
    record.x[0] = 1;
    record.y[0] = height;
    record.x[1] = height;
    record.y[1] = 1;
  }
}

// A run started on the unshuffled starting topology.
void start_unshuffled(annealing_run& run, module_table& modules) {
  std::vector<int> script;
  append(script, UNCHANGED, 1 + SHUFFLE_MOVES);
  scripted_draws draws(script);
  start_run(run, modules.slots(), draws.source());
  ASSERT_EQ(draws.used(), draws.size());
  ASSERT_EQ(run.topology, START);
}

TEST(StartRunTest, ShufflesWithOneMoreMoveThanSHUFFLE_MOVES) {
  module_table modules;
  add_tall_modules(modules, 10);
  // Turning the last operator 1001 times leaves it turned.
  std::vector<int> script;
  append(script, TURN_LAST, 1 + SHUFFLE_MOVES);
  scripted_draws draws(script);
  annealing_run run;
  start_run(run, modules.slots(), draws.source());
  EXPECT_EQ(draws.used(), draws.size());
  EXPECT_EQ(run.topology, START_TURNED);
  EXPECT_EQ(run.current_topology, START_TURNED);
  // The chain of 19 is 19 by 10; with l turned on top it is 19 by 11.
  EXPECT_EQ(run.current_cost, 19 * 11);
  EXPECT_EQ(run.temperature, INITIAL_TEMPERATURE);
}

TEST(AnnealStepTest, EqualAreaIsAcceptedWithinTheBoundsAfterOneDraw) {
  struct bound_case {
    long double height;  // the floorplan is 20 wide
    bool accepted;
  };
  const bound_case cases[] = {
      {10, true},   // aspect ratio exactly 2
      {40, true},   // exactly 0.5
      {9, false},   // above 2
      {41, false},  // below 0.5
      {0, false},   // no height: an infinite ratio
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    module_table modules;
    add_tall_modules(modules, c.height);
    annealing_run run;
    start_unshuffled(run, modules);
    const tree* initial = run.current_tree.get();
    // The draw that follows the move would fail any test but one of equal areas.
    std::vector<int> script = UNCHANGED;
    script.push_back(NEVER);
    scripted_draws draws(script);
    EXPECT_EQ(anneal_step(run, modules.slots(), draws.source()), c.accepted);
    EXPECT_EQ(draws.used(), draws.size());
    EXPECT_EQ(run.candidate_cost, 20 * c.height);
    EXPECT_EQ(run.current_cost, 20 * c.height);
    EXPECT_EQ(run.current_tree.get() == initial, !c.accepted);
    EXPECT_EQ(run.temperature, INITIAL_TEMPERATURE * COOLING_FACTOR);
  }
}

TEST(AnnealStepTest, LargerAreaIsAcceptedByTheDraw) {
  for (const int u : {ALWAYS, NEVER}) {
    SCOPED_TRACE(u);
    module_table modules;
    add_tall_modules(modules, 10);
    annealing_run run;
    start_unshuffled(run, modules);
    std::vector<int> script = TURN_LAST;
    script.push_back(u);
    scripted_draws draws(script);
    // 19 by 11 against 20 by 10: larger, within the bounds.
    EXPECT_EQ(anneal_step(run, modules.slots(), draws.source()), u == ALWAYS);
    EXPECT_EQ(draws.used(), draws.size());
    EXPECT_EQ(run.current_cost, u == ALWAYS ? 209 : 200);
    EXPECT_EQ(run.current_topology, u == ALWAYS ? START_TURNED : START);
    EXPECT_EQ(run.topology, START_TURNED);
  }
}

// 20 by 9 has aspect ratio above 2; 19 by 10, the chain with l turned on top, lies within.
TEST(AnnealStepTest, SmallerAreaTooWideIsRejectedAndTheWalkMovesOnFromIt) {
  module_table modules;
  add_tall_modules(modules, 9);
  annealing_run run;
  std::vector<int> script = TURN_LAST;
  append(script, UNCHANGED, SHUFFLE_MOVES);
  scripted_draws shuffle(script);
  start_run(run, modules.slots(), shuffle.source());
  ASSERT_EQ(run.current_cost, 190);

  scripted_draws step(TURN_LAST);  // no draw after the move: the candidate is smaller
  EXPECT_FALSE(anneal_step(run, modules.slots(), step.source()));
  EXPECT_EQ(step.used(), step.size());
  EXPECT_EQ(run.candidate_cost, 180);
  EXPECT_EQ(run.current_cost, 190);
  EXPECT_EQ(run.current_topology, START_TURNED);
  EXPECT_EQ(run.topology, START);

  // Turning the last operator again starts from the rejected topology and comes back to the
  // current one: an equal area, which takes its draw.
  std::vector<int> next = TURN_LAST;
  next.push_back(NEVER);
  scripted_draws again(next);
  EXPECT_TRUE(anneal_step(run, modules.slots(), again.source()));
  EXPECT_EQ(again.used(), again.size());
  EXPECT_EQ(run.topology, START_TURNED);
}

// The initial floorplan is current whatever its shape, and stays so until a candidate within
// the bounds is accepted: the same floorplan again passes the cost test (equal areas) and
// falls to the bound alone.
TEST(AnnealStepTest, InitialFloorplanOutsideTheBoundsStaysCurrent) {
  module_table modules;
  add_tall_modules(modules, 9);  // 20 by 9: aspect ratio above 2
  annealing_run run;
  start_unshuffled(run, modules);
  ASSERT_EQ(run.current_cost, 180);
  const tree* initial = run.current_tree.get();

  std::vector<int> same = UNCHANGED;
  same.push_back(NEVER);  // equal areas: the test passes even with the largest draw
  scripted_draws again(same);
  EXPECT_FALSE(anneal_step(run, modules.slots(), again.source()));
  EXPECT_EQ(again.used(), again.size());
  EXPECT_EQ(run.candidate_cost, 180);
  EXPECT_EQ(run.current_tree.get(), initial);

  std::vector<int> within = TURN_LAST;  // 19 by 10: larger, within the bounds
  within.push_back(ALWAYS);
  scripted_draws turned(within);
  EXPECT_TRUE(anneal_step(run, modules.slots(), turned.source()));
  EXPECT_EQ(turned.used(), turned.size());
  EXPECT_EQ(run.current_cost, 190);
  EXPECT_EQ(run.current_topology, START_TURNED);
}

// One acceptance, then only smaller candidates that are too wide: the ending report names the
// accepted floorplan, although the walk has moved on from it.
TEST(AnnealTest, EndingReportShowsTheLastAcceptedFloorplan) {
  module_table modules;
  add_tall_modules(modules, 9);
  std::vector<int> script;
  append(script, UNCHANGED, 1 + SHUFFLE_MOVES);
  append(script, TURN_LAST);  // 19 by 10, larger than 20 by 9: accepted by the draw
  script.push_back(ALWAYS);
  append(script, TURN_LAST);  // back to 20 by 9: smaller, too wide, no draw
  append(script, UNCHANGED, STEPS - 2);
  scripted_draws draws(script);
  annealing_run run;
  std::ostringstream out;
  anneal(run, modules.slots(), out, draws.source());
  EXPECT_EQ(draws.used(), draws.size());
  EXPECT_EQ(out.str(), "\nInitial Topology: " + START + "\nInitial Cost: 180\n\n" +
                           "Ending Topology: " + START_TURNED + "\nEnding Cost: 190\n\n");
  EXPECT_EQ(run.topology, START);
  EXPECT_LE(run.temperature, FINAL_TEMPERATURE);
}

// Each step takes three draws for the move and one for the equal area: a step more or less
// would leave draws over or run out of them.
TEST(AnnealTest, RunsExactly20713Steps) {
  module_table modules;
  add_tall_modules(modules, 10);
  std::vector<int> script;
  append(script, UNCHANGED, 1 + SHUFFLE_MOVES);
  std::vector<int> step = UNCHANGED;
  step.push_back(NEVER);
  append(script, step, STEPS);
  scripted_draws draws(script);
  annealing_run run;
  std::ostringstream out;
  anneal(run, modules.slots(), out, draws.source());
  EXPECT_EQ(draws.used(), draws.size());
}

TEST(AnnealTest, EmptyTableAcceptsNothing) {
  module_table modules;
  std::mt19937 random(7);
  annealing_run run;
  std::ostringstream out;
  anneal(run, modules.slots(), out, [&] { return static_cast<int>(random() >> 1); });
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Initial Cost: 0");
  const std::string initial_topology = lines[1].substr(std::string("Initial Topology: ").size());
  EXPECT_EQ(lines[4], "Ending Topology: " + initial_topology);
  EXPECT_EQ(lines[5], "Ending Cost: 0");
  EXPECT_NE(run.topology, run.current_topology);
}

}  // namespace

// The mean rise counts only the steps that went uphill, each by how far.
TEST(MeanRiseTest, AveragesTheRisesAlone) {
  const struct {
    std::vector<long double> walked;
    std::optional<long double> mean;
  } cases[] = {
      {{5}, std::nullopt}, {{5, 4, 3}, std::nullopt}, {{5, 5}, std::nullopt},
      {{1, 3, 2, 6}, 3},  // rises of 2 and 4; the fall between them left out
      {{2, 3}, 1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.walked.size());
    EXPECT_EQ(mean_rise(each.walked), each.mean);
  }
}

}  // namespace floorplan
