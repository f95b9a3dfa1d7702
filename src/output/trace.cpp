#include "trace.h"

#include "csv.h"
#include "floorplan_cost.h"

trace_writer::trace_writer(std::ostream& out, bool with_topology, const trace_columns& columns)
    : out_(out), with_topology_(with_topology), columns_(columns) {
  if (!columns_.weighted) {
    out_ << "step,temperature,topology,area,aspect_ratio,accepted,current_area\n";
    return;
  }
  out_ << "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area"
       << (columns_.wirelength ? ",wirelength" : "") << (columns_.fits ? ",fits,packing" : "")
       << '\n';
}

void trace_writer::stepped(const step_record& step) {
  out_ << step.step << ',' << csv_number(step.temperature) << ','
       << (with_topology_ ? csv_field(step.topology) : std::string()) << ','
       << csv_number(step.area) << ',' << csv_number(step.aspect_ratio) << ','
       << (step.accepted ? 1 : 0) << ',' << csv_number(step.current_area);
  if (columns_.weighted) {
    // A candidate refused, or not read, has no measures: its fields stay empty, and so does
    // the wirelength of one whose cost did not reckon it.
    const floorplan_measures* measured = step.measures;
    out_ << ',' << (measured != nullptr ? csv_number(measured->area) : std::string());
    if (columns_.wirelength) {
      const bool reckoned = measured != nullptr && measured->wirelength_reckoned;
      out_ << ',' << (reckoned ? csv_number(measured->wirelength) : std::string());
    }
    if (columns_.fits) {
      const char* fit = measured == nullptr ? "" : measured->fits ? "1" : "0";
      out_ << ',' << fit << ',' << (step.packing ? 1 : 0);
    }
  }
  out_ << '\n';
}
