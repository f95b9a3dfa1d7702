#include "trace.h"

#include "csv.h"

trace_writer::trace_writer(std::ostream& out, bool with_topology)
    : out_(out), with_topology_(with_topology) {
  out_ << "step,temperature,topology,area,aspect_ratio,accepted,current_area\n";
}

void trace_writer::stepped(const step_record& step) {
  out_ << step.step << ',' << csv_number(step.temperature) << ','
       << (with_topology_ ? csv_field(step.topology) : std::string()) << ','
       << csv_number(step.area) << ',' << csv_number(step.aspect_ratio) << ','
       << (step.accepted ? 1 : 0) << ',' << csv_number(step.current_area) << '\n';
}
