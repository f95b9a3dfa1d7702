/*
 * Turns the output paths in the settings into open files, feeds them from the run and closes them.
 * A table ties each option to its setting, and its order is shared by the enum and by `files_`.
 * The calls go in sequence: `open` before the run, since it registers the observers that gather
 * the data, then `write` with the finished run, then `close` for the exit status. The trace has no
 * step in `write`, as its writer is itself an observer. When a page is asked for, the report
 * passes through `report_copy`, which keeps its text for the page.
 */
#include "run_outputs.h"

#include <array>
#include <utility>

#include "lab.h"
#include "placement_table.h"
#include "printable.h"
#include "run_report.h"

namespace floorplan {

namespace {

// Every output the lab writes, in the order they are opened and written: its option and the
// setting that names its file.
struct output_option {
  const char* option;
  // A pointer to member, so one table serves any `lab_settings` object.
  std::string lab_settings::*path;
};
// Indexes both OUTPUT_OPTIONS and `files_`, so the enumerators must stay in the order of the
// table's rows.
enum output_index : std::size_t { TRACE, PLACEMENT, SVG, HTML, SUMMARY };
const std::array<output_option, 5> OUTPUT_OPTIONS = {{
    {"--trace", &lab_settings::trace},
    {"--placement", &lab_settings::placement},
    {"--svg", &lab_settings::svg},
    {"--html", &lab_settings::html},
    {"--summary", &lab_settings::summary},
}};

}  // namespace

// The result follows the table, not the command line: `--svg` given before `--trace` still lists
// `--trace` first.
std::vector<named_output> outputs_of(const lab_settings& settings) {
  std::vector<named_output> outputs;
  for (const output_option& output : OUTPUT_OPTIONS) {
    if (!(settings.*output.path).empty()) outputs.push_back({output.option, settings.*output.path});
  }
  return outputs;
}

// The table is written even when nothing could be placed; the warning goes to `err`, so it never
// mixes with the CSV.
void run_additions::write_placement(const placement& ending, const std::string& path,
                                    std::ostream& out, std::ostream& err) const {
  write_placement_table(ending, out, block_names());
  if (ending.unplaced.empty()) return;
  err << LAB_NAME << ": " << printable(path)
      << ": warning: the ending floorplan has no shape, so no module is placed (no shape for "
      << printable(ending.unplaced) << ")" << std::endl;
}

run_outputs::run_outputs(const run_additions& additions, std::ostream& out, const file_calls& calls)
    : additions_(additions),
      out_(out),
      calls_(calls),
      report_(out),
      files_(OUTPUT_OPTIONS.size()) {}

// Returns a status only when a file failed, and then no observer has been added; nullopt means the
// run can go ahead.
std::optional<int> run_outputs::open(const lab_settings& settings, std::ostream& err) {
  for (std::size_t index = 0; index < OUTPUT_OPTIONS.size(); ++index) {
    const std::string& path = settings.*OUTPUT_OPTIONS[index].path;
    if (!path.empty()) files_[index] = std::make_unique<output_file>(path, calls_);
  }
  for (const auto& output : files_) {
    if (output && !output->error().empty()) {
      return file_failure(err, output->path(), output->error());
    }
  }
  // Only what the requested files need is observed: `--svg` alone adds `ending_` and `record_`,
  // while `--html` adds `replay_` as well.
  const bool drawn = file(SVG) != nullptr || file(HTML) != nullptr;
  if (file(PLACEMENT) != nullptr || drawn) observers_.add(&ending_);
  if (file(TRACE) != nullptr) {
    trace_ = std::make_unique<trace_writer>(file(TRACE)->stream(), additions_.trace_topologies(),
                                            additions_.trace());
    observers_.add(trace_.get());
  }
  if (drawn) observers_.add(&record_);
  if (file(HTML) != nullptr) observers_.add(&replay_);
  return std::nullopt;
}

// The report has to be written here before `write` is called, because the page takes the text
// collected so far.
std::ostream& run_outputs::report() { return file(HTML) != nullptr ? report_.stream() : out_; }

void run_outputs::write(const finished_run& run, std::ostream& err) {
  if (output_file* placed = file(PLACEMENT)) {
    additions_.write_placement(ending(), placed->path(), placed->stream(), err);
  }
  if (output_file* svg = file(SVG)) {
    write_picture(record_, run.command, run.made, run.seed, svg->stream(), additions_.block_names(),
                  additions_.picture(ending()));
  }
  if (output_file* html = file(HTML)) {
    write_page(record_, replay_, run.command, run.made, report_.text(), html->stream(),
               additions_.page(ending()));
  }
  if (output_file* summary = file(SUMMARY)) {
    write_summary(run.made.outcomes, summary->stream(), additions_.summary());
  }
}

// A failure does not stop the loop, so the remaining files are still closed and their failures
// reported; the last failing file sets the status.
int run_outputs::close(std::ostream& err) {
  int status = report_written(out_, LAB_NAME, err) ? 0 : 1;
  for (const auto& output : files_) {
    if (output && !output->close()) status = file_failure(err, output->path(), output->error());
  }
  return status;
}

report_copy::int_type report_copy::overflow(int_type character) {
  // An eof argument carries no character; `not_eof` reports success without writing anything.
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  const char written = traits_type::to_char_type(character);
  return xsputn(&written, 1) == 1 ? character : traits_type::eof();
}

// The copy is kept before the target is tried, so the text is complete for this call even if the
// target fails. Returning 0 then makes the stream above see the failure.
std::streamsize report_copy::xsputn(const char* text, std::streamsize count) {
  text_.append(text, static_cast<std::size_t>(count));
  target_.write(text, count);
  return target_ ? count : 0;
}

int report_copy::sync() { return target_.flush() ? 0 : -1; }

// `contents` is taken by value and arrives with the caller's additions; the title, report and
// starts are filled in on top. Without outcomes the title is the command alone.
void write_page(const run_recorder& record, const replay_recorder& replay,
                const std::string& command, const runs_made& made, const std::string& report,
                std::ostream& out, page_contents contents) {
  contents.title = command;
  contents.report = report;
  if (!made.outcomes.empty()) {
    contents.title +=
        " (the best start: seed " + std::to_string(made.outcomes[made.reported].seed) + ")";
    // Paired with the outcomes by index, so both must keep the same order.
    const std::vector<long double> costs = choice_costs(made.outcomes);
    for (std::size_t i = 0; i < made.outcomes.size(); ++i) {
      const start_outcome& outcome = made.outcomes[i];
      contents.starts.push_back({outcome.seed, costs[i], outcome.ending_cost, outcome.wirelength,
                                 outcome.fits, outcome.seconds});
    }
    contents.reported = made.reported;
  }
  write_html(record, replay, contents, out);
}

void write_picture(const run_recorder& record, const std::string& command, const runs_made& made,
                   std::uint32_t seed, std::ostream& out,
                   const std::vector<std::string>* block_names, const picture_extras& extras) {
  if (made.outcomes.empty()) {
    write_svg(record, command, out, {}, block_names, extras);
    return;
  }
  // The inverse of `fits`: outcomes fitting yes, no, yes give false, true, false. `weighed` turns
  // true as soon as one outcome has a weighing.
  std::vector<bool> missed;
  bool weighed = false;
  for (const start_outcome& outcome : made.outcomes) {
    missed.push_back(!outcome.fits);
    weighed = weighed || outcome.weighing.has_value();
  }
  write_svg(
      record,
      command + " (the best start: seed " + std::to_string(made.outcomes[made.reported].seed) + ")",
      out, {choice_costs(made.outcomes), made.reported, seed, missed, weighed}, block_names,
      extras);
}

}  // namespace floorplan
