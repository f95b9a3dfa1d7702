/*
 * Turns each annealing step into one CSV line, built up in a string that is reused from row to
 * row. The constructor writes the header from the column flags, and the row code tests the same
 * flags in the same order, so a column changed in one place must change in the other.
 */
#include "trace.h"

#include <charconv>
#include <cmath>

#include "csv.h"
#include "floorplan_cost.h"

namespace floorplan {

trace_writer::trace_writer(std::ostream& out, bool with_topology, const trace_columns& columns)
    : out_(out), with_topology_(with_topology), columns_(columns) {
  // Without the weighted flag the other two flags have no effect, here or in the rows.
  if (!columns_.weighted) {
    out_ << "step,temperature,topology,area,aspect_ratio,accepted,current_area\n";
    return;
  }
  out_ << "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area"
       << (columns_.wirelength ? ",wirelength" : "") << (columns_.fits ? ",fits,packing" : "")
       << '\n';
}

// Empty text marks a column not yet written, so a first value of 0 is formatted although it equals
// the initial one.
void trace_writer::append_number(long double value, last_number& last) {
  // The sign too: -0 == 0, and NaN never equals itself, so it is written afresh.
  if (last.text.empty() || value != last.value || std::signbit(value) != std::signbit(last.value)) {
    last.value = value;
    last.text.clear();
    append_csv_number(last.text, value);
  }
  row_ += last.text;
}

void trace_writer::stepped(const step_record& step) {
  row_.clear();
  char number[16];
  row_.append(number, static_cast<std::size_t>(
                          std::to_chars(number, number + sizeof number, step.step).ptr - number));
  row_ += ',';
  append_number(step.temperature, temperature_);
  row_ += ',';
  // The commas around an omitted topology still go out, keeping later fields under their headings.
  if (with_topology_) row_ += csv_field(step.topology);
  row_ += ',';
  append_csv_number(row_, step.area);
  row_ += ',';
  append_csv_number(row_, step.aspect_ratio);
  row_ += step.accepted ? ",1," : ",0,";
  append_number(step.current_area, current_area_);
  if (columns_.weighted) append_weighted_columns(step);
  row_ += '\n';
  out_.write(row_.data(), static_cast<std::streamsize>(row_.size()));
}

void trace_writer::append_weighted_columns(const step_record& step) {
  // A candidate refused, or not read, has no measures: its fields stay empty, and so does
  // the wirelength of one whose cost did not reckon it.
  const floorplan_measures* measured = step.measures;
  // The row so far ends without a comma, so each added field brings its own. An unmeasured
  // candidate with both optional groups, not packing, adds ",,,,0".
  row_ += ',';
  if (measured != nullptr) append_csv_number(row_, measured->area);
  if (columns_.wirelength) {
    row_ += ',';
    if (measured != nullptr && measured->wirelength_reckoned) {
      append_csv_number(row_, measured->wirelength);
    }
  }
  if (columns_.fits) {
    row_ += ',';
    if (measured != nullptr) row_ += measured->fits ? '1' : '0';
    row_ += step.packing ? ",1" : ",0";
  }
}

}  // namespace floorplan
