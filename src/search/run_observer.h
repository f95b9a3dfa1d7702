// The run's one seam for its outputs: what a search tells of its floorplans and of each step,
// the observer interface that hears it, a list that tells several observers, and the keeper of
// the ending floorplan. Outputs read the run through this header alone.
#ifndef FLOORPLAN_RUN_OBSERVER_H_
#define FLOORPLAN_RUN_OBSERVER_H_

#include <algorithm>
#include <string>
#include <vector>

#include "floorplan.h"
#include "placement.h"

namespace floorplan {

struct floorplan_measures;

// A floorplan of the run as observers see it: its topology and area, with either its evaluated
// tree (the classic run, whose placement follows from it) or the placement that the search
// chose itself.
struct floorplan_view {
  const tree* root;
  const placement* layout;
  const std::string& topology;
  long double area;
};

// What one annealing step did.
struct step_record {
  long double temperature;      // the temperature at which the step's test was made
  long double area;             // the candidate's
  long double aspect_ratio;     // the candidate's
  long double current_area;     // the area of the current floorplan after the step
  long double best_area;        // the least area of a floorplan accepted so far
  const std::string& topology;  // the candidate's
  int step;                     // 1 for the first step
  bool accepted;
  // Where the search weighs more than area, the candidate's measures (the area fields then
  // hold its weighted cost); else null.
  const floorplan_measures* measures = nullptr;
  // Whether the search packs the floorplan into an outline at this step: the area fields and
  // the temperature then hold the area of the least box holding both the floorplan and the
  // outline, in the units of the cost the search was given (over its A0), and there are no
  // measures.
  bool packing = false;
};

// The run's one seam for outputs: told of the initial floorplan, of every step and of the
// floorplan that the ending report names. The references live only during the call.
class run_observer {
 public:
  virtual ~run_observer() = default;
  virtual void started(const floorplan_view& /*initial*/) {}
  virtual void stepped(const step_record& /*step*/) {}
  virtual void finished(const floorplan_view& /*ending*/) {}
  // Whether stepped() reads the candidate's area, aspect ratio and topology. A search may
  // spare itself the full evaluation of each move it turns down for an observer that does
  // not: then those three are not to be read.
  [[nodiscard]] virtual bool reads_candidates() const { return true; }
  // Whether stepped() reads the candidate's topology, when it reads the candidate: a topology
  // of hundreds of blocks on every step costs more than the step.
  [[nodiscard]] virtual bool reads_topologies() const { return true; }
  // Whether the observer would see, after the step numbered `step`, the floorplan that the
  // ending report would name had the run ended there: asked after every step, so that an
  // observer keeping a few of them along the run spares the search the placement of others.
  [[nodiscard]] virtual bool wants_reported(int /*step*/) const { return false; }
  // That floorplan, after the step numbered `step`, where wants_reported(step) was true: the
  // classic run's current floorplan, the thorough search's best.
  virtual void reported_so_far(int /*step*/, const floorplan_view& /*floorplan*/) {}
  // How far a search that records no steps has come, as a line to show (one at a time, from
  // whichever thread the search runs it on).
  virtual void noted(const std::string& /*line*/) {}
};

// Tells every output of the run, in order: it reads what any of them reads.
class observer_list : public run_observer {
 public:
  void add(run_observer* observer) { list_.push_back(observer); }
  [[nodiscard]] bool empty() const { return list_.empty(); }
  void started(const floorplan_view& initial) override {
    for (auto* observer : list_) observer->started(initial);
  }
  void stepped(const step_record& step) override {
    for (auto* observer : list_) observer->stepped(step);
  }
  void finished(const floorplan_view& ending) override {
    for (auto* observer : list_) observer->finished(ending);
  }
  void noted(const std::string& line) override {
    for (auto* observer : list_) observer->noted(line);
  }
  [[nodiscard]] bool wants_reported(int step) const override {
    return std::any_of(list_.begin(), list_.end(), [step](const run_observer* observer) {
      return observer->wants_reported(step);
    });
  }
  void reported_so_far(int step, const floorplan_view& floorplan) override {
    for (auto* observer : list_) {
      if (observer->wants_reported(step)) observer->reported_so_far(step, floorplan);
    }
  }
  [[nodiscard]] bool reads_candidates() const override {
    return std::any_of(list_.begin(), list_.end(),
                       [](const run_observer* observer) { return observer->reads_candidates(); });
  }
  [[nodiscard]] bool reads_topologies() const override {
    return std::any_of(list_.begin(), list_.end(), [](const run_observer* observer) {
      return observer->reads_candidates() && observer->reads_topologies();
    });
  }

 private:
  std::vector<run_observer*> list_;
};

// A floorplan of the run kept beyond the call that told of it: its placement (the one the
// search chose, else that of its evaluated tree), its topology and its area.
struct recorded_floorplan {
  placement layout;
  std::string topology;
  long double area = 0;
};

// The placement of `floorplan`: the search's own, else its evaluated tree's.
placement layout_of(const floorplan_view& floorplan);

// `floorplan` kept: every observer that holds on to a floorplan of the run keeps it this way.
recorded_floorplan record_of(const floorplan_view& floorplan);

// Keeps the floorplan that the ending report names. It reads no candidate, so a search keeps
// its shortcuts for it.
class ending_keeper : public run_observer {
 public:
  void finished(const floorplan_view& ending) override { ending_ = record_of(ending); }
  [[nodiscard]] bool reads_candidates() const override { return false; }
  [[nodiscard]] const recorded_floorplan& ending() const { return ending_; }

 private:
  recorded_floorplan ending_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_RUN_OBSERVER_H_
