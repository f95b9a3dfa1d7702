// Text of the input (module names, paths, topologies) made fit for one line of a diagnostic,
// whichever unit writes the line.
#ifndef FLOORPLAN_PRINTABLE_H_
#define FLOORPLAN_PRINTABLE_H_

#include <string>

namespace floorplan {

// `text` fit for one line of a diagnostic: control characters as C escapes (\n, \x01), so
// that a name or an argument can neither break the line nor drive the terminal.
std::string printable(const std::string& text);

// Whether a name prints as itself in a diagnostic: a visible ASCII character.
constexpr bool prints_as_itself(char name) {
  const auto code = static_cast<unsigned char>(name);
  return code > ' ' && code < 0x7f;
}

// `count` and the noun `singular`, made plural but for a count of 1: "1 block", "2 blocks".
std::string counted(unsigned long long count, const std::string& singular);

// A module name in a diagnostic: itself in single quotes where it prints as itself, else
// "with character code" and its code.
std::string quoted_name(char name);

}  // namespace floorplan

#endif  // FLOORPLAN_PRINTABLE_H_
