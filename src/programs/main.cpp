// floorplan: optimises the slicing floorplan of the modules in input_file.txt by annealing.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

#include "anneal.h"
#include "console.h"
#include "floorplan.h"
#include "standard_descriptors.h"

using namespace floorplan;

namespace {

// The file could not be opened or read: "File(s) not found", as for a missing file, and the
// reason on standard error.
int report_unreadable_input(const std::string& why, int error = 0) {
  std::cout << "File(s) not found" << std::endl;
  std::cerr << "floorplan: " << INPUT_FILE_NAME << ": " << why
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << std::endl;
  return report_written(std::cout, "floorplan") ? 0 : 1;
}

}  // namespace

int main() {
  // Started without standard output, the report still fails as lost, whatever is opened.
  hold_standard_descriptors();
  module_table modules;
  annealing_run run;
  errno = 0;
  std::ifstream input(INPUT_FILE_NAME);
  const int open_error = errno;
  // Seeded once for the whole program, right after the file is opened and whether or not it
  // opened; nothing draws before the run.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  if (!input.is_open()) return report_unreadable_input("cannot open it", open_error);
  const module_reading reading = read_modules(input, modules);
  // A file that opens but cannot be read is no file of modules: the run is not made on what
  // came in before the failure.
  if (!reading.read_error.empty()) {
    return report_unreadable_input("cannot read it: " + reading.read_error);
  }
  report_missing_modules(modules.slots(), run.start_topology);
  report_unusable_modules(modules.slots(), reading.lines, run.start_topology);
  anneal(run, modules.slots());
  // A report that was lost is no success.
  return report_written(std::cout, "floorplan") ? 0 : 1;
}
