/*
 * Keeps a run's placed floorplan, topology and area at start and end, and a curve point per step,
 * accepted or not.
 */
#include "run_record.h"

void run_recorder::started(const floorplan_view& initial) {
  initial_ = {place_floorplan(initial.root), initial.topology, initial.area};
}

void run_recorder::stepped(const step_record& step) {
  curve_.push_back({step.step, step.temperature, step.current_area});
}

void run_recorder::finished(const floorplan_view& ending) {
  ending_ = {place_floorplan(ending.root), ending.topology, ending.area};
}
