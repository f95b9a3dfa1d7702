// floorplan-lab: the floorplan annealing run with a seed, any input, a step trace and a
// starting topology of the user's own.
#include "lab.h"

int main(int argc, char** argv) { return lab_main(argc, argv); }
