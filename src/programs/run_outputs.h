// The files a run of the lab writes, for a module file and a benchmark alike: which options name
// them, the observers that fill them off the run's seam, and the writing of each once the run
// is over. Every file is opened before the run, so that one that cannot be written stops it,
// and none replaces its target unless written whole. A kind of run adds to its outputs only
// through run_additions.
#ifndef FLOORPLAN_RUN_OUTPUTS_H_
#define FLOORPLAN_RUN_OUTPUTS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "html.h"
#include "lab_options.h"
#include "output_file.h"
#include "output_paths.h"
#include "run_observer.h"
#include "run_record.h"
#include "starts.h"
#include "summary.h"
#include "svg.h"
#include "trace.h"

namespace floorplan {

// What the runs of `run_as_asked` yielded: nothing for one run; for many starts, each start's
// outcome in seed order and the one reported.
struct runs_made {
  std::vector<start_outcome> outcomes;
  std::size_t reported = 0;
};

// Every output file that `settings` asks for, with its option, in the order they are opened.
std::vector<named_output> outputs_of(const lab_settings& settings);

// What a kind of run adds to the outputs beyond the run's own record. As it is, this is a
// module file's run: modules named by their characters, nothing drawn beside the floorplans.
class run_additions {
 public:
  virtual ~run_additions() = default;
  // Whether the trace writes each step's topology, and its columns beyond the area.
  [[nodiscard]] virtual bool trace_topologies() const { return true; }
  [[nodiscard]] virtual trace_columns trace() const { return {}; }
  // The blocks' names by number, for numbered modules; null where modules are named by
  // themselves.
  [[nodiscard]] virtual const std::vector<std::string>* block_names() const { return nullptr; }
  // Writes the placement of the ending floorplan `ending` to `out`, warning on `err`, headed by
  // `path`, of what it cannot place.
  virtual void write_placement(const placement& ending, const std::string& path, std::ostream& out,
                               std::ostream& err) const;
  // What the picture and the page draw beside the floorplans of a run that ended on `ending`.
  [[nodiscard]] virtual picture_extras picture(const placement& /*ending*/) const { return {}; }
  [[nodiscard]] virtual page_contents page(const placement& /*ending*/) const { return {}; }
  // The summary's columns beyond those of every run.
  [[nodiscard]] virtual summary_columns summary() const { return {}; }
};

// What the run printed to `target`, written there as it comes and kept: the report, for a page
// that shows it. A write that `target` refuses sets its state, as a write to it would.
class report_copy : public std::streambuf {
 public:
  explicit report_copy(std::ostream& target) : target_(target), stream_(this) {}
  std::ostream& stream() { return stream_; }
  [[nodiscard]] const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& target_;
  std::ostream stream_;
  std::string text_;
};

// The run that the outputs were told of: seeded with `seed`, repeated by `command`.
struct finished_run {
  std::uint32_t seed = 0;
  std::string command;
  runs_made made;
};

// The output files of one run, and the observers that fill them.
// REQUIRES: `additions` and `out` outlive it.
class run_outputs {
 public:
  // The report goes to `out`; `calls` makes every file's system calls.
  run_outputs(const run_additions& additions, std::ostream& out,
              const file_calls& calls = system_file_calls());

  // Opens the files that `settings` names. Returns the exit status when one cannot be opened:
  // 1, with the file and the reason on `err`.
  std::optional<int> open(const lab_settings& settings, std::ostream& err);

  // What the run tells of itself; null when no output reads it, so that a search need not
  // evaluate the moves it turns down.
  run_observer* observer() { return observers_.empty() ? nullptr : &observers_; }

  // Where the run writes its report: `out`, kept as it goes when a page shows it.
  std::ostream& report();

  // The placement of the floorplan that the run's ending report named.
  [[nodiscard]] const placement& ending() const { return ending_.ending().layout; }

  // Writes every file of the run told: its placement, picture, page and summary.
  void write(const finished_run& run, std::ostream& err);

  // Flushes the report and closes every file. Returns 0, or 1 when the report or a file was
  // lost, each told on `err`.
  int close(std::ostream& err);

 private:
  // The file of the output at `index` in the table of outputs; null when not asked for.
  [[nodiscard]] output_file* file(std::size_t index) const { return files_[index].get(); }

  const run_additions& additions_;
  std::ostream& out_;
  const file_calls& calls_;
  report_copy report_;
  // By the table of outputs; null where an output is not asked for.
  std::vector<std::unique_ptr<output_file>> files_;
  std::unique_ptr<trace_writer> trace_;
  ending_keeper ending_;
  run_recorder record_;
  replay_recorder replay_;
  observer_list observers_;
};

// Writes the picture of the run `record` told, headed by `command`, with `extras` drawn; after
// many starts from `seed`, of the one reported, with the chart of them all.
void write_picture(const run_recorder& record, const std::string& command, const runs_made& made,
                   std::uint32_t seed, std::ostream& out,
                   const std::vector<std::string>* block_names = nullptr,
                   const picture_extras& extras = {});

// Writes the page of the run `record` and `replay` were told, headed by `command`, with the
// report `report` and what `contents` holds beside; after many starts, with the table and the
// chart of them all.
void write_page(const run_recorder& record, const replay_recorder& replay,
                const std::string& command, const runs_made& made, const std::string& report,
                std::ostream& out, page_contents contents = {});

}  // namespace floorplan

#endif  // FLOORPLAN_RUN_OUTPUTS_H_
