// Topologies: postfix expressions over one-character module names and the two cut operators.
// What makes one valid, where its subtrees start, and the checks that every unit which takes a
// topology from outside (the lab's start, the searches, the tree builder) shares.
#ifndef FLOORPLAN_TOPOLOGY_H_
#define FLOORPLAN_TOPOLOGY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace floorplan {

class node;

// The two cut operators of a topology: "H" sets its operands one above the other, "V" side by
// side. Every other character is a module name.
constexpr bool is_cut_operator(char character) { return character == 'H' || character == 'V'; }
// The other cut operator.
constexpr char other_cut(char cut) { return cut == 'H' ? 'V' : 'H'; }

// The thorough search writes a topology as a sequence of symbols, so that any number of blocks
// with any names can stand in it: a leaf is the number of its block (0 or more), a cut one of
// the two negative codes. A module file's name maps to its character's code (0 to 255), so its
// topologies map onto symbols and back one character for one symbol.
using symbol = std::int32_t;
using symbols = std::vector<symbol>;
constexpr symbol STACKED_CUT = -1;       // "H"
constexpr symbol SIDE_BY_SIDE_CUT = -2;  // "V"
constexpr bool is_cut_operator(symbol code) { return code < 0; }
constexpr symbol other_cut(symbol cut) {
  return cut == STACKED_CUT ? SIDE_BY_SIDE_CUT : STACKED_CUT;
}
// The character of a cut symbol, and the symbol of a cut character.
constexpr char cut_character(symbol cut) { return cut == STACKED_CUT ? 'H' : 'V'; }
constexpr symbol cut_symbol(char cut) { return cut == 'H' ? STACKED_CUT : SIDE_BY_SIDE_CUT; }

// A module file's topology as symbols, and back.
symbols symbols_of(const std::string& topology);
std::string characters_of(const symbols& topology);

// Whether `name` can stand in a topology: not an operator, not the zero character at which the
// walks stop, and not the mark of an empty vertex.
bool can_name_a_leaf(char name);

// The moves need three module names at least: with two, the only operator stands last, where
// the exchange of an operator with a name never draws it.
constexpr std::size_t MIN_TOPOLOGY_NAMES = 3;
constexpr std::size_t MIN_TOPOLOGY_LENGTH = 2 * MIN_TOPOLOGY_NAMES - 1;

// How far a postfix expression stays balanced: the first position (below the length scanned) at
// which the characters so far hold no more names than operators, or that length; and how many
// more names than operators the characters before that position hold.
struct topology_balance {
  std::size_t unbalanced;
  int surplus;
};
// Inline: the tree builder scans every expression it is given, the moves every exchange.
template <typename sequence>
inline topology_balance scan_balance(const sequence& expression, std::size_t length) {
  int surplus = 0;
  for (std::size_t position = 0; position < length; ++position) {
    surplus += is_cut_operator(expression[position]) ? -1 : 1;
    if (surplus <= 0) return {position, surplus};
  }
  return {length, surplus};
}

// The first position of `expression` (below `length`) at which the characters so far hold no
// more module names than operators; `length` when every prefix holds more. A postfix
// expression is valid when this is `length` and it has one name more than operators.
std::size_t first_unbalanced_prefix(const std::string& expression, std::size_t length);
std::size_t first_unbalanced_prefix(const symbols& expression, std::size_t length);

// Where the subtree that ends at `end` starts: the shortest stretch ending there that holds one
// name more than operators.
// REQUIRES: `end` ends a subtree of a valid postfix `topology`.
std::size_t subtree_start(const std::string& topology, std::size_t end);
std::size_t subtree_start(const symbols& topology, std::size_t end);

// Why `topology` cannot start a run over `modules`, in one phrase fit for a diagnostic (see
// printable); nothing when it can. It must be a postfix expression over 3 to 35 distinct
// names, each borne by a module.
std::optional<std::string> topology_fault(const std::string& topology, node* const* modules);

}  // namespace floorplan

#endif  // FLOORPLAN_TOPOLOGY_H_
