// The step trace of the lab: one CSV row for each annealing step, read off the run's observer
// seam. The header names the columns; numbers read back to the same long double.
#ifndef FLOORPLAN_TRACE_H_
#define FLOORPLAN_TRACE_H_

#include <ostream>

#include "anneal.h"

// Writes the header when made and one row per step to `out`. Without `with_topology`, the
// topology field of every row is left empty and the run need not write it out: a topology of
// hundreds of blocks on each of a million rows is more than anyone reads.
class trace_writer : public run_observer {
 public:
  explicit trace_writer(std::ostream& out, bool with_topology = true);
  void stepped(const step_record& step) override;
  [[nodiscard]] bool reads_topologies() const override { return with_topology_; }

 private:
  std::ostream& out_;
  bool with_topology_;
};

#endif  // FLOORPLAN_TRACE_H_
