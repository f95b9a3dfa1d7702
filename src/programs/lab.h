// floorplan-lab: the classic annealing run, the one floorplan makes, under the user's controls
// (seed, input, starting topology) with outputs read off the run's observer seam. The run itself is
// the library's, the same code path as floorplan's; nothing here changes what it draws or prints.
#ifndef FLOORPLAN_LAB_H_
#define FLOORPLAN_LAB_H_

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "anneal.h"
#include "floorplan.h"
#include "html.h"
#include "run_record.h"
#include "starts.h"
#include "svg.h"
#include "topology.h"

// The program's name in its messages.
constexpr const char* LAB_NAME = "floorplan-lab";

// The chain of every module of `modules` in table order, as the built-in topology is built:
// the first two names and "V", then each further name and "V". Sets `fault` instead when the
// modules cannot make one: fewer than 3 or more than 35, a repeated name, or a name that
// cannot stand in a topology.
std::string chain_of_all_modules(node* const* modules, std::string& fault);

// Tells every output of the run, in order: it reads what any of them reads.
class observer_list : public run_observer {
 public:
  void add(run_observer* observer) { list_.push_back(observer); }
  [[nodiscard]] bool empty() const { return list_.empty(); }
  void started(const floorplan_view& initial) override {
    for (auto* observer : list_) observer->started(initial);
  }
  void stepped(const step_record& step) override {
    for (auto* observer : list_) observer->stepped(step);
  }
  void finished(const floorplan_view& ending) override {
    for (auto* observer : list_) observer->finished(ending);
  }
  void noted(const std::string& line) override {
    for (auto* observer : list_) observer->noted(line);
  }
  [[nodiscard]] bool wants_reported(int step) const override {
    return std::any_of(list_.begin(), list_.end(), [step](const run_observer* observer) {
      return observer->wants_reported(step);
    });
  }
  void reported_so_far(int step, const floorplan_view& floorplan) override {
    for (auto* observer : list_) {
      if (observer->wants_reported(step)) observer->reported_so_far(step, floorplan);
    }
  }
  [[nodiscard]] bool reads_candidates() const override {
    return std::any_of(list_.begin(), list_.end(),
                       [](const run_observer* observer) { return observer->reads_candidates(); });
  }
  [[nodiscard]] bool reads_topologies() const override {
    return std::any_of(list_.begin(), list_.end(), [](const run_observer* observer) {
      return observer->reads_candidates() && observer->reads_topologies();
    });
  }

 private:
  std::vector<run_observer*> list_;
};

// A file that cannot be read or written, told on `err` with the system's reason: status 1.
int file_failure(std::ostream& err, const std::string& path, const std::string& why);

// What messages call standard input, read for a file named "-".
constexpr const char* STANDARD_INPUT_NAME = "<stdin>";

// Why the process's standard input cannot be read as a file (closed, or a folder); nothing when
// it can, or when `in` is another stream.
std::optional<std::string> standard_input_fault(const std::istream& in);
// A usage error, one line on `err` that points to --help: status 2.
int usage_failure(std::ostream& err, const std::string& why);

struct lab_settings;
// The seed that `settings` gives, else the clock's seconds, told on `err` so that the run can
// be repeated.
std::uint32_t choose_seed(const lab_settings& settings, std::ostream& err);

// The command line that repeats the run of `settings` with `seed`, quoted for a POSIX shell:
// what the picture's title shows. Outputs are left out; they change nothing in the run.
std::string repeat_command(const lab_settings& settings, std::uint32_t seed);

// What the runs of `run_as_asked` yielded: nothing for one run; for many starts, each start's
// outcome in seed order and the one reported.
struct runs_made {
  std::vector<start_outcome> outcomes;
  std::size_t reported = 0;
};

// Runs `search` as `settings` asks: once, on the draws of std::srand(seed) and told to
// `observer`; or as many starts from `seed` on threads, measured by `measure` when given,
// the report of the best one on `out`, its seed named on `err`, and that start made once more
// for `observer`, when given. Returns the exit status of seeds that would run past the last.
std::optional<int> run_as_asked(const lab_settings& settings, std::uint32_t seed,
                                const start_search& search, const ending_measure& measure,
                                run_observer* observer, runs_made& made, std::ostream& out,
                                std::ostream& err);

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

// What the run writes to `target`, written there as it comes and kept: the report, for a page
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

// The whole lab: parses `argv`, reads the input (`in` for "-"), runs, writes the report on
// `out` and every diagnostic on `err`. Returns the exit status: 0 done, 1 a file could not be
// read or written, 2 a usage error.
int lab_main(int argc, const char* const* argv, std::istream& in = std::cin,
             std::ostream& out = std::cout, std::ostream& err = std::cerr);

#endif  // FLOORPLAN_LAB_H_
