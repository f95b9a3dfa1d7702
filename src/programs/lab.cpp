#include "lab.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "lab_options.h"
#include "output_file.h"
#include "placement_table.h"
#include "run_record.h"
#include "svg.h"
#include "thorough.h"
#include "trace.h"

namespace {

// Tells every output of the run, in order.
class observers : public run_observer {
 public:
  void add(run_observer* observer) { list_.push_back(observer); }
  [[nodiscard]] bool empty() const { return list_.empty(); }
  void started(const floorplan_view& initial) override {
    for (auto& observer : list_) observer->started(initial);
  }
  void stepped(const step_record& step) override {
    for (auto& observer : list_) observer->stepped(step);
  }
  void finished(const floorplan_view& ending) override {
    for (auto& observer : list_) observer->finished(ending);
  }
  [[nodiscard]] bool reads_candidates() const override {
    return std::any_of(list_.begin(), list_.end(),
                       [](const run_observer* observer) { return observer->reads_candidates(); });
  }

 private:
  std::vector<run_observer*> list_;
};

int file_failure(std::ostream& err, const std::string& path, const std::string& why) {
  err << LAB_NAME << ": " << printable(path) << ": " << why << std::endl;
  return 1;
}

int usage_failure(std::ostream& err, const std::string& why) {
  err << LAB_NAME << ": " << why << " (see " << LAB_NAME << " --help)" << std::endl;
  return 2;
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

int lab_main(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const lab_command command = parse_lab_options(LAB_NAME, argc, argv);
  if (!command.run) {
    out << command.out << std::flush;
    if (!command.err.empty()) err << command.err << std::endl;
    return command.status;
  }
  const lab_settings& settings = command.settings;

  const bool from_standard_input = settings.input == "-";
  const std::string input_path = from_standard_input ? "<stdin>" : settings.input;
  const std::string input_name = printable(input_path);  // for the reader's warnings
  std::ifstream file;
  if (!from_standard_input) {
    errno = 0;
    file.open(settings.input);
    if (!file.is_open()) {
      const int code = errno;
      return file_failure(
          err, input_path,
          std::string("cannot open it: ") + (code != 0 ? std::strerror(code) : "reason unknown"));
    }
  }
  std::istream& input = from_standard_input ? in : file;

  module_table modules;
  const module_reading reading = read_modules(input, modules, err, input_name);
  if (!reading.read_error.empty()) {
    return file_failure(err, input_path, "cannot read it: " + reading.read_error);
  }

  annealing_run run;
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

  // Every output file is opened before the run, so that one that cannot be written stops it.
  std::vector<std::unique_ptr<output_file>> files;
  const auto open_output = [&files](const std::string& path) -> output_file* {
    if (path.empty()) return nullptr;
    files.push_back(std::make_unique<output_file>(path));
    return files.back().get();
  };
  output_file* const trace_file = open_output(settings.trace);
  output_file* const placement_file = open_output(settings.placement);
  output_file* const svg_file = open_output(settings.svg);
  for (const auto& output : files) {
    if (!output->error().empty()) return file_failure(err, output->path(), output->error());
  }
  observers outputs;
  std::unique_ptr<trace_writer> trace;
  if (trace_file != nullptr) {
    trace = std::make_unique<trace_writer>(trace_file->stream());
    outputs.add(trace.get());
  }
  run_recorder record;
  if (placement_file != nullptr || svg_file != nullptr) outputs.add(&record);

  const std::uint32_t seed =
      settings.seed ? *settings.seed : static_cast<std::uint32_t>(std::time(nullptr));
  if (!settings.seed) {
    err << LAB_NAME << ": seeded with " << seed << " (repeat the run with --seed " << seed << ")"
        << std::endl;
  }
  std::srand(seed);
  // Without outputs to tell, the thorough search need not evaluate the moves it turns down.
  run_observer* const observer = outputs.empty() ? nullptr : &outputs;
  if (settings.thorough) {
    anneal_thorough(run.start_topology, modules.slots(), out, std::rand, observer);
  } else {
    anneal(run, modules.slots(), out, std::rand, observer);
  }

  if (placement_file != nullptr) {
    write_placement_table(record.ending().layout, placement_file->stream());
    if (!record.ending().layout.unplaced.empty()) {
      err << LAB_NAME << ": " << printable(placement_file->path())
          << ": warning: the ending floorplan has no shape, so no module is placed (no shape "
             "for "
          << printable(record.ending().layout.unplaced) << ")" << std::endl;
    }
  }
  if (svg_file != nullptr) {
    write_svg(record, std::string(LAB_NAME) + " --seed " + std::to_string(seed) + ": " + input_name,
              svg_file->stream());
  }

  int status = report_written(out, LAB_NAME, err) ? 0 : 1;
  for (const auto& output : files) {
    if (!output->close()) status = file_failure(err, output->path(), output->error());
  }
  return status;
}
