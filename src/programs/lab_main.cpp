// floorplan-lab: the floorplan annealing run with a seed, any input, a step trace and a
// starting topology of the user's own.
#include <csignal>

#include "lab.h"

int main(int argc, char** argv) {
  // A write past the file size limit then fails with "File too large", which the lab reports
  // and survives, instead of ending the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  return lab_main(argc, argv);
}
