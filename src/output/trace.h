// The step trace of the lab: one CSV row for each annealing step, read off the run's observer
// seam. The header names the columns; numbers read back to the same long double.
#ifndef FLOORPLAN_TRACE_H_
#define FLOORPLAN_TRACE_H_

#include <ostream>
#include <string>

#include "run_observer.h"

namespace floorplan {

// The columns a run's trace adds where its search weighs more than area: the cost columns then
// hold the weighted cost, and the candidate's area follows, with its wirelength when the run
// weighs it and, when there is an outline, whether it fits and whether the search was packing
// into the outline (its cost columns then hold the box's area over A0, see step_record).
struct trace_columns {
  bool weighted = false;
  bool wirelength = false;
  bool fits = false;
};

// Writes the header when made and one row per step to `out`, each row in one write. Without
// `with_topology`, the topology field of every row is left empty and the run need not write it
// out: a topology of hundreds of blocks on each of a million rows is more than anyone reads.
class trace_writer : public run_observer {
 public:
  explicit trace_writer(std::ostream& out, bool with_topology = true,
                        const trace_columns& columns = {});
  void stepped(const step_record& step) override;
  [[nodiscard]] bool reads_topologies() const override { return with_topology_; }

 private:
  // A column's last number and its text: the temperature stays for a stage, the current cost
  // until a move is accepted, and writing a number costs more than the rest of a row.
  struct last_number {
    long double value = 0;
    std::string text;
  };
  void append_number(long double value, last_number& last);
  void append_weighted_columns(const step_record& step);

  std::ostream& out_;
  bool with_topology_;
  trace_columns columns_;
  std::string row_;
  last_number temperature_;
  last_number current_area_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_TRACE_H_
