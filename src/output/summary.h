// The lab's summary of many starts: one CSV row per start, in seed order, under a header that
// names the columns. Costs and shares read back to the same long double.
#ifndef FLOORPLAN_SUMMARY_H_
#define FLOORPLAN_SUMMARY_H_

#include <ostream>
#include <vector>

#include "starts.h"

namespace floorplan {

// The columns a benchmark's summary adds: each start's wirelength where there are nets, and
// whether it fits where there is an outline.
struct summary_columns {
  bool wirelength = false;
  bool fits = false;
  bool cost = false;
};

// Writes the header `seed,initial_cost,ending_cost,dead_space,seconds` and a row per start:
// dead_space is the share of the ending floorplan's area that no module covers. With
// `columns.wirelength`, a `wirelength` column before the seconds holds each start's wirelength
// of its ending floorplan; with `columns.fits`, a column `fits` says `yes` or `no`; with
// `columns.cost`, a last column `cost` holds the cost by which the start was chosen among them
// (choice_costs).
void write_summary(const std::vector<start_outcome>& outcomes, std::ostream& out,
                   const summary_columns& columns = {});

}  // namespace floorplan

#endif  // FLOORPLAN_SUMMARY_H_
