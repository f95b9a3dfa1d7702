/*
 * Works on postfix expressions, as characters or as symbols, by counting names against operators.
 * The conversions map element for element, so a position means the same in both forms. The balance
 * scan runs forward, while the subtree walk runs backward and relies on a valid expression to
 * stop. The fault check goes from single characters to balance, counts and at last each leaf, and
 * returns the first failure, so its later steps can lean on the earlier ones.
 */
#include "topology.h"

#include "floorplan.h"
#include "printable.h"

namespace floorplan {

bool can_name_a_leaf(char name) {
  return name != '\0' && name != EMPTY_MARK && !is_cut_operator(name);
}

symbols symbols_of(const std::string& topology) {
  symbols coded(topology.size());
  for (std::size_t position = 0; position < topology.size(); ++position) {
    const char character = topology[position];
    // The cast keeps a leaf's symbol within 0 to 255; where char is signed, a name above 127 would
    // otherwise turn negative and count as a cut.
    coded[position] =
        is_cut_operator(character) ? cut_symbol(character) : static_cast<unsigned char>(character);
  }
  return coded;
}

std::string characters_of(const symbols& topology) {
  std::string text(topology.size(), '\0');
  for (std::size_t position = 0; position < topology.size(); ++position) {
    const symbol code = topology[position];
    text[position] = is_cut_operator(code) ? cut_character(code) : static_cast<char>(code);
  }
  return text;
}

std::size_t first_unbalanced_prefix(const std::string& expression, std::size_t length) {
  return scan_balance(expression, length).unbalanced;
}

std::size_t first_unbalanced_prefix(const symbols& expression, std::size_t length) {
  return scan_balance(expression, length).unbalanced;
}

namespace {

template <typename sequence>
std::size_t start_of_subtree(const sequence& topology, std::size_t end) {
  // Operators less names met so far, walking backward until names lead by one. In "ABHCV" with
  // `end` 2 it is 1 at H, 0 at B and -1 at A, so the subtree starts at 0. A leaf stops the walk at
  // its own position.
  int open = 0;
  std::size_t position = end + 1;
  do {
    --position;
    open += is_cut_operator(topology[position]) ? 1 : -1;
  } while (open > -1);
  return position;
}

}  // namespace

std::size_t subtree_start(const std::string& topology, std::size_t end) {
  return start_of_subtree(topology, end);
}

std::size_t subtree_start(const symbols& topology, std::size_t end) {
  return start_of_subtree(topology, end);
}

std::optional<std::string> topology_fault(const std::string& topology, node* const* modules) {
  const std::string expression = "the topology \"" + printable(topology) + "\" ";
  if (topology.empty()) return expression + "is empty";
  // Positions count from 1, as a user reads the expression.
  const auto at = [](std::size_t index) { return " at position " + std::to_string(index + 1); };
  for (std::size_t i = 0; i < topology.size(); ++i) {
    const auto code = static_cast<unsigned char>(topology[i]);
    if (code <= ' ' || code == EMPTY_MARK) {
      return expression + "holds " +
             (code == ' ' ? std::string("a space") : "the character code " + std::to_string(code)) +
             at(i) + ", which is not a name";
    }
  }
  // For "AHB" the surplus is 1 after A and 0 at H, so this is index 1, reported as position 2.
  const std::size_t unbalanced = first_unbalanced_prefix(topology, topology.size());
  if (unbalanced < topology.size()) {
    // Every shorter prefix holds more names than operators, so the characters before it hold
    // one name more than operators, or none at all.
    return expression + "is not a valid postfix expression: an operator" + at(unbalanced) +
           (unbalanced > 0 ? " has only one operand" : " has no operands");
  }
  std::string names;
  for (const char character : topology) {
    if (!is_cut_operator(character)) names += character;
  }
  const std::size_t operators = topology.size() - names.size();
  // Every prefix has passed, so there is at least one name and the subtraction below cannot wrap.
  // Only too few operators can fail here: "ABCH" has 3 names, needs 2 operators and has 1.
  if (names.size() != operators + 1) {
    return expression + "is not a valid postfix expression: " + std::to_string(names.size()) +
           " names need " + std::to_string(names.size() - 1) + " operators, found " +
           std::to_string(operators);
  }
  if (names.size() < MIN_TOPOLOGY_NAMES || names.size() > module_table::CAPACITY) {
    return expression + "has " + std::to_string(names.size()) + " names; it needs " +
           std::to_string(MIN_TOPOLOGY_NAMES) + " to " + std::to_string(module_table::CAPACITY);
  }
  for (std::size_t i = 0; i < topology.size(); ++i) {
    const char name = topology[i];
    if (is_cut_operator(name)) continue;
    // The earliest place of the name: below `i` it proves a repeat, while a first occurrence finds
    // itself and goes on to the module lookup.
    const std::size_t first = topology.find(name);
    if (first < i) {
      return expression + "repeats the name " + quoted_name(name) + " at positions " +
             std::to_string(first + 1) + " and " + std::to_string(i + 1);
    }
    if (find_module(modules, name) == nullptr) {
      return expression + "names " + quoted_name(name) + at(i) +
             ", which no module of the input bears";
    }
  }
  return std::nullopt;
}

}  // namespace floorplan
