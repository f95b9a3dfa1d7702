#include "thorough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "anneal.h"
#include "benchmark.h"
#include "console.h"
#include "floorplan_cost.h"
#include "geometry.h"
#include "process.h"
#include "run_record.h"
#include "shape_curve.h"
#include "test_support.h"

namespace floorplan {

namespace {

// Draws from a fixed list; a draw past its end fails the test.
draw_function scripted(const std::vector<int>& draws, std::size_t& next) {
  return [&draws, &next]() -> int {
    if (next >= draws.size()) {
      ADD_FAILURE() << "the move drew more than the " << draws.size() << " draws scripted";
      return 0;
    }
    return draws[next++];
  };
}

TEST(ThoroughMoveTest, CountsRepeatedCuts) {
  EXPECT_EQ(repeated_cuts("abV"), 0);
  EXPECT_EQ(repeated_cuts("abcHV"), 0);
  EXPECT_EQ(repeated_cuts("abcVV"), 1);
  EXPECT_EQ(repeated_cuts("abHcdHH"), 1);
  EXPECT_EQ(repeated_cuts("abcdHHH"), 2);
  EXPECT_EQ(repeated_cuts(START_TOPOLOGY), 0);
}

// Three draws in four choose two subtrees by the positions they end at; a pair of which one
// holds the other is drawn again, and so is a move that would add a repeated cut.
TEST(ThoroughMoveTest, ExchangesTwoSubtreesNeitherHoldingTheOther) {
  struct exchange {
    std::vector<int> draws;
    const char* after;
  };
  const exchange cases[] = {
      {{1, 2, 5}, "cdVabVH"},                    // the two operands of the root
      {{3, 5, 2}, "cdVabVH"},                    // drawn the other way round
      {{2, 1, 3}, "acVbdVH"},                    // two names
      {{1, 1, 4}, "adVcbVH"},                    // a name from each operand
      {{1, 0, 2, 1, 5, 5, 1, 1, 3}, "acVbdVH"},  // a name inside a subtree, one subtree twice
      {{1, 2, 4, 1, 1, 4}, "adVcbVH"},           // "dcabVVH" would repeat a cut
      {{0, 0, 0}, "baVcdVH"},                    // else one of the other moves
  };
  for (const exchange& c : cases) {
    std::size_t next = 0;
    EXPECT_EQ(thorough_move("abVcdVH", scripted(c.draws, next)), c.after);
    EXPECT_EQ(next, c.draws.size());
  }
}

// A draw of 8 in 16 turns the subtree that ends at the next draw over its diagonal. A name has
// nothing to turn, and a turn that would repeat a cut is drawn again.
TEST(ThoroughMoveTest, TurnsASubtreeOverItsDiagonal) {
  struct turn {
    const char* before;
    std::vector<int> draws;
    const char* after;
  };
  const turn cases[] = {
      {"abVcdVH", {8, 2}, "abHcdVH"},
      {"abcHVdV", {8, 4}, "abcVHdV"},  // every operator of the subtree
      // "abcVVdV" would repeat a cut, and "b" has nothing to turn.
      {"abcHVdV", {24, 3, 8, 1, 8, 4}, "abcVHdV"},
  };
  for (const turn& c : cases) {
    std::size_t next = 0;
    EXPECT_EQ(thorough_move(c.before, scripted(c.draws, next)), c.after);
    EXPECT_EQ(next, c.draws.size());
  }
}

// Draws that never find a move: every draw of 1 chooses one subtree twice. The move ends and
// gives the topology back.
TEST(ThoroughMoveTest, DrawsThatAlwaysFailLeaveTheTopologyAsItIs) {
  int draws = 0;
  const draw_function ones = [&draws] {
    ++draws;
    return 1;
  };
  EXPECT_EQ(thorough_move("abVcdVH", ones), "abVcdVH");
  EXPECT_EQ(draws, 3 * THOROUGH_MOVE_ATTEMPTS);
}

// The last stage's move draws only the two positions of an exchange, again while one subtree
// holds the other or both are the operands of one cut, and takes an exchange that repeats a
// cut. Draws that always fail end it.
TEST(ThoroughMoveTest, LastStageMovesOnlyExchangeSubtrees) {
  struct exchange {
    std::vector<int> draws;
    const char* after;
  };
  const exchange cases[] = {
      {{1, 3}, "acVbdVH"},  // two names
      {{0, 2, 2, 5, 0, 1, 1, 4},
       "adVcbVH"},          // one inside the other, mirrors, then a name from each
      {{2, 4}, "dcabVVH"},  // a repeated cut
  };
  for (const exchange& c : cases) {
    std::size_t next = 0;
    std::string moved;
    move_made made;
    ASSERT_TRUE(exchange_move("abVcdVH", scripted(c.draws, next), moved, made));
    EXPECT_EQ(moved, c.after);
    EXPECT_EQ(made.kind, move_made::exchange);
    EXPECT_EQ(next, c.draws.size());
  }
  int draws = 0;
  const draw_function ones = [&draws] {
    ++draws;
    return 1;
  };
  std::string moved;
  move_made made;
  EXPECT_FALSE(exchange_move("abVcdVH", ones, moved, made));
  EXPECT_EQ(draws, 2 * THOROUGH_MOVE_ATTEMPTS);
}

// A long seeded walk: every move gives a postfix expression over the same names, and none adds
// a repeated cut, so a walk that starts with some loses them and stays normalized. Each move
// counts the repeated cuts it leaves.
TEST(ThoroughMoveTest, MovesKeepTheTopologyAndAddNoRepeatedCut) {
  std::mt19937 random(5);
  const draw_function draw = [&random] { return static_cast<int>(random() >> 1); };
  std::string topology = "12345HHHH6V7V8V9VaVbVcVdVeVfVgViVjVkVlV";
  ASSERT_TRUE(is_valid_topology(topology));
  int repeats = repeated_cuts(topology);
  ASSERT_EQ(repeats, 3);
  std::string next;
  for (int move = 0; move < 20000; ++move) {
    const int counted = thorough_move(topology, repeats, draw, next);
    ASSERT_TRUE(is_valid_topology(next)) << topology << " -> " << next;
    ASSERT_EQ(counted, repeated_cuts(next)) << topology << " -> " << next;
    ASSERT_LE(counted, repeats) << topology << " -> " << next;
    topology.swap(next);
    repeats = counted;
  }
  EXPECT_EQ(repeats, 0);
}

// A move drawn for a search that evaluates exchanges and turns beside the topology makes the
// same draws and tells the same move as thorough_move, and write_move then writes what
// thorough_move wrote; any other move it writes at once. A fault in where either writes the
// exchanged subtrees or the turned operators, or a draw made or skipped, shows here.
TEST(ThoroughMoveTest, MovesWrittenOnlyWhenWantedAreTheMovesWrittenAtOnce) {
  std::mt19937 random(6);
  const std::string names = "0123456789abcdefgijklmnopqrstu";
  symbols topology = symbols_of(random_topology(random, names));
  int repeats = repeated_cuts(topology);
  std::mt19937 told(7);
  std::mt19937 deferred(7);
  const draw_function told_draw = [&told] { return static_cast<int>(told() >> 1); };
  const draw_function deferred_draw = [&deferred] { return static_cast<int>(deferred() >> 1); };
  int written_later = 0;
  symbols moved;
  symbols drawn;
  for (int move = 0; move < 3000; ++move) {
    move_made made;
    move_made drawn_made;
    const int counted = thorough_move(topology, repeats, told_draw, moved, &made);
    const int drawn_counted =
        draw_thorough_move(topology, repeats, deferred_draw, drawn, drawn_made);
    ASSERT_EQ(drawn_counted, counted);
    ASSERT_EQ(drawn_made.kind, made.kind);
    ASSERT_EQ(drawn_made.first_end, made.first_end);
    ASSERT_EQ(drawn_made.second_end, made.second_end);
    if (made.kind != move_made::other) {
      write_move(topology, drawn_made, drawn);
      ++written_later;
    }
    ASSERT_EQ(characters_of(drawn), characters_of(moved));
    ASSERT_EQ(told(), deferred());  // as many draws
    if (move % 3 == 0) {
      topology.swap(moved);
      repeats = counted;
    }
  }
  EXPECT_GT(written_later, 2000);
}

// The module sets that whole searches run over: the example from the built-in topology, and
// twelve modules of aspect ratios from 0.01 to 440 side by side, whose curves taken either way
// grow so long that the last stage goes on with its cuts as written.
struct search_case {
  const char* name;
  std::string modules;  // empty: the example
  unsigned seed;
};

const search_case SEARCH_CASES[] = {
    {"example", "", 3},
    {"extreme ratios",
     "% 28.449 131.2\no 96.396 0.2989\n7 2.034 0.5376\nI 18.595 0.01514\n| 36.433 0.01097\n"
     "= 98.610 385.7\ne 88.589 158.6\n( 79.932 0.0219\nt 64.293 56.19\n: 46.711 0.07549\n"
     "j 58.451 437.2\n' 19.482 130.6\n",
     1},
};

// Reads the case's modules and returns the topology its search starts from: the built-in one,
// or all the modules side by side in the order read.
std::string load_case(const search_case& c, module_table& modules) {
  std::istringstream in(c.modules.empty() ? read_file(FLOORPLAN_EXAMPLE) : c.modules);
  read_modules(in, modules);
  if (c.modules.empty()) return START_TOPOLOGY;
  std::string chain(1, modules.slots()[0]->name);
  for (int i = 1; i < modules.size(); ++i) chain += std::string(1, modules.slots()[i]->name) + "V";
  return chain;
}

// A seeded search: the ending placement is sound, its bounding box is the best floorplan's (the
// printed cost when it lies within the bounds), and it lies within them.
TEST(ThoroughTest, EndingFloorplanIsTheBestSeenAndSoundlyPlaced) {
  for (const search_case& c : SEARCH_CASES) {
    SCOPED_TRACE(c.name);
    module_table modules;
    const std::string start = load_case(c, modules);
    ASSERT_EQ(thorough_fault(start, modules.slots()), "");
    run_recorder record;
    std::ostringstream out;
    std::srand(c.seed);
    anneal_thorough(start, modules.slots(), out, std::rand, &record);
    const std::string ending = value_after(out.str(), "Ending Topology: ");
    EXPECT_EQ(record.ending().topology, ending);
    const placement& layout = record.ending().layout;
    expect_sound_geometry(layout, ending, modules.slots());
    const long double ratio = layout.bounding_box.width / layout.bounding_box.height;
    EXPECT_GE(ratio, MIN_ASPECT_RATIO);
    EXPECT_LE(ratio, MAX_ASPECT_RATIO);
    std::ostringstream area;
    area << layout.bounding_box.width * layout.bounding_box.height;
    EXPECT_EQ(area.str(), value_after(out.str(), "Ending Cost: "));
    ASSERT_FALSE(record.curve().empty());
    EXPECT_EQ(record.curve().back().best_area, record.ending().area);
    for (const step_point& point : record.curve()) EXPECT_GE(point.current_area, point.best_area);
  }
}

// Without an observer, or with one that reads no candidate, the search gives up evaluating
// moves it will not take; with one that reads every candidate it evaluates them all. All take
// the same moves and print the same report, and each observer is told of every step. The work
// done for an observer must not count towards what the last stage allows itself either: the
// search over extreme ratios would then go on with its cuts as written at another move.
TEST(ThoroughTest, ReportIsTheSameWithAndWithoutAnObserver) {
  for (const search_case& c : SEARCH_CASES) {
    SCOPED_TRACE(c.name);
    module_table modules;
    const std::string start = load_case(c, modules);
    struct every_candidate : run_observer {
      void stepped(const step_record& /*step*/) override { ++steps; }
      int steps = 0;
    } reader;
    std::ostringstream read;
    std::srand(c.seed);
    anneal_thorough(start, modules.slots(), read, std::rand, &reader);
    run_recorder record;
    std::ostringstream recorded;
    std::srand(c.seed);
    anneal_thorough(start, modules.slots(), recorded, std::rand, &record);
    std::ostringstream unobserved;
    std::srand(c.seed);
    anneal_thorough(start, modules.slots(), unobserved, std::rand);
    EXPECT_EQ(read.str(), unobserved.str());
    EXPECT_EQ(recorded.str(), unobserved.str());
    EXPECT_EQ(record.curve().size(), static_cast<std::size_t>(reader.steps));
  }
}

// Every step of a run as the observer is told it.
struct recorded_step {
  long double temperature;
  long double area;
  long double aspect_ratio;
  long double current_area;
  long double best_area;
  std::string topology;
  bool accepted;
};

struct step_recorder : run_observer {
  void started(const floorplan_view& initial) override { initial_area = initial.area; }
  void stepped(const step_record& step) override {
    steps.push_back({step.temperature, step.area, step.aspect_ratio, step.current_area,
                     step.best_area, step.topology, step.accepted});
  }
  long double initial_area = 0;
  std::vector<recorded_step> steps;
};

// A recorder that keeps, beside each step, what the weighted cost measured of its candidate.
struct measures_recorder : step_recorder {
  void stepped(const step_record& step) override {
    step_recorder::stepped(step);
    measured.push_back(step.measures != nullptr);
    reckoned.push_back(step.measures != nullptr && step.measures->wirelength_reckoned);
    fitting.push_back(step.measures != nullptr && step.measures->fits);
    packing.push_back(step.packing);
  }
  std::vector<bool> measured;
  std::vector<bool> packing;
  std::vector<bool> reckoned;
  std::vector<bool> fitting;
};

// The stretches of steps at one temperature, in order: [first, end) each.
std::vector<std::pair<std::size_t, std::size_t>> stages_of(
    const std::vector<recorded_step>& steps) {
  std::vector<std::pair<std::size_t, std::size_t>> stages;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i == 0 || steps[i].temperature != steps[i - 1].temperature) stages.emplace_back(i, i);
    stages.back().second = i + 1;
  }
  return stages;
}

// The seven modules of examples/own_modules.txt, all of them side by side.
const char* const OWN_MODULES =
    "A 40 1.0\nB 25 2.0\nC 18 0.5\nD 30 1.5\nE 12 0.75\nF 22 1.2\nG 16 0.6\n";
const char* const OWN_CHAIN = "ABVCVDVEVFVGV";

// The schedule read off the steps of a small run: a rise of the start walk's mean size is
// accepted with probability 0.95 at the first temperature; stages of 20 moves per module, each
// a tenth cooler than the one before; the stages stop at the first that accepts almost no
// change of cost, or that ends 20 stages in a row without a better floorplan once it has cooled;
// then 6000 moves per module a tenth cooler again, from the best floorplan, which may still
// improve it: the report names the best of all. Every step tells its floorplan's own cost and
// aspect ratio.
TEST(ThoroughScheduleTest, ScheduleAndLastStageReadOffTheSteps) {
  module_table modules;
  std::istringstream in(OWN_MODULES);
  read_modules(in, modules);
  const int names = 7;
  struct schedule_case {
    unsigned seed;
    bool last_stage_improves;
  };
  // Seed 108 ends its stages by patience: the 20th stage in a row without a better floorplan
  // accepts 2 of its 140 moves, less than 2 % but more than 0.2 %.
  const schedule_case cases[] = {{1, true}, {17, true}, {108, false}};
  for (const auto& [seed, last_stage_improves] : cases) {
    SCOPED_TRACE(seed);
    step_recorder record;
    std::ostringstream out;
    std::srand(seed);
    anneal_thorough(OWN_CHAIN, modules.slots(), out, std::rand, &record);
    const auto& steps = record.steps;
    const auto stages = stages_of(steps);
    ASSERT_GE(stages.size(), 3u);

    // The start walk, made again: the shuffle, then 10 moves per module, each moving on.
    std::srand(seed);
    std::string topology = randomize(OWN_CHAIN);
    for (int move = 0; move < SHUFFLE_MOVES; ++move) topology = randomize(topology);
    EXPECT_EQ(value_after(out.str(), "Initial Topology: "), topology);
    shape_curves curves(modules.slots());
    ASSERT_TRUE(curves.evaluate(topology));
    long double cost = curves.cost();
    long double rises = 0;
    int uphill = 0;
    for (int move = 0; move < 10 * names; ++move) {
      topology = thorough_move(topology, std::rand);
      ASSERT_TRUE(curves.evaluate(topology));
      if (curves.cost() > cost) {
        rises += curves.cost() - cost;
        ++uphill;
      }
      cost = curves.cost();
    }
    ASSERT_GT(uphill, 0);
    const long double first_temperature = steps.front().temperature;
    EXPECT_NEAR(static_cast<double>(std::exp(-rises / uphill / first_temperature)), 0.95, 1e-12);

    // Stages of 20 moves per module, each a tenth cooler; the last stage a tenth cooler again.
    for (std::size_t stage = 0; stage + 1 < stages.size(); ++stage) {
      SCOPED_TRACE(stage);
      EXPECT_EQ(stages[stage].second - stages[stage].first, 20u * names);
      EXPECT_EQ(steps[stages[stage + 1].first].temperature,
                steps[stages[stage].first].temperature * 0.9L);
    }
    EXPECT_EQ(stages.back().second - stages.back().first, 6000u * names);

    // The stop rule, stage by stage: only the last of the stages meets it.
    long double current = record.initial_area;
    long double best = record.initial_area;
    int still = 0;
    for (std::size_t stage = 0; stage + 1 < stages.size(); ++stage) {
      int changes = 0;
      for (std::size_t i = stages[stage].first; i < stages[stage].second; ++i) {
        if (steps[i].accepted && steps[i].area != current) ++changes;
        current = steps[i].current_area;
      }
      const long double best_after = steps[stages[stage].second - 1].best_area;
      still = best_after < best ? 0 : still + 1;
      best = best_after;
      const double acceptance = static_cast<double>(changes) / (20 * names);
      const bool stops = acceptance < 0.002 || (still >= 20 && acceptance < 0.02);
      EXPECT_EQ(stops, stage + 2 == stages.size())
          << "stage " << stage << ": acceptance " << acceptance << ", " << still
          << " stages without a better floorplan";
    }

    // Each step's cost and aspect ratio are its floorplan's, evaluated afresh: as written in the
    // stages, each cut either way in the last stage. A step taken is the current floorplan.
    shape_curves as_written(modules.slots());
    shape_curves either_way(modules.slots(), cut_ways::either);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].topology);
      shape_curves& fresh = i < stages.back().first ? as_written : either_way;
      ASSERT_TRUE(fresh.evaluate(steps[i].topology));
      EXPECT_EQ(steps[i].area, fresh.cost());
      const shape_point& chosen = fresh.root_curve()[fresh.chosen()];
      EXPECT_EQ(steps[i].aspect_ratio,
                static_cast<long double>(chosen.width) / static_cast<long double>(chosen.height));
      if (steps[i].accepted) {
        EXPECT_EQ(steps[i].current_area, steps[i].area);
      }
    }

    // The best of all, found in the last stage, is the one the report names.
    const long double ending = steps.back().best_area;
    if (last_stage_improves) {
      EXPECT_LT(ending, best);
    } else {
      EXPECT_EQ(ending, best);
    }
    std::ostringstream printed;
    printed << ending;
    EXPECT_EQ(value_after(out.str(), "Ending Cost: "), printed.str());
  }
}

// A schedule of its own sets the stages' moves per name and cooling and the last stage's share
// of its moves; the default one is the search as it runs without one, step for step, and every
// shorter one takes fewer moves.
TEST(ThoroughScheduleTest, AScheduleSetsStagesCoolingAndLastStage) {
  struct schedule_case {
    const char* name;
    thorough_schedule schedule;
  };
  const schedule_case cases[] = {
      {"the default", {}},
      {"shorter stages", {5, THOROUGH_COOLING, 1}},
      {"faster cooling", {THOROUGH_MOVES_PER_MODULE, 0.7L, 1}},
      {"a quarter of the last stage", {THOROUGH_MOVES_PER_MODULE, THOROUGH_COOLING, 4}},
      {"all shorter", {8, 0.8L, 3}},
  };
  module_table modules;
  std::istringstream in(OWN_MODULES);
  read_modules(in, modules);
  const symbols start = symbols_of(OWN_CHAIN);
  const std::vector<leaf_shapes> leaves = module_leaves(modules.slots());
  const topology_writer write = [](const symbols& topology) { return characters_of(topology); };
  const int names = 7;
  step_recorder usual;
  std::ostringstream usual_report;
  std::srand(11);
  anneal_thorough(start, leaves, write, usual_report, std::rand, &usual);
  for (const schedule_case& c : cases) {
    SCOPED_TRACE(c.name);
    step_recorder record;
    std::ostringstream report;
    std::srand(11);
    anneal_thorough(start, leaves, write, report, std::rand, &record, true, nullptr, {},
                    c.schedule);
    const auto stages = stages_of(record.steps);
    ASSERT_GE(stages.size(), 3u);
    const std::size_t last = stages.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(stages[k].second - stages[k].first,
                static_cast<std::size_t>(c.schedule.moves_per_module * names));
      if (k == 0) continue;
      EXPECT_EQ(record.steps[stages[k].first].temperature,
                record.steps[stages[k - 1].first].temperature * c.schedule.cooling);
    }
    EXPECT_EQ(stages[last].second - stages[last].first,
              static_cast<std::size_t>(last_stage_moves(names) / c.schedule.last_stage_share));
    if (c.schedule.moves_per_module == THOROUGH_MOVES_PER_MODULE &&
        c.schedule.cooling == THOROUGH_COOLING && c.schedule.last_stage_share == 1) {
      EXPECT_EQ(record.steps.size(), usual.steps.size());
      EXPECT_EQ(report.str(), usual_report.str());
    } else {
      EXPECT_LT(record.steps.size(), usual.steps.size());
    }
  }
}

// A cost that is the area but says it is not the curves' own: the search then evaluates every
// move in place and whole, asks it each cost, and has it normalise the first walk's costs (one
// for the start and one for each move of the walk); its reports give what the cost says the
// floorplans' areas are. (Its last stage combines more shapes than one that gives up early,
// and so takes its cuts as written from another move on: the runs part there.)
TEST(ThoroughTest, ACostOfItsOwnIsAskedEveryCostAndNormalisesTheWalk) {
  struct area_by_another_name : floorplan_cost {
    [[nodiscard]] bool area_only() const override { return false; }
    using floorplan_cost::cost;
    long double cost(shape_curves& curves, const cost_limit& /*limit*/) override {
      ++asked;
      return curves.cost();
    }
    void normalise(std::vector<long double>& walked) override {
      ++normalised;
      walk_length = walked.size();
    }
    [[nodiscard]] long double reported(long double cost) const override { return 2 * cost; }
    int asked = 0;
    int normalised = 0;
    std::size_t walk_length = 0;
  };
  for (const search_case& c : SEARCH_CASES) {
    SCOPED_TRACE(c.name);
    module_table modules;
    const std::string start = load_case(c, modules);
    const topology_writer write = [](const symbols& topology) { return characters_of(topology); };
    std::ostringstream plain_report;
    std::srand(c.seed);
    anneal_thorough(symbols_of(start), module_leaves(modules.slots()), write, plain_report);
    area_by_another_name cost;
    std::ostringstream report;
    std::srand(c.seed);
    anneal_thorough(symbols_of(start), module_leaves(modules.slots()), write, report, std::rand,
                    nullptr, true, &cost);
    const std::string out = report.str();
    const std::string plain = plain_report.str();
    EXPECT_EQ(value_after(out, "Initial Topology: "), value_after(plain, "Initial Topology: "));
    std::ostringstream doubled;
    doubled << 2 * std::strtold(value_after(plain, "Initial Cost: ").c_str(), nullptr);
    EXPECT_EQ(value_after(out, "Initial Cost: "), doubled.str());
    // The ending is the best it found by its own costs, and reported as the cost says.
    shape_curves curves(modules.slots());
    ASSERT_TRUE(curves.evaluate(value_after(out, "Ending Topology: ")));
    std::ostringstream ending;
    ending << 2 * curves.cost();
    EXPECT_EQ(value_after(out, "Ending Cost: "), ending.str());
    const int names = static_cast<int>((start.size() + 1) / 2);
    EXPECT_EQ(cost.normalised, 1);
    EXPECT_EQ(cost.walk_length, static_cast<std::size_t>(1 + THOROUGH_WALK_PER_MODULE * names));
    EXPECT_GT(cost.asked, THOROUGH_MOVES_PER_MODULE * names);
  }
}

// The last stage's steps: the last `moves` of `steps`, in stretches of one temperature.
std::vector<std::pair<std::size_t, std::size_t>> last_stage_of(
    const std::vector<recorded_step>& steps, std::size_t moves) {
  const std::vector<recorded_step> last(steps.end() - static_cast<std::ptrdiff_t>(moves),
                                        steps.end());
  return stages_of(last);
}

// 36 hard blocks with sides from 12 to 48, one more than a module file holds, side by side (or
// `count` such blocks, the first 36 the same).
struct beyond_module_files {
  explicit beyond_module_files(int count = 36) {
    std::mt19937 random(36);
    std::uniform_int_distribution<int> side(12, 48);
    for (int i = 0; i < count; ++i) {
      blocks.add_block(hard_block("bk" + std::to_string(i), side(random), side(random)));
      chain.push_back(static_cast<symbol>(i));
      if (i > 0) chain.push_back(cut_symbol('V'));
    }
  }
  netlist blocks;
  symbols chain;
  const topology_writer write = [](const symbols& topology) {
    std::string text;
    for (const symbol code : topology) {
      text += is_cut_operator(code) ? std::string(1, cut_character(code)) : std::to_string(code);
      text += ' ';
    }
    return text;
  };
  // Anneals the chain shuffled by the draws of `seed` under `cost`, telling `observer` of every
  // step. Returns the report.
  std::string anneal(floorplan_cost& cost, run_observer& observer, unsigned seed) const {
    std::ostringstream out;
    std::srand(seed);
    anneal_thorough(chain, block_leaves(blocks), write, out, std::rand, &observer, true, &cost);
    return out.str();
  }
};

// Beyond a module file's 35 modules the last stage grows with the blocks, 6000 moves for each of
// the first 35 and 12000 for each further one, and it cools once it takes its cuts as written:
// cuts either way for 210000 moves at most, then the rest of the stage in ten equal steps, from
// the temperature where the stages ended down to a hundredth of it. Up to 35 modules it keeps
// one temperature, even once its curves fell back to cuts as written, as the twelve extreme
// ratios' do.
TEST(ThoroughScheduleTest, LastStageCoolsAsWrittenBeyondModuleFiles) {
  EXPECT_EQ(last_stage_moves(3), 18000);
  EXPECT_EQ(last_stage_moves(35), 210000);
  EXPECT_EQ(last_stage_moves(36), 222000);
  EXPECT_EQ(last_stage_moves(300), 3390000);
  EXPECT_EQ(last_stage_moves(1000), 3390000);

  const beyond_module_files set;
  step_recorder record;
  std::ostringstream out;
  std::srand(5);
  anneal_thorough(set.chain, block_leaves(set.blocks), set.write, out, std::rand, &record);
  const auto& steps = record.steps;
  const std::size_t moves = 6000 * 35 + 12000;
  ASSERT_GT(steps.size(), moves);
  const long double stages_end = steps[steps.size() - moves - 1].temperature;
  const auto last = last_stage_of(steps, moves);
  ASSERT_EQ(last.size(), 10u);
  const long double first = steps[steps.size() - moves].temperature;
  EXPECT_EQ(first, stages_end * 0.9L);
  std::size_t cooled_moves = 0;
  for (std::size_t k = 1; k < last.size(); ++k) {
    SCOPED_TRACE(k);
    const std::size_t length = last[k].second - last[k].first;
    EXPECT_LE(length, last[1].second - last[1].first + 1);
    EXPECT_GE(length + 1, last[1].second - last[1].first);
    cooled_moves += length;
    const long double temperature = steps[steps.size() - moves + last[k].first].temperature;
    EXPECT_NEAR(static_cast<double>(temperature / first),
                std::pow(0.01, static_cast<double>(k) / 9), 1e-12);
  }
  // The first step of the cooling is at the stage's own temperature, after the moves taken
  // either way.
  EXPECT_LE(last[0].second - last[0].first, 210000 + cooled_moves / 9 + 1);
  std::ostringstream ending;
  ending << steps.back().best_area;
  EXPECT_EQ(value_after(out.str(), "Ending Cost: "), ending.str());

  const search_case& extreme = SEARCH_CASES[1];
  module_table modules;
  const std::string start = load_case(extreme, modules);
  step_recorder kept;
  std::ostringstream kept_out;
  std::srand(extreme.seed);
  anneal_thorough(start, modules.slots(), kept_out, std::rand, &kept);
  EXPECT_EQ(last_stage_of(kept.steps, std::size_t{6000} * 12).size(), 1u);
}

// A search with an outline whose best floorplan still misses it as the stages end packs it into
// the outline by area alone, its steps unmeasured and told as packing, their costs and
// temperatures the box's area over A0 as the weighted cost reckons an area: for an outline the
// blocks never fit, a last stage THOROUGH_PACKING_ROUNDS times as long as an area-only one's,
// cooling in ten steps from no hotter than the stages ended nor than a hundredth of the
// outline's area per block, and nothing after it; one that fits the outline ends its packing
// with the best costing the outline's area over A0. One that
// packs to a fit then seeks a fit first in an inside stage of THOROUGH_INSIDE_MOVES moves (its
// 36 blocks are within THOROUGH_INSIDE_MOST_BLOCKS), cooling in ten steps from
// THOROUGH_INSIDE_WARMTH of the fit's cost down to THOROUGH_INSIDE_COLDEST of that, misses
// reckoned without their wirelength and turned down, fits with it, the wirelength shortened.
// One whose best fits keeps a module file's 210000 weighted moves, with wirelength.
TEST(ThoroughScheduleTest, ABestThatMissesIsPackedIntoTheOutline) {
  beyond_module_files set;
  set.blocks.nets.push_back({"a", {{0}, {35}}});
  set.blocks.nets.push_back({"b", {{3}, {17}, {30}}});
  const long double area = set.blocks.block_area();
  const struct {
    const char* label;
    long double side;  // of a square outline
    bool packs;
    bool fits;
  } cases[] = {
      {"never fits", std::sqrt(area / 2), true, false},
      {"packs to a fit", std::sqrt(1.03L * area), true, true},
      {"roomy", std::sqrt(4 * area), false, true},
  };
  const std::size_t module_file_moves = std::size_t{6000} * 35;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    weighted_cost cost(set.blocks, 0.5L, fixed_outline{c.side, c.side});
    measures_recorder record;
    const std::string report = set.anneal(cost, record, 5);
    EXPECT_EQ(value_after(report, "Ending Cost: ").empty(), false);
    const auto& steps = record.steps;
    // The packing's steps are the only ones unmeasured: they end the stages.
    std::size_t packing = steps.size();
    std::size_t packed = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (record.measured[k]) continue;
      packing = std::min(packing, k);
      packed = k + 1;
    }
    ASSERT_EQ(packing < steps.size(), c.packs) << packed - packing;
    if (!c.packs) {
      packing = packed = steps.size() - module_file_moves;
    }
    ASSERT_GT(packing, 0U);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      ASSERT_EQ(record.packing[k], k >= packing && k < packed) << k;
      ASSERT_NE(record.measured[k], record.packing[k]) << k;
    }
    const long double over_mean_area = cost.area_scale();
    ASSERT_LT(over_mean_area, 1);  // the means were set from the first walk
    if (c.packs) {
      const long double hottest = 0.01L * c.side * c.side / 36 * over_mean_area;
      EXPECT_LE(steps[packing].temperature, hottest * (1 + 1e-15L));
      // Hotter would read as a jump of the run's temperature to the box's own units.
      EXPECT_LE(steps[packing].temperature,
                steps[packing - 1].temperature * THOROUGH_COOLING * (1 + 1e-15L));
      if (c.fits) {
        EXPECT_NEAR(
            static_cast<double>(steps[packed - 1].best_area / (c.side * c.side * over_mean_area)),
            1, 1e-15);
      }
      if (!c.fits) {
        EXPECT_EQ(packed, steps.size());
        EXPECT_EQ(packed - packing,
                  static_cast<std::size_t>(THOROUGH_PACKING_ROUNDS) * (module_file_moves + 12000));
        EXPECT_EQ(last_stage_of(steps, packed - packing).size(), 10U);
        continue;
      }
    }
    bool some_missed = false;
    for (std::size_t k = packed; k < steps.size(); ++k) {
      ASSERT_TRUE(record.measured[k]) << k;
      ASSERT_EQ(record.reckoned[k], record.fitting[k] || !c.packs) << k;
      some_missed = some_missed || !record.fitting[k];
      if (c.packs && !record.fitting[k]) {
        ASSERT_FALSE(steps[k].accepted) << k;
      }
    }
    EXPECT_TRUE(some_missed);
    if (!c.packs) {
      // The weighted last stage: a module file's moves, one step of the schedule cooler.
      ASSERT_EQ(steps.size() - packed, module_file_moves);
      EXPECT_EQ(steps[packed].temperature, steps[packing - 1].temperature * THOROUGH_COOLING);
      continue;
    }
    // The inside stage, from the packed fit's cost as the weighted cost reckons it.
    ASSERT_EQ(steps.size() - packed, static_cast<std::size_t>(THOROUGH_INSIDE_MOVES));
    const auto inside = last_stage_of(steps, THOROUGH_INSIDE_MOVES);
    ASSERT_EQ(inside.size(), 10U);
    // Its first move, turned down, leaves the fit's cost current.
    ASSERT_FALSE(steps[packed].accepted);
    const long double fit_cost = steps[packed].current_area;
    const long double warmest = steps[packed].temperature;
    EXPECT_NEAR(static_cast<double>(warmest / (THOROUGH_INSIDE_WARMTH * fit_cost)), 1, 1e-12);
    EXPECT_NEAR(static_cast<double>(steps.back().temperature / warmest),
                static_cast<double>(THOROUGH_INSIDE_COLDEST), 1e-12);
    EXPECT_LT(steps.back().best_area, fit_cost);  // the wirelength shortened
  }
}

// While it packs with cuts as written, the search moves now and then to the floorplan whose cuts
// take the directions that its curves taken either way choose: between two steps, after every
// THOROUGH_PACKING_DIRECTIONS_EVERY moves of the last stage, and only to a floorplan of less
// cost. Nothing else moves the current floorplan between steps. At weight 0 the stages pack too,
// each of 20 moves per block; the last stage is the first stretch at one temperature that is
// longer.
TEST(ThoroughScheduleTest, APackingTakesItsCutsBestDirections) {
  beyond_module_files set;
  const long double side = std::sqrt(1.05L * set.blocks.block_area());
  weighted_cost cost(set.blocks, 0, fixed_outline{side, side});
  step_recorder record;
  set.anneal(cost, record, 6);
  const auto& steps = record.steps;
  std::size_t last_stage = steps.size();
  for (const auto& [first, end] : stages_of(steps)) {
    if (end - first > std::size_t{20} * 36) {
      last_stage = first;
      break;
    }
  }
  ASSERT_LT(last_stage, steps.size());
  int moved = 0;
  for (std::size_t k = 1; k < steps.size(); ++k) {
    if (steps[k].accepted || steps[k].current_area == steps[k - 1].current_area) continue;
    SCOPED_TRACE(k);
    ASSERT_GT(k, last_stage);
    EXPECT_EQ((k - last_stage) % THOROUGH_PACKING_DIRECTIONS_EVERY,
              static_cast<std::size_t>(THOROUGH_PACKING_DIRECTIONS_EVERY) - 1);
    EXPECT_LT(steps[k].current_area, steps[k - 1].current_area);
    ++moved;
  }
  EXPECT_GT(moved, 0);
}

// The weighted stages under an outline, read off their steps: beside the stop rules of every
// search, they stop once THOROUGH_NEARER_PATIENCE stages in a row, each accepting less than
// THOROUGH_NEARER_ACCEPTANCE of its moves, leave the best floorplan no nearer the outline while
// it misses; its excess is that of the candidate whose taking made it the best. For an outline
// the blocks never fit, that is what ends them; the roomy one, fitted early, never counts it.
TEST(ThoroughScheduleTest, WeightedStagesMissingTheOutlineStopOnceNoNearer) {
  beyond_module_files set;
  set.blocks.nets.push_back({"a", {{0}, {35}}});
  set.blocks.nets.push_back({"b", {{3}, {17}, {30}}});
  const long double area = set.blocks.block_area();
  struct excess_recorder : step_recorder {
    explicit excess_recorder(fixed_outline around) : outline(around) {}
    void stepped(const step_record& step) override {
      step_recorder::stepped(step);
      const floorplan_measures* measured = step.measures;
      excess.push_back(measured == nullptr ? -1
                       : measured->fits
                           ? 0
                           : outline_excess(outline, measured->width, measured->height));
    }
    fixed_outline outline;
    std::vector<long double> excess;  // the candidate's; -1 unmeasured
  };
  const struct {
    const char* label;
    long double side;  // of a square outline
    bool stops_no_nearer;
  } cases[] = {
      {"never fits", std::sqrt(area / 2), true},
      {"roomy", std::sqrt(4 * area), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fixed_outline outline{c.side, c.side};
    weighted_cost cost(set.blocks, 0.5L, outline);
    excess_recorder record(outline);
    set.anneal(cost, record, 5);
    const auto& steps = record.steps;
    const auto stages = stages_of(steps);
    const std::size_t moves = std::size_t{20} * 36;
    // The stages are the stretches of 20 moves per block before the last stage.
    std::size_t count = 0;
    while (count < stages.size() && stages[count].second - stages[count].first == moves) ++count;
    ASSERT_GE(count, 3U);
    // The best before the first step is not told: a step that improves on it is the first step's
    // best, of an excess not known until the best changes again (the first stages are hot).
    long double current = steps.front().current_area;
    long double best = steps.front().best_area;
    long double excess = HUGE_VALL;
    int still = 0;
    int no_nearer = 0;
    for (std::size_t stage = 0; stage < count; ++stage) {
      const long double best_before = best;
      const long double excess_before = excess;
      int changes = 0;
      for (std::size_t i = stages[stage].first; i < stages[stage].second; ++i) {
        if (steps[i].accepted && steps[i].area != current) ++changes;
        current = steps[i].current_area;
        if (steps[i].best_area < best) {
          ASSERT_TRUE(steps[i].accepted) << i;
          ASSERT_GE(record.excess[i], 0) << i;
          excess = record.excess[i];
          best = steps[i].best_area;
        }
      }
      const double acceptance = static_cast<double>(changes) / moves;
      still = best < best_before ? 0 : still + 1;
      no_nearer = excess < excess_before || acceptance >= 0.05 ? 0 : no_nearer + 1;
      const bool frozen = acceptance < 0.002 || (still >= 20 && acceptance < 0.02);
      const bool stalls = no_nearer >= 10 && excess > 0;
      EXPECT_EQ(frozen || stalls, stage + 1 == count)
          << "stage " << stage << ": acceptance " << acceptance << ", " << no_nearer
          << " cool stages no nearer the outline, " << still << " without a better floorplan";
      if (stage + 1 == count) {
        EXPECT_EQ(stalls && !frozen, c.stops_no_nearer);
      }
    }
  }
}

// Beyond THOROUGH_INSIDE_MOST_BLOCKS blocks, a packed fit gets a weighted last stage of
// THOROUGH_PACKED_POLISH_ROUNDS module files' moves, from a tenth cooler than the stages' last
// and cooling with cuts as written. Read off the steps' temperatures, stretch by stretch.
TEST(ThoroughScheduleTest, APackedFitOfManyBlocksIsPolishedInRounds) {
  const int blocks = THOROUGH_INSIDE_MOST_BLOCKS + 1;
  beyond_module_files set(blocks);
  set.blocks.nets.push_back({"a", {{0}, {blocks - 1}}});
  set.blocks.nets.push_back({"b", {{3}, {17}, {60}}});
  const long double side = std::sqrt(1.05L * set.blocks.block_area());
  weighted_cost cost(set.blocks, 0.5L, fixed_outline{side, side});
  // Millions of steps: only the stretches at one temperature are kept.
  struct stretch_recorder : run_observer {
    void stepped(const step_record& step) override {
      if (stretches.empty() || stretches.back().first != step.temperature) {
        stretches.emplace_back(step.temperature, 0);
      }
      ++stretches.back().second;
    }
    [[nodiscard]] bool reads_candidates() const override { return false; }
    std::vector<std::pair<long double, std::size_t>> stretches;
  } record;
  set.anneal(cost, record, 3);
  const auto& stretches = record.stretches;
  const std::size_t module_file_moves = std::size_t{6000} * 35;
  std::size_t stages = 0;
  while (stages < stretches.size() && stretches[stages].second == std::size_t{20} * blocks)
    ++stages;
  ASSERT_GE(stages, 3U);
  // The packing, ended at its first fit, then the rounds from a tenth cooler than the stages'
  // last: cuts either way while their curves stay short enough (here not at all), the rest
  // cooling in ten equal steps down to a hundredth.
  const long double polish_temperature = stretches[stages - 1].first * THOROUGH_COOLING;
  std::size_t polish = stages;
  while (polish < stretches.size() && stretches[polish].first != polish_temperature) ++polish;
  ASSERT_LT(polish, stretches.size());
  ASSERT_GT(polish, stages);  // packed
  std::size_t packing = 0;
  for (std::size_t k = stages; k < polish; ++k) packing += stretches[k].second;
  EXPECT_LT(packing, static_cast<std::size_t>(THOROUGH_PACKING_ROUNDS) *
                         static_cast<std::size_t>(last_stage_moves(blocks)));
  std::size_t rounds = 0;
  for (std::size_t k = polish; k < stretches.size(); ++k) rounds += stretches[k].second;
  EXPECT_EQ(rounds, THOROUGH_PACKED_POLISH_ROUNDS * module_file_moves);
  EXPECT_GE(stretches.size() - polish, 10U);
  EXPECT_NEAR(static_cast<double>(stretches.back().first / polish_temperature),
              static_cast<double>(THOROUGH_POLISH_COLDEST), 1e-12);
}

// A search that weighs no wirelength within an outline packs into it from the first stage on:
// every step is told as packing and costs the area of the box that holds both the candidate and
// the outline, over A0, none is measured by the weighted cost, and the search ends once the
// best fits, costing the outline's own area over A0. The ending floorplan fits, and is reported
// by its area.
TEST(ThoroughScheduleTest, AnOutlineRunWithoutWirelengthPacksFromTheStart) {
  beyond_module_files set;
  const long double area = set.blocks.block_area();
  const long double side = std::sqrt(1.2L * area);
  weighted_cost cost(set.blocks, 0, fixed_outline{side, side});
  measures_recorder record;
  const std::string report = set.anneal(cost, record, 6);
  const auto& steps = record.steps;
  ASSERT_FALSE(steps.empty());
  ASSERT_LT(cost.area_scale(), 1);  // its A0 set from the first walk
  const long double outline_cost = cost.area_scale() * (side * side);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    ASSERT_FALSE(record.measured[k]) << k;
    ASSERT_TRUE(record.packing[k]) << k;
    ASSERT_GE(steps[k].best_area, outline_cost) << k;
    // The search stops at the first step whose best fits.
    if (k + 1 < steps.size()) {
      ASSERT_GT(steps[k].best_area, outline_cost) << k;
    }
  }
  EXPECT_EQ(steps.back().best_area, outline_cost);
  shape_curves curves(block_leaves(set.blocks));
  const std::string ending = value_after(report, "Ending Topology: ");
  symbols topology;
  std::istringstream names(ending);
  for (std::string name; names >> name;) {
    topology.push_back(name == "H" || name == "V" ? cut_symbol(name[0])
                                                  : static_cast<symbol>(std::stoi(name)));
  }
  ASSERT_TRUE(curves.evaluate(topology));
  cost.cost(curves);
  EXPECT_TRUE(cost.measures()->fits);
  std::ostringstream reported;
  reported << cost.measures()->area;
  EXPECT_EQ(value_after(report, "Ending Cost: "), reported.str());
}

TEST(ThoroughTest, ModulesWithoutAShapeAreNamed) {
  module_table modules;
  std::istringstream in("a 1 1 b 0 1 g 1 -1");
  std::ostringstream warnings;
  read_modules(in, modules, warnings);
  EXPECT_EQ(thorough_fault("abVaV", modules.slots()),
            "the module 'b' is -nan by 0, not a positive shape");
  EXPECT_EQ(thorough_fault("agVaV", modules.slots()),
            "the module 'g' is -nan by -nan, not a positive shape");
  EXPECT_EQ(thorough_fault("adVaV", modules.slots()),
            "no module bears the name 'd' of the topology");
}

}  // namespace

// Two blocks of 20 by 10 and one of 40 by 10 fit an outline of 40 by 20 only touching it: two
// side by side, the long one above. A run that weighs no wirelength packs to that floorplan, and
// the shape it reports
// is the one that fits, whatever the seed: the weighted cost that takes it back reckons areas
// over the mean of the first walk, so that the penalty for a miss outweighs their difference.
TEST(ThoroughScheduleTest, AnOutlineTouchedExactlyIsReportedAsAFit) {
  netlist blocks;
  symbols chain;
  for (int i = 0; i < 3; ++i) {
    blocks.add_block(hard_block("bk" + std::to_string(i), i == 2 ? 40 : 20, 10));
    chain.push_back(static_cast<symbol>(i));
    if (i > 0) chain.push_back(cut_symbol('V'));
  }
  const beyond_module_files names;
  for (const unsigned seed : {1U, 3U, 4U}) {
    SCOPED_TRACE(seed);
    weighted_cost cost(blocks, 0, fixed_outline{40, 20});
    std::ostringstream out;
    std::srand(seed);
    struct ending_recorder : run_observer {
      void finished(const floorplan_view& ending) override { box = ending.layout->bounding_box; }
      [[nodiscard]] bool reads_candidates() const override { return false; }
      rectangle box;
    } ending;
    anneal_thorough(chain, block_leaves(blocks), names.write, out, std::rand, &ending, true, &cost);
    EXPECT_LE(ending.box.width, 40);
    EXPECT_LE(ending.box.height, 20);
    EXPECT_EQ(value_after(out.str(), "Ending Cost: "), "800");  // the outline
  }
}

// Rows of a grid side by side from the left, stacked from the bottom.
TEST(ThoroughMoveTest, GridTopologyLaysRowsOfColumns) {
  const symbols names{4, 5, 6, 7, 8, 9};
  constexpr symbol V = SIDE_BY_SIDE_CUT;
  constexpr symbol H = STACKED_CUT;
  EXPECT_EQ(grid_topology(names, 2, 3), (symbols{4, 5, V, 6, V, 7, 8, V, 9, V, H}));
  EXPECT_EQ(grid_topology(names, 3, 2), (symbols{4, 5, V, 6, 7, V, H, 8, 9, V, H}));
  EXPECT_EQ(grid_topology(names, 1, 6), (symbols{4, 5, V, 6, V, 7, V, 8, V, 9, V}));
}

// Equal blocks end on a grid of no dead space, by area alone and into the outline of the exact
// grid, whichever way round the blocks lie in it; a walk alone seldom finds one.
TEST(ThoroughScheduleTest, EqualBlocksEndOnTheirGrid) {
  const struct {
    const char* name;
    int count;
    long double width;
    long double height;
    fixed_outline outline;  // none when of no sides
  } cases[] = {
      {"squares", 100, 10, 10, {}},
      {"bars", 120, 10, 20, {}},
      {"squares into their grid", 100, 10, 10, {100, 100}},
      {"bars into their grid", 120, 10, 20, {120, 200}},
  };
  const beyond_module_files names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    netlist blocks;
    symbols chain;
    for (int i = 0; i < c.count; ++i) {
      blocks.add_block(hard_block("bk" + std::to_string(i), c.width, c.height));
      chain.push_back(static_cast<symbol>(i));
      if (i > 0) chain.push_back(SIDE_BY_SIDE_CUT);
    }
    const bool outlined = c.outline.width > 0;
    weighted_cost cost(blocks, 0, c.outline);
    std::ostringstream out;
    std::srand(2);
    struct ending_recorder : run_observer {
      void finished(const floorplan_view& ending) override { box = ending.layout->bounding_box; }
      [[nodiscard]] bool reads_candidates() const override { return false; }
      rectangle box;
    } ending;
    anneal_thorough(chain, block_leaves(blocks), names.write, out, std::rand, &ending, true,
                    outlined ? &cost : nullptr);
    EXPECT_EQ(ending.box.width * ending.box.height, c.count * c.width * c.height);
    if (outlined) {
      EXPECT_LE(ending.box.width, c.outline.width);
      EXPECT_LE(ending.box.height, c.outline.height);
    }
  }
}

}  // namespace floorplan
