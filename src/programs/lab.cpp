#include "lab.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "lab_benchmark.h"
#include "lab_options.h"
#include "output_file.h"
#include "placement_table.h"
#include "run_record.h"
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
  input.path = from_standard_input ? "<stdin>" : settings.input;
  input.name = printable(input.path);
  input.stream = &in;
  if (from_standard_input) return std::nullopt;
  errno = 0;
  input.file.open(settings.input);
  if (!input.file.is_open()) {
    const int code = errno;
    return file_failure(
        err, input.path,
        std::string("cannot open it: ") + (code != 0 ? std::strerror(code) : "reason unknown"));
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
  if (settings.thorough) {
    const std::string fault = thorough_fault(run.start_topology, modules.slots());
    if (!fault.empty()) return usage_failure(err, "--search thorough: " + fault);
  }
  return std::nullopt;
}

// The files that the run writes and the observers that fill them. Every file is opened before
// the run, so that one that cannot be written stops it.
class lab_outputs {
 public:
  // Opens the files that `settings` names. Returns the exit status when one cannot be opened.
  std::optional<int> open(const lab_settings& settings, std::ostream& err) {
    trace_file_ = open_output(settings.trace);
    placement_file_ = open_output(settings.placement);
    svg_file_ = open_output(settings.svg);
    for (const auto& output : files_) {
      if (!output->error().empty()) return file_failure(err, output->path(), output->error());
    }
    if (trace_file_ != nullptr) {
      trace_ = std::make_unique<trace_writer>(trace_file_->stream());
      observers_.add(trace_.get());
    }
    if (placement_file_ != nullptr || svg_file_ != nullptr) observers_.add(&record_);
    return std::nullopt;
  }

  // What the run tells of itself; null when no output reads it, so that the thorough search
  // need not evaluate the moves it turns down.
  run_observer* observer() { return observers_.empty() ? nullptr : &observers_; }

  // Writes the placement table and the picture of the run that was told.
  void write(std::uint32_t seed, const std::string& input_name, std::ostream& err) {
    if (placement_file_ != nullptr) {
      write_placement_table(record_.ending().layout, placement_file_->stream());
      if (!record_.ending().layout.unplaced.empty()) {
        err << LAB_NAME << ": " << printable(placement_file_->path())
            << ": warning: the ending floorplan has no shape, so no module is placed (no shape "
               "for "
            << printable(record_.ending().layout.unplaced) << ")" << std::endl;
      }
    }
    if (svg_file_ != nullptr) {
      write_svg(record_,
                std::string(LAB_NAME) + " --seed " + std::to_string(seed) + ": " + input_name,
                svg_file_->stream());
    }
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
  std::unique_ptr<trace_writer> trace_;
  run_recorder record_;
  observer_list observers_;
};

}  // namespace

std::uint32_t choose_seed(const lab_settings& settings, std::ostream& err) {
  if (settings.seed) return *settings.seed;
  const auto seed = static_cast<std::uint32_t>(std::time(nullptr));
  err << LAB_NAME << ": seeded with " << seed << " (repeat the run with --seed " << seed << ")"
      << std::endl;
  return seed;
}

int lab_main(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const lab_command command = parse_lab_options(LAB_NAME, argc, argv);
  if (!command.run) {
    out << command.out << std::flush;
    if (!command.err.empty()) err << command.err << std::endl;
    return command.status;
  }
  const lab_settings& settings = command.settings;
  if (!settings.blocks.empty()) return run_benchmark(settings, out, err);

  lab_input input;
  if (auto failure = open_input(settings, in, input, err)) return *failure;
  module_table modules;
  const module_reading reading = read_modules(*input.stream, modules, err, input.name);
  if (!reading.read_error.empty()) {
    return file_failure(err, input.path, "cannot read it: " + reading.read_error);
  }

  annealing_run run;
  if (auto failure = choose_start(settings, modules, reading, input.name, run, err)) {
    return *failure;
  }

  lab_outputs outputs;
  if (auto failure = outputs.open(settings, err)) return *failure;

  const std::uint32_t seed = choose_seed(settings, err);
  std::srand(seed);
  if (settings.thorough) {
    anneal_thorough(run.start_topology, modules.slots(), out, std::rand, outputs.observer());
  } else {
    anneal(run, modules.slots(), out, std::rand, outputs.observer());
  }

  outputs.write(seed, input.name, err);
  const int status = report_written(out, LAB_NAME, err) ? 0 : 1;
  return outputs.close(status, err);
}
