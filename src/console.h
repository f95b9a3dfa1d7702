// The program's console side: reading the module file into the module table. Every problem
// in the file is reported as one line on the error stream naming the file, the line and the
// module; standard output carries only the program's own report.
#ifndef FLOORPLAN_CONSOLE_H_
#define FLOORPLAN_CONSOLE_H_

#include <iostream>

#include "floorplan.h"

// The module file, looked up in the working directory.
constexpr const char* INPUT_FILE_NAME = "input_file.txt";

// Reads modules from `in` into `modules`, each a one-character name, its area and its aspect
// ratio, separated by any whitespace (a name may be glued to its area). Reading stops at the
// end of the input, at a module whose numbers are missing or malformed (it is left out) and
// when the table is full. Each problem gets a warning line on `err`: a stop other than at the
// end of the input, a repeated name, an area or ratio that is not a positive finite number.
void read_modules(std::istream& in, module_table& modules, std::ostream& err = std::cerr);

#endif  // FLOORPLAN_CONSOLE_H_
