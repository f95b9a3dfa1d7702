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
#include "output_paths.h"
#include "progress_line.h"
#include "standard_descriptors.h"
#include "starts.h"
#include "thorough.h"

namespace floorplan {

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
    if (!within_aspect_bounds(step.aspect_ratio)) {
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

void run_as_asked(const lab_settings& settings, std::uint32_t seed, const start_search& search,
                  const ending_measure& measure, run_observer* observer, runs_made& made,
                  std::ostream& out, std::ostream& err) {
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
    return;
  }
  made.outcomes = run_many_starts(
      [&search, &measure](std::uint32_t each) { return run_start(search, each, measure); }, seed,
      settings, err);
  made.reported = best_start(made.outcomes);
  report_start(search, made.outcomes, made.outcomes[made.reported], observer, out, err);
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

  // A module file's run adds nothing to its outputs.
  const run_additions module_file;
  run_outputs outputs(module_file, out);
  if (auto failure = outputs.open(settings, err)) return *failure;

  const std::uint32_t seed = choose_seed(settings, err);
  const start_plan plan{modules.slots(), run.start_topology, settings.search, !settings.no_shuffle};
  acceptance_tally tally;
  observer_list told;
  if (outputs.observer() != nullptr) told.add(outputs.observer());
  if (settings.search == search_kind::classic) told.add(&tally);
  runs_made made;
  run_as_asked(settings, seed, search_of(plan), {}, told.empty() ? nullptr : &told, made,
               outputs.report(), err);
  if (settings.search == search_kind::classic) tally.report(err);

  outputs.write({seed, repeat_command(settings, seed), std::move(made)}, err);
  return outputs.close(err);
}

}  // namespace floorplan
