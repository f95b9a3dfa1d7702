#include "run_record.h"

namespace {

recorded_floorplan record_of(const floorplan_view& floorplan) {
  return {floorplan.layout != nullptr ? *floorplan.layout : place_floorplan(*floorplan.root),
          floorplan.topology, floorplan.area};
}

}  // namespace

void run_recorder::started(const floorplan_view& initial) { initial_ = record_of(initial); }

void run_recorder::stepped(const step_record& step) {
  curve_.push_back({step.step, step.temperature, step.current_area, step.best_area, step.packing});
}

void run_recorder::finished(const floorplan_view& ending) { ending_ = record_of(ending); }
