// The step trace of the lab: one CSV row for each annealing step, read off the run's observer
// seam. The header names the columns; numbers read back to the same long double.
#ifndef FLOORPLAN_TRACE_H_
#define FLOORPLAN_TRACE_H_

#include <ostream>

#include "anneal.h"

// Writes the header when made and one row per step to `out`.
class trace_writer : public run_observer {
 public:
  explicit trace_writer(std::ostream& out);
  void stepped(const step_record& step) override;

 private:
  std::ostream& out_;
};

#endif  // FLOORPLAN_TRACE_H_
