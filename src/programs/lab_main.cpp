// floorplan-lab: the floorplan annealing run with a seed, any input, a step trace and a
// starting topology of the user's own.
#include <csignal>

#include "lab.h"
#include "standard_descriptors.h"

using namespace floorplan;

int main(int argc, char** argv) {
  // Before anything is opened: no output file may take a descriptor the lab was started
  // without.
  hold_standard_descriptors();
  // A write past the file size limit then fails with "File too large", which the lab reports
  // and survives, instead of ending the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  return lab_main(argc, argv);
}
