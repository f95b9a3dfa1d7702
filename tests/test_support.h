// Helpers shared by the tests: splitting output into lines and fields, reading a report's
// values, and checking topologies.
#ifndef FLOORPLAN_TESTS_TEST_SUPPORT_H_
#define FLOORPLAN_TESTS_TEST_SUPPORT_H_

#include <algorithm>
#include <cstddef>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "topology.h"

namespace floorplan {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What follows `head` on the first line of `report` that starts with it; empty when none does.
inline std::string value_after(const std::string& report, const std::string& head) {
  for (const std::string& line : lines_of(report)) {
    if (line.rfind(head, 0) == 0) return line.substr(head.size());
  }
  return "";
}

// How many times `word` stands in `text`, counted from each start after the one before.
inline std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

// The fields of one CSV row that quotes none (numbers, plain names).
inline std::vector<std::string> fields_of(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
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

// A random valid postfix expression over `names`, each once and in their order, with random
// operators placed wherever the expression stays valid.
inline std::string random_topology(std::mt19937& random, const std::string& names) {
  std::string topology;
  std::size_t used = 0;
  int depth = 0;
  while (used < names.size() || depth > 1) {
    if (used < names.size() && (depth < 2 || random() % 2 == 0)) {
      topology += names[used++];
      ++depth;
    } else {
      topology += random() % 2 == 0 ? 'H' : 'V';
      --depth;
    }
  }
  return topology;
}

// The same over the numbered blocks 0 to count - 1.
inline symbols random_block_topology(std::mt19937& random, std::size_t count) {
  symbols topology;
  std::size_t used = 0;
  int depth = 0;
  while (used < count || depth > 1) {
    if (used < count && (depth < 2 || random() % 2 == 0)) {
      topology.push_back(static_cast<symbol>(used++));
      ++depth;
    } else {
      topology.push_back(random() % 2 == 0 ? STACKED_CUT : SIDE_BY_SIDE_CUT);
      --depth;
    }
  }
  return topology;
}

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_TEST_SUPPORT_H_
