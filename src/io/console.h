// The program's console side: reading the module file into the module table, and readable
// dumps of the table and of a slicing tree. Every problem in the file is reported as one line
// on the error stream naming the file, the line and the module.
#ifndef FLOORPLAN_CONSOLE_H_
#define FLOORPLAN_CONSOLE_H_

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "floorplan.h"
#include "printable.h"

namespace floorplan {

// The module file, looked up in the working directory.
constexpr const char* INPUT_FILE_NAME = "input_file.txt";

// Reads modules from `in` into `modules`, each a one-character name, its area and its aspect
// ratio, separated by any whitespace (a name may be glued to its area); a UTF-8 byte order
// mark at the start is skipped. Reading stops at the end of the input, at a module whose
// numbers are missing or cannot be read (it is left out) and when the table is full. Each
// problem gets a warning line on `err` that begins with `file_name` and the line: a stop
// other than at the end of the input, a number out of range, a number glued to what follows
// it, a module whose items run on past the line of its name, a repeated name, an area or
// ratio that is not a positive finite number, a shape that is not. A stream that fails to read
// (a directory, an I/O error) ends the reading with `read_error` set: what came in before is
// not the file, and the caller must not run on it.
struct module_reading {
  std::vector<std::uint64_t> lines;  // the line of each stored module's name, in table order
  std::string read_error;            // why the input could not be read; empty when it could
};
module_reading read_modules(std::istream& in, module_table& modules, std::ostream& err = std::cerr,
                            const std::string& file_name = INPUT_FILE_NAME);

// Warns on `err`, in one line, about the modules of `modules` (their names' lines in `lines`)
// that no leaf of `topology` can use: names it does not hold, and "H" and "V".
void report_unusable_modules(node* const* modules, const std::vector<std::uint64_t>& lines,
                             const std::string& topology, std::ostream& err = std::cerr,
                             const std::string& file_name = INPUT_FILE_NAME);

// Warns on `err`, in one line, when names of `topology` belong to no module of `modules`:
// every floorplan over the topology then has area 0.
void report_missing_modules(node* const* modules, const std::string& topology,
                            std::ostream& err = std::cerr,
                            const std::string& file_name = INPUT_FILE_NAME);

// Writes six lines for each record of `modules` up to its null slot: "(Node n)", its ratio,
// its area, the width and height of slot 0, and an empty line.
void print_node_list(node* const* modules, std::ostream& out = std::cout);

// Writes one line for each placed vertex under `vertex`, in pre-order, first operand before
// second: its type, its level and slot 0 of its record. Empty vertices write nothing.
// REQUIRES: `vertex` is not null.
void print_tree(const tree* vertex, std::ostream& out = std::cout);

}  // namespace floorplan

#endif  // FLOORPLAN_CONSOLE_H_
