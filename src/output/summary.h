// The lab's summary of many starts: one CSV row per start, in seed order, under a header that
// names the columns. Costs and shares read back to the same long double.
#ifndef FLOORPLAN_SUMMARY_H_
#define FLOORPLAN_SUMMARY_H_

#include <ostream>
#include <vector>

#include "starts.h"

// Writes the header `seed,initial_cost,ending_cost,dead_space,seconds` and a row per start:
// dead_space is the share of the ending floorplan's area that no module covers. With
// `with_wirelength` (a benchmark with nets), a `wirelength` column before the seconds holds
// each start's wirelength of its ending floorplan.
void write_summary(const std::vector<start_outcome>& outcomes, std::ostream& out,
                   bool with_wirelength = false);

#endif  // FLOORPLAN_SUMMARY_H_
