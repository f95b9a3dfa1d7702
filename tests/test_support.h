// Helpers shared by the tests: splitting output into lines and checking topologies.
#ifndef FLOORPLAN_TESTS_TEST_SUPPORT_H_
#define FLOORPLAN_TESTS_TEST_SUPPORT_H_

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A postfix expression of 39 characters over the twenty names of the starting topology, each
// once, in which every prefix holds more names than operators.
inline bool is_valid_topology(const std::string& topology) {
  if (topology.size() != 39) return false;
  int operands = 0;
  int operators = 0;
  std::string names;
  for (char character : topology) {
    if (character == 'H' || character == 'V') {
      ++operators;
    } else {
      ++operands;
      names += character;
    }
    if (operators >= operands) return false;
  }
  std::sort(names.begin(), names.end());
  return names == "123456789abcdefgijkl";
}

#endif  // FLOORPLAN_TESTS_TEST_SUPPORT_H_
