// What the lab's pictures and tables need of a run, read off the run's observer seam: the
// placement, topology and area of the initial and of the ending floorplan, and the course of
// the run step by step.
#ifndef FLOORPLAN_RUN_RECORD_H_
#define FLOORPLAN_RUN_RECORD_H_

#include <string>
#include <vector>

#include "anneal.h"
#include "placement.h"

struct recorded_floorplan {
  placement layout;
  std::string topology;
  long double area = 0;
};

struct step_point {
  int step = 0;
  long double temperature = 0;
  long double current_area = 0;
  long double best_area = 0;
  bool packing = false;  // packing into an outline: the areas are its box's (see step_record)
};

class run_recorder : public run_observer {
 public:
  void started(const floorplan_view& initial) override;
  void stepped(const step_record& step) override;
  void finished(const floorplan_view& ending) override;
  // The curve holds each step's temperature and the current and best areas only.
  [[nodiscard]] bool reads_candidates() const override { return false; }

  [[nodiscard]] const recorded_floorplan& initial() const { return initial_; }
  [[nodiscard]] const recorded_floorplan& ending() const { return ending_; }
  // One point per step, in order.
  [[nodiscard]] const std::vector<step_point>& curve() const { return curve_; }

 private:
  recorded_floorplan initial_;
  recorded_floorplan ending_;
  std::vector<step_point> curve_;
};

#endif  // FLOORPLAN_RUN_RECORD_H_
