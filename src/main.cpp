// floorplan: optimises the slicing floorplan of the modules in input_file.txt by annealing.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

#include "anneal.h"
#include "console.h"
#include "floorplan.h"

int main() {
  module_table modules;
  annealing_run run;
  std::ifstream input(INPUT_FILE_NAME);
  // Seeded once for the whole program, right after the file is opened and whether or not it
  // opened; nothing draws before the run.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  if (!input.is_open()) {
    std::cout << "File(s) not found" << std::endl;
    return 0;
  }
  const auto lines = read_modules(input, modules);
  report_missing_modules(modules.slots(), run.start_topology);
  report_unusable_modules(modules.slots(), lines, run.start_topology);
  anneal(run, modules.slots());
  // A report that was lost is no success.
  return report_written(std::cout, "floorplan") ? 0 : 1;
}
