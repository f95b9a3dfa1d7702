// The run's seam: a list of observers tells each of them and reads what any of them reads (a
// topology only for one that reads the candidates), and the ending keeper holds the ending
// floorplan beyond the call that told of it.
#include "run_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace floorplan {

namespace {

// An observer that reads what it is built to, counts what it is told and wants the floorplan
// after the step numbered `wanted`.
class counting_observer : public run_observer {
 public:
  counting_observer(bool candidates, bool topologies, int wanted = 0)
      : candidates_(candidates), topologies_(topologies), wanted_(wanted) {}
  void started(const floorplan_view& /*initial*/) override { ++started_; }
  void stepped(const step_record& /*step*/) override { ++stepped_; }
  void finished(const floorplan_view& /*ending*/) override { ++finished_; }
  [[nodiscard]] bool reads_candidates() const override { return candidates_; }
  [[nodiscard]] bool reads_topologies() const override { return topologies_; }
  [[nodiscard]] bool wants_reported(int step) const override { return step == wanted_; }
  void reported_so_far(int step, const floorplan_view& /*floorplan*/) override {
    reported_.push_back(step);
  }

  int started_ = 0;
  int stepped_ = 0;
  int finished_ = 0;
  std::vector<int> reported_;

 private:
  bool candidates_;
  bool topologies_;
  int wanted_;
};

TEST(ObserverListTest, ReadsWhatAnyOfItsObserversRead) {
  struct reading_case {
    const char* name;
    std::vector<std::pair<bool, bool>> observers;  // each one's candidates, topologies
    bool candidates;
    bool topologies;
  };
  const std::vector<reading_case> cases = {
      {"none", {}, false, false},
      {"a curve alone", {{false, false}}, false, false},
      // A topology is read only along with the candidate it belongs to.
      {"topologies without candidates", {{false, true}}, false, false},
      {"a trace without topologies", {{true, false}}, true, false},
      {"a trace beside a curve", {{false, true}, {true, true}}, true, true},
      {"two traces, one with topologies", {{true, false}, {true, true}}, true, true},
  };
  for (const reading_case& each : cases) {
    SCOPED_TRACE(each.name);
    std::vector<counting_observer> observers;
    observers.reserve(each.observers.size());
    observer_list list;
    for (const auto& [candidates, topologies] : each.observers) {
      list.add(&observers.emplace_back(candidates, topologies));
    }
    EXPECT_EQ(list.empty(), each.observers.empty());
    EXPECT_EQ(list.reads_candidates(), each.candidates);
    EXPECT_EQ(list.reads_topologies(), each.topologies);
  }
}

TEST(ObserverListTest, TellsEachObserverAndTheFloorplanSoFarOnlyToThoseThatWantIt) {
  counting_observer first(true, true, 3);
  counting_observer second(false, false, 5);
  observer_list list;
  list.add(&first);
  list.add(&second);
  const std::string topology = "abV";
  const placement layout;
  const floorplan_view view{nullptr, &layout, topology, 2};
  list.started(view);
  list.stepped({1, 2, 1, 2, 2, topology, 1, true});
  list.stepped({1, 2, 1, 2, 2, topology, 2, false});
  for (int step = 1; step <= 6; ++step) {
    if (list.wants_reported(step)) list.reported_so_far(step, view);
  }
  list.finished(view);
  for (const counting_observer* each : {&first, &second}) {
    EXPECT_EQ(each->started_, 1);
    EXPECT_EQ(each->stepped_, 2);
    EXPECT_EQ(each->finished_, 1);
  }
  EXPECT_EQ(first.reported_, std::vector<int>{3});
  EXPECT_EQ(second.reported_, std::vector<int>{5});
}

TEST(EndingKeeperTest, KeepsTheEndingFloorplanAndReadsNoCandidate) {
  ending_keeper keeper;
  EXPECT_FALSE(keeper.reads_candidates());
  placement chosen;
  chosen.bounding_box = {0, 0, 6, 1};
  const std::string topology = "abV";
  keeper.finished({nullptr, &chosen, topology, 6});
  EXPECT_EQ(keeper.ending().layout.bounding_box.width, 6);
  EXPECT_EQ(keeper.ending().topology, "abV");
  EXPECT_EQ(keeper.ending().area, 6);
}

}  // namespace

}  // namespace floorplan
