#include "lab.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "draw_source.h"
#include "lab_benchmark.h"
#include "lab_options.h"
#include "output_file.h"
#include "output_paths.h"
#include "placement_table.h"
#include "progress_line.h"
#include "run_record.h"
#include "standard_descriptors.h"
#include "starts.h"
#include "summary.h"
#include "svg.h"
#include "thorough.h"
#include "trace.h"

namespace {}  // namespace

int file_failure(std::ostream& err, const std::string& path, const std::string& why) {
  err << LAB_NAME << ": " << printable(path) << ": " << why << std::endl;
  return 1;
}

int usage_failure(std::ostream& err, const std::string& why) {
  err << LAB_NAME << ": " << why << " (see " << LAB_NAME << " --help)" << std::endl;
  return 2;
}

namespace {

std::string system_reason(int code) { return code != 0 ? std::strerror(code) : "reason unknown"; }

// Writes the help or the version, or the usage error; a text that standard output did not
// take whole fails like the report.
int finish_without_run(const lab_command& command, std::ostream& out, std::ostream& err) {
  if (!command.err.empty()) {
    err << command.err << std::endl;
    return command.status;
  }
  errno = 0;
  out << command.out << std::flush;
  if (out) return command.status;
  const int code = errno;
  err << LAB_NAME << ": " << command.out_name << " could not be written to standard output"
      << (code != 0 ? std::string(": ") + std::strerror(code) : std::string()) << std::endl;
  return 1;
}

}  // namespace

std::optional<std::string> standard_input_fault(const std::istream& in) {
  if (&in != &std::cin) return std::nullopt;
  // Closed at start, it is held for writing only (see hold_standard_descriptors).
  if (!standard_input_is_open()) return "cannot open it: " + system_reason(EBADF);
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0) return "cannot open it: " + system_reason(errno);
  if (S_ISDIR(status.st_mode)) return "cannot read it: " + system_reason(EISDIR);
  return std::nullopt;
}

namespace {

// Every output the settings ask for, with its option.
std::vector<named_output> outputs_of(const lab_settings& settings) {
  std::vector<named_output> outputs;
  if (!settings.trace.empty()) outputs.push_back({"--trace", settings.trace});
  if (!settings.placement.empty()) outputs.push_back({"--placement", settings.placement});
  if (!settings.svg.empty()) outputs.push_back({"--svg", settings.svg});
  if (!settings.html.empty()) outputs.push_back({"--html", settings.html});
  if (!settings.summary.empty()) outputs.push_back({"--summary", settings.summary});
  return outputs;
}

// Every file the settings read, with what it holds.
std::vector<named_input> inputs_of(const lab_settings& settings) {
  if (settings.blocks.empty()) {
    return {{settings.input, "the module file", "the modules", settings.input == "-"}};
  }
  std::vector<named_input> inputs = {
      {settings.blocks, "the blocks file", "the blocks", settings.blocks == "-"}};
  if (!settings.nets.empty()) {
    inputs.push_back({settings.nets, "the nets file", "the nets", settings.nets == "-"});
  }
  if (!settings.positions.empty()) {
    inputs.push_back({settings.positions, "the placement file", "the terminals' positions",
                      settings.positions == "-"});
  }
  return inputs;
}

}  // namespace

std::string chain_of_all_modules(node* const* modules, std::string& fault) {
  std::string names;
  for (node* const* slot = modules; *slot != nullptr; ++slot) names += (*slot)->name;
  if (names.size() < MIN_TOPOLOGY_NAMES) {
    fault = "--all-modules needs 3 modules at least; the input has " + std::to_string(names.size());
    return "";
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!can_name_a_leaf(names[i])) {
      fault = "--all-modules: the module " + quoted_name(names[i]) +
              " cannot stand in a topology (H and V are its operators)";
      return "";
    }
    if (names.find(names[i]) < i) {
      fault = "--all-modules: the name " + quoted_name(names[i]) + " is borne by two modules";
      return "";
    }
  }
  std::string chain = names.substr(0, 2) + "V";
  for (std::size_t i = 2; i < names.size(); ++i) chain += std::string(1, names[i]) + "V";
  return chain;
}

namespace {

// `word` as a POSIX shell reads it back: as it is when it holds no character the shell would
// take otherwise, else in single quotes.
std::string shell_word(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::strchr("_./:=+,-@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `value` in the fewest digits that read back as the same double: an option's value as given.
std::string shortest_number(double value) {
  std::array<char, 32> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), written.ptr};
}

}  // namespace

std::string repeat_command(const lab_settings& settings, std::uint32_t seed) {
  std::string command = std::string(LAB_NAME) + " --seed " + std::to_string(seed);
  if (!settings.blocks.empty()) {
    // A benchmark's search is always the thorough one.
    command += " --blocks " + shell_word(settings.blocks);
    if (!settings.nets.empty()) command += " --nets " + shell_word(settings.nets);
    if (!settings.positions.empty()) command += " --pl " + shell_word(settings.positions);
  } else {
    if (settings.input != INPUT_FILE_NAME) command += " --input " + shell_word(settings.input);
    if (settings.search == search_kind::thorough) command += " --search thorough";
  }
  if (settings.topology) command += " --topology " + shell_word(*settings.topology);
  if (settings.all_modules) command += " --all-modules";
  if (settings.no_shuffle) command += " --no-shuffle";
  if (settings.search == search_kind::bstar) command += " --representation bstar";
  if (settings.compact) command += " --compact";
  if (settings.search == search_kind::multilevel) command += " --multilevel";
  if (settings.starts > 0) command += " --starts " + std::to_string(settings.starts);
  if (settings.wirelength_weight) {
    command += " --wirelength-weight " + shortest_number(*settings.wirelength_weight);
  }
  if (settings.outline) {
    command += " --outline " + shortest_number(settings.outline->first) + "," +
               shortest_number(settings.outline->second);
  }
  if (settings.aspect) {
    command += " --aspect " + shortest_number(settings.aspect->first) + "," +
               shortest_number(settings.aspect->second);
  }
  if (settings.aspect_unbounded) command += " --aspect none";
  if (settings.whitespace) {
    command += " --whitespace " + shortest_number(*settings.whitespace);
    if (settings.outline_ratio != 1) {
      command += " --outline-ratio " + shortest_number(settings.outline_ratio);
    }
  }
  return command;
}

namespace {

// Where the modules come from: the file named, or standard input for "-".
struct lab_input {
  std::ifstream file;
  std::istream* stream = nullptr;
  std::string path;  // as named in a failure
  std::string name;  // as the reader's warnings name it
};

// Opens the input that `settings` names. Returns the exit status when it cannot be opened.
std::optional<int> open_input(const lab_settings& settings, std::istream& in, lab_input& input,
                              std::ostream& err) {
  const bool from_standard_input = settings.input == "-";
  input.path = from_standard_input ? STANDARD_INPUT_NAME : settings.input;
  input.name = printable(input.path);
  input.stream = &in;
  if (from_standard_input) {
    if (auto fault = standard_input_fault(in)) return file_failure(err, input.path, *fault);
    return std::nullopt;
  }
  errno = 0;
  input.file.open(settings.input);
  if (!input.file.is_open()) {
    const int code = errno;
    return file_failure(err, input.path, "cannot open it: " + system_reason(code));
  }
  input.stream = &input.file;
  return std::nullopt;
}

// Sets the topology that `run` starts from: the user's own, the chain of every module, or the
// built-in one, and warns of the modules it leaves unused. Returns the exit status of a start
// that cannot run.
std::optional<int> choose_start(const lab_settings& settings, const module_table& modules,
                                const module_reading& reading, const std::string& input_name,
                                annealing_run& run, std::ostream& err) {
  if (settings.topology) {
    if (auto fault = topology_fault(*settings.topology, modules.slots())) {
      return usage_failure(err, "--topology: " + *fault);
    }
    run.start_topology = *settings.topology;
  } else if (settings.all_modules) {
    std::string fault;
    run.start_topology = chain_of_all_modules(modules.slots(), fault);
    if (!fault.empty()) return usage_failure(err, fault);
  } else {
    report_missing_modules(modules.slots(), run.start_topology, err, input_name);
  }
  report_unusable_modules(modules.slots(), reading.lines, run.start_topology, err, input_name);
  if (settings.search == search_kind::thorough) {
    const std::string fault = thorough_fault(run.start_topology, modules.slots());
    if (!fault.empty()) return usage_failure(err, "--search thorough: " + fault);
  }
  return std::nullopt;
}

// Counts what a classic run accepted, and how many candidates broke the aspect-ratio bound.
class acceptance_tally : public run_observer {
 public:
  void stepped(const step_record& step) override {
    ++steps_;
    if (step.accepted) ++accepted_;
    if (!(MIN_ASPECT_RATIO <= step.aspect_ratio && step.aspect_ratio <= MAX_ASPECT_RATIO)) {
      ++out_of_bounds_;
    }
  }

  // Warns on `err` when the run accepted no step, and why.
  void report(std::ostream& err) const {
    if (accepted_ > 0 || steps_ == 0) return;
    err << LAB_NAME << ": warning: the run accepted none of its "
        << counted(static_cast<unsigned long long>(steps_), "step") << ": ";
    if (out_of_bounds_ == steps_) {
      err << "no candidate's aspect ratio lay within " << MIN_ASPECT_RATIO << " to "
          << MAX_ASPECT_RATIO;
    } else {
      err << counted(static_cast<unsigned long long>(out_of_bounds_), "candidate")
          << " broke the aspect-ratio bound of " << MIN_ASPECT_RATIO << " to " << MAX_ASPECT_RATIO
          << " and the others failed the cost test";
    }
    err << ", so the ending floorplan is the initial one" << std::endl;
  }

 private:
  long steps_ = 0;
  long accepted_ = 0;
  long out_of_bounds_ = 0;
};

// The files that the run writes and the observers that fill them. Every file is opened before
// the run, so that one that cannot be written stops it.
class lab_outputs {
 public:
  // Opens the files that `settings` names. Returns the exit status when one cannot be opened.
  std::optional<int> open(const lab_settings& settings, std::ostream& err) {
    trace_file_ = open_output(settings.trace);
    placement_file_ = open_output(settings.placement);
    svg_file_ = open_output(settings.svg);
    html_file_ = open_output(settings.html);
    summary_file_ = open_output(settings.summary);
    for (const auto& output : files_) {
      if (!output->error().empty()) return file_failure(err, output->path(), output->error());
    }
    if (trace_file_ != nullptr) {
      trace_ = std::make_unique<trace_writer>(trace_file_->stream());
      observers_.add(trace_.get());
    }
    if (placement_file_ != nullptr || svg_file_ != nullptr || html_file_ != nullptr) {
      observers_.add(&record_);
    }
    if (html_file_ != nullptr) observers_.add(&replay_);
    if (settings.search == search_kind::classic) observers_.add(&tally_);
    return std::nullopt;
  }

  // Warns on `err` when the classic run accepted no step.
  void warn_of_run(std::ostream& err) const { tally_.report(err); }

  // What the run tells of itself; null when no output reads it, so that the thorough search
  // need not evaluate the moves it turns down.
  run_observer* observer() { return observers_.empty() ? nullptr : &observers_; }

  // Writes the placement table and the picture of the run that was told, seeded with `seed`
  // and headed by `command`, the command line that repeats it; after many starts from `seed`,
  // of the one at `reported`, with the chart and the summary of them all.
  void write(std::uint32_t seed, const std::string& command, const runs_made& made,
             const std::string& report, std::ostream& err) {
    if (placement_file_ != nullptr) {
      write_placement_table(record_.ending().layout, placement_file_->stream());
      if (!record_.ending().layout.unplaced.empty()) {
        err << LAB_NAME << ": " << printable(placement_file_->path())
            << ": warning: the ending floorplan has no shape, so no module is placed (no shape "
               "for "
            << printable(record_.ending().layout.unplaced) << ")" << std::endl;
      }
    }
    if (svg_file_ != nullptr) write_picture(record_, command, made, seed, svg_file_->stream());
    if (html_file_ != nullptr) {
      write_page(record_, replay_, command, made, report, html_file_->stream());
    }
    if (summary_file_ != nullptr) write_summary(made.outcomes, summary_file_->stream());
  }

  // Closes every file. Returns 1 when one of them was lost, else `status`.
  int close(int status, std::ostream& err) {
    for (const auto& output : files_) {
      if (!output->close()) status = file_failure(err, output->path(), output->error());
    }
    return status;
  }

 private:
  output_file* open_output(const std::string& path) {
    if (path.empty()) return nullptr;
    files_.push_back(std::make_unique<output_file>(path));
    return files_.back().get();
  }

  std::vector<std::unique_ptr<output_file>> files_;
  output_file* trace_file_ = nullptr;
  output_file* placement_file_ = nullptr;
  output_file* svg_file_ = nullptr;
  output_file* html_file_ = nullptr;
  output_file* summary_file_ = nullptr;
  std::unique_ptr<trace_writer> trace_;
  run_recorder record_;
  replay_recorder replay_;
  acceptance_tally tally_;
  observer_list observers_;
};

}  // namespace

std::uint32_t choose_seed(const lab_settings& settings, std::ostream& err) {
  if (settings.seed) return *settings.seed;
  const auto seed = static_cast<std::uint32_t>(std::time(nullptr));
  err << LAB_NAME << ": seeded with " << seed << " (repeat the "
      << (settings.starts == 0 ? "run with --seed " + std::to_string(seed)
                               : "starts with --seed " + std::to_string(seed) + " --starts " +
                                     std::to_string(settings.starts))
      << ")" << std::endl;
  return seed;
}

namespace {

// The starts that `settings` asks for, from `first_seed`, each run by `run_one`, on the threads
// it asks for, with a progress line on a terminal.
std::vector<start_outcome> run_many_starts(
    const std::function<start_outcome(std::uint32_t)>& run_one, std::uint32_t first_seed,
    const lab_settings& settings, std::ostream& err) {
  int jobs = settings.jobs;
  if (jobs == 0) jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  jobs = std::min(jobs, settings.starts);
  progress_line progress(err, &err == &std::cerr && progress_line::standard_error_is_terminal());
  const std::string count = counted(static_cast<unsigned long long>(settings.starts), "start");
  std::vector<start_outcome> outcomes = run_starts(
      first_seed, settings.starts, jobs, run_one, [&progress, &count](const starts_progress& now) {
        std::ostringstream best;
        if (now.done > 0) best << ", best ending cost " << now.best_cost;
        progress.show(std::string(LAB_NAME) + ": " + std::to_string(now.done) + " of " + count +
                      " done" + best.str());
      });
  progress.erase();
  return outcomes;
}

// Prints the report of the start `best` of `outcomes`, names its seed on `err`, and tells
// `observer`, when given, of the same run made once more.
void report_start(const start_search& search, const std::vector<start_outcome>& outcomes,
                  const start_outcome& best, run_observer* observer, std::ostream& out,
                  std::ostream& err) {
  out << best.report << std::flush;
  const auto fitting = std::count_if(outcomes.begin(), outcomes.end(),
                                     [](const start_outcome& each) { return each.fits; });
  // When some starts miss their outline, the least cost is taken among those that fit.
  const bool among_fitting = fitting > 0 && fitting < static_cast<std::ptrdiff_t>(outcomes.size());
  const std::string starts = counted(outcomes.size(), "start");
  // Where wirelength was weighed, the cost compared is the weighted one, not the area.
  const std::string least = best.weighing && best.weighing->weight > 0
                                ? "the least weighted cost of "
                                : "the least ending cost of ";
  err << LAB_NAME << ": reported the start seeded with " << best.seed << ", "
      << (!among_fitting ? least + starts
          : fitting == 1 ? "the only one of the " + starts + " that fits the outline"
                         : least + "the " + std::to_string(fitting) + " of " + starts +
                               " that fit the outline")
      << " (repeat it alone with --seed " << best.seed << ")" << std::endl;
  if (observer != nullptr) {
    draw_source source(best.seed);
    std::ostringstream report_again;
    search(report_again, source.draw(), observer, nullptr);
  }
}

}  // namespace

std::optional<int> run_as_asked(const lab_settings& settings, std::uint32_t seed,
                                const start_search& search, const ending_measure& measure,
                                run_observer* observer, runs_made& made, std::ostream& out,
                                std::ostream& err) {
  if (settings.starts == 0) {
    // The sequence of std::srand(seed), drawn without the lock that std::rand takes.
    draw_source source(seed);
    // On a terminal, a run that lasts shows how far it has come; elsewhere it is told to
    // `observer` alone.
    const bool on_terminal = &err == &std::cerr && progress_line::standard_error_is_terminal();
    progress_line progress(err, on_terminal);
    run_progress shown(progress, LAB_NAME);
    observer_list told;
    if (observer != nullptr) told.add(observer);
    told.add(&shown);
    search(out, source.draw(), on_terminal ? &told : observer, nullptr);
    progress.erase();
    return std::nullopt;
  }
  if (std::numeric_limits<std::uint32_t>::max() - seed <
      static_cast<std::uint32_t>(settings.starts - 1)) {
    return usage_failure(
        err, "--starts: the seeds from " + std::to_string(seed) + " would run past 4294967295");
  }
  made.outcomes = run_many_starts(
      [&search, &measure](std::uint32_t each) { return run_start(search, each, measure); }, seed,
      settings, err);
  made.reported = best_start(made.outcomes);
  report_start(search, made.outcomes, made.outcomes[made.reported], observer, out, err);
  return std::nullopt;
}

report_copy::int_type report_copy::overflow(int_type character) {
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  const char written = traits_type::to_char_type(character);
  return xsputn(&written, 1) == 1 ? character : traits_type::eof();
}

std::streamsize report_copy::xsputn(const char* text, std::streamsize count) {
  text_.append(text, static_cast<std::size_t>(count));
  target_.write(text, count);
  return target_ ? count : 0;
}

int report_copy::sync() { return target_.flush() ? 0 : -1; }

void write_page(const run_recorder& record, const replay_recorder& replay,
                const std::string& command, const runs_made& made, const std::string& report,
                std::ostream& out, page_contents contents) {
  contents.title = command;
  contents.report = report;
  if (!made.outcomes.empty()) {
    contents.title +=
        " (the best start: seed " + std::to_string(made.outcomes[made.reported].seed) + ")";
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

int lab_main(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const lab_command command = parse_lab_options(LAB_NAME, argc, argv);
  if (!command.run) return finish_without_run(command, out, err);
  const lab_settings& settings = command.settings;
  // Before any file is opened: a run that does not go ahead touches none. A benchmark's
  // outputs go over none of the files it reads.
  if (auto conflict = output_path_conflict(outputs_of(settings), inputs_of(settings))) {
    return usage_failure(err, *conflict);
  }
  if (!settings.blocks.empty()) {
    return run_benchmark(settings, in, out, err);
  }

  lab_input input;
  if (auto failure = open_input(settings, in, input, err)) return *failure;
  module_table modules;
  const module_reading reading = read_modules(*input.stream, modules, err, input.name);
  if (!reading.read_error.empty()) {
    return file_failure(err, input.path, "cannot read it: " + reading.read_error);
  }
  // Standard input keeps no bad state of its own when a read fails: the C stream does.
  if (input.stream == &std::cin && std::ferror(stdin) != 0) {
    return file_failure(err, input.path, "cannot read it: " + system_reason(errno));
  }

  annealing_run run;
  if (auto failure = choose_start(settings, modules, reading, input.name, run, err)) {
    return *failure;
  }

  lab_outputs outputs;
  if (auto failure = outputs.open(settings, err)) return *failure;

  const std::uint32_t seed = choose_seed(settings, err);
  const start_plan plan{modules.slots(), run.start_topology, settings.search, !settings.no_shuffle};
  runs_made made;
  // The page shows the report: it is kept as it goes to `out`.
  report_copy report(out);
  if (auto failure = run_as_asked(settings, seed, search_of(plan), {}, outputs.observer(), made,
                                  settings.html.empty() ? out : report.stream(), err)) {
    return *failure;
  }
  if (settings.search == search_kind::classic) outputs.warn_of_run(err);

  outputs.write(seed, repeat_command(settings, seed), made, report.text(), err);
  const int status = report_written(out, LAB_NAME, err) ? 0 : 1;
  return outputs.close(status, err);
}
