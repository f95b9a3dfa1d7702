#include "trace.h"

#include "csv.h"

trace_writer::trace_writer(std::ostream& out) : out_(out) {
  out_ << "step,temperature,topology,area,aspect_ratio,accepted,current_area\n";
}

void trace_writer::stepped(const step_record& step) {
  out_ << step.step << ',' << csv_number(step.temperature) << ',' << csv_field(step.topology) << ','
       << csv_number(step.area) << ',' << csv_number(step.aspect_ratio) << ','
       << (step.accepted ? 1 : 0) << ',' << csv_number(step.current_area) << '\n';
}
