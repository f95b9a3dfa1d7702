/*
 * Writes one CSV row per start outcome beneath a header, with some columns present only when asked
 * for. The same flags steer header and rows, so the two must change together.
 */
#include "summary.h"

#include <cstdio>

#include "csv.h"

namespace floorplan {

void write_summary(const std::vector<start_outcome>& outcomes, std::ostream& out,
                   const summary_columns& columns) {
  out << "seed,initial_cost,ending_cost,dead_space," << (columns.wirelength ? "wirelength," : "")
      << "seconds" << (columns.fits ? ",fits" : "") << (columns.cost ? ",cost" : "") << '\n';
  const std::vector<long double> costs = choice_costs(outcomes);
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    const start_outcome& outcome = outcomes[k];
    // A thousandth of a second is as fine as a wall clock on a busy machine tells.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", outcome.seconds);
    out << outcome.seed << ',' << csv_number(outcome.initial_cost) << ','
        << csv_number(outcome.ending_cost) << ',' << csv_number(outcome.dead_share) << ',';
    // Wirelength brings a trailing comma because seconds follows it; fits and cost come after
    // seconds and lead with theirs.
    if (columns.wirelength) out << csv_number(outcome.wirelength) << ',';
    out << seconds;
    if (columns.fits) out << (outcome.fits ? ",yes" : ",no");
    if (columns.cost) out << ',' << csv_number(costs[k]);
    out << '\n';
  }
}

}  // namespace floorplan
