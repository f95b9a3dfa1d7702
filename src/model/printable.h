// Text of the input (module names, paths, topologies) made fit for one line of a diagnostic,
// whichever unit writes the line.
#ifndef FLOORPLAN_PRINTABLE_H_
#define FLOORPLAN_PRINTABLE_H_

#include <string>

// `text` fit for one line of a diagnostic: control characters as C escapes (\n, \x01), so
// that a name or an argument can neither break the line nor drive the terminal.
std::string printable(const std::string& text);

#endif  // FLOORPLAN_PRINTABLE_H_
