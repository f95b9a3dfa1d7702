#include "run_record.h"

namespace floorplan {

void run_recorder::started(const floorplan_view& initial) { initial_ = record_of(initial); }

void run_recorder::stepped(const step_record& step) {
  // Room for the whole bound at the first step: a vector grown by doubling would hold half as
  // much again while it moves, and room not yet written takes no memory.
  if (curve_.capacity() == 0) curve_.reserve(max_points_);
  const std::size_t index = told_++;
  // The last step told before this one was kept only as the last: this one takes its place.
  if (last_extra_) curve_.pop_back();
  if (curve_.size() == max_points_) thin();
  curve_.push_back({step.step, step.temperature, step.current_area, step.best_area, step.packing});
  last_extra_ = index % every_ != 0;
}

void run_recorder::thin() {
  // The points kept are the steps told at 0, every_, 2 every_, ...: every other one stays.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < curve_.size(); i += 2) curve_[kept++] = curve_[i];
  curve_.resize(kept);
  every_ *= 2;
}

void run_recorder::finished(const floorplan_view& ending) { ending_ = record_of(ending); }

}  // namespace floorplan
