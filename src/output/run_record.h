// What the lab's pictures and tables need of a run, read off the run's observer seam: the
// placement, topology and area of the initial and of the ending floorplan, and the course of
// the run step by step.
#ifndef FLOORPLAN_RUN_RECORD_H_
#define FLOORPLAN_RUN_RECORD_H_

#include <cstddef>
#include <string>
#include <vector>

#include "run_observer.h"

namespace floorplan {

struct step_point {
  int step = 0;
  long double temperature = 0;
  long double current_area = 0;
  long double best_area = 0;
  bool packing = false;  // packing into an outline: the areas are its box's (see step_record)
};

// Keeps the course of a run in bounded memory: every step while the run is short; past
// MAX_POINTS, every k-th step, k doubled each time the record fills, with the last step told
// always kept as the last point.
class run_recorder : public run_observer {
 public:
  static constexpr std::size_t MAX_POINTS = std::size_t{3} << 17;

  run_recorder() = default;
  // REQUIRES: max_points >= 4.
  explicit run_recorder(std::size_t max_points) : max_points_(max_points) {}

  void started(const floorplan_view& initial) override;
  void stepped(const step_record& step) override;
  void finished(const floorplan_view& ending) override;
  // The curve holds each step's temperature and the current and best areas only.
  [[nodiscard]] bool reads_candidates() const override { return false; }

  [[nodiscard]] const recorded_floorplan& initial() const { return initial_; }
  [[nodiscard]] const recorded_floorplan& ending() const { return ending_; }
  // The steps kept, in order: one point per step while no more than the bound were told.
  [[nodiscard]] const std::vector<step_point>& curve() const { return curve_; }

 private:
  void thin();

  std::size_t max_points_ = MAX_POINTS;
  std::size_t every_ = 1;    // the steps kept: those told when a multiple of this many were
  std::size_t told_ = 0;     // the steps told so far
  bool last_extra_ = false;  // the last point is the last step told, off the kept grid
  recorded_floorplan initial_;
  recorded_floorplan ending_;
  std::vector<step_point> curve_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_RUN_RECORD_H_
