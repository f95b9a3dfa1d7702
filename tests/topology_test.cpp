#include "topology.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "floorplan.h"

namespace floorplan {

namespace {

// Modules A, B and C, the names the cases below may use.
class TopologyFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char name : std::string("ABC")) modules_.add().set(name, 1, 1);
  }
  [[nodiscard]] std::optional<std::string> fault(const std::string& topology) const {
    return topology_fault(topology, modules_.slots());
  }

 private:
  module_table modules_;
};

// Each check in the order the reader meets it, with the first fault the message names.
TEST_F(TopologyFaultTest, NamesTheFirstFault) {
  struct fault_case {
    std::string topology;
    std::string message;     // after the quoted topology; empty when it can start a run
    std::string shown = {};  // the topology as the message quotes it, when not as it is
  };
  const std::string many_names = [] {
    std::string names;
    for (char name = 'a'; name < 'a' + 26; ++name) names += name;
    for (char name = '0'; name <= '9'; ++name) names += name;
    std::string topology = names.substr(0, 2);
    for (std::size_t i = 2; i < names.size(); ++i) topology += names.substr(i, 1) + "V";
    return topology + "V";
  }();
  const fault_case cases[] = {
      {"ABHCV", ""},
      {"ABCVH", ""},
      {"", "is empty"},
      {"AB CVH", "holds a space at position 3, which is not a name"},
      {"ABHC\tV", "holds the character code 9 at position 5, which is not a name", "ABHC\\tV"},
      {"AB\x7fHCV", "holds the character code 127 at position 3, which is not a name",
       "AB\\x7fHCV"},
      {"H", "is not a valid postfix expression: an operator at position 1 has no operands"},
      {"VABH", "is not a valid postfix expression: an operator at position 1 has no operands"},
      // One name then an operator: the operator's first operand stands, its second does not.
      {"AHBV", "is not a valid postfix expression: an operator at position 2 has only one operand"},
      {"ABHVC",
       "is not a valid postfix expression: an operator at position 4 has only one operand"},
      {"ABHC", "is not a valid postfix expression: 3 names need 2 operators, found 1"},
      {"ABC", "is not a valid postfix expression: 3 names need 2 operators, found 0"},
      {"ABH", "has 2 names; it needs 3 to 35"},
      {"A", "has 1 names; it needs 3 to 35"},
      {many_names, "has 36 names; it needs 3 to 35"},
      {"ABHAV", "repeats the name 'A' at positions 1 and 4"},
      {"ABHBAVV", "repeats the name 'B' at positions 2 and 4"},
      {"ABHDV", "names 'D' at position 4, which no module of the input bears"},
      {"AB\x80VV",
       "names with character code 128 at position 3, which no module of the input bears"},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.topology);
    const std::optional<std::string> found = fault(c.topology);
    if (c.message.empty()) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      const std::string shown = c.shown.empty() ? c.topology : c.shown;
      EXPECT_EQ(found, "the topology \"" + shown + "\" " + c.message);
    }
  }
}

// Where each subtree of a postfix expression starts, against a walk over a stack of the
// subtrees' starts; the same over the expression as symbols.
TEST(SubtreeStartTest, FindsTheStartOfEverySubtree) {
  const std::string topologies[] = {"ABH", "ABHCV", "ABCVH", "AB\x80VV", "12V34VH5V"};
  for (const std::string& topology : topologies) {
    SCOPED_TRACE(topology);
    std::vector<std::size_t> starts;
    const symbols coded = symbols_of(topology);
    for (std::size_t end = 0; end < topology.size(); ++end) {
      if (is_cut_operator(topology[end])) {
        starts.pop_back();
      } else {
        starts.push_back(end);
      }
      EXPECT_EQ(subtree_start(topology, end), starts.back()) << "end " << end;
      EXPECT_EQ(subtree_start(coded, end), starts.back()) << "end " << end;
    }
    EXPECT_EQ(characters_of(coded), topology);
  }
}

TEST(BalanceTest, FindsTheFirstPrefixWithoutMoreNamesThanOperators) {
  struct balance_case {
    std::string expression;
    std::size_t length;
    std::size_t unbalanced;
  };
  const balance_case cases[] = {
      {"ABHCV", 5, 5}, {"H", 1, 0},      {"AH", 2, 1},
      {"ABHV", 4, 3},  {"ABHV", 3, 3},  // the prefix scanned ends before the fault
      {"AB", 2, 2},    {"ABCHHH", 6, 5}, {"", 0, 0},
  };
  for (const balance_case& c : cases) {
    SCOPED_TRACE(c.expression + " " + std::to_string(c.length));
    EXPECT_EQ(first_unbalanced_prefix(c.expression, c.length), c.unbalanced);
    EXPECT_EQ(first_unbalanced_prefix(symbols_of(c.expression), c.length), c.unbalanced);
  }
}

TEST(SymbolsTest, NamesMapToTheirCharacterCodesAndCutsToTheNegativeCodes) {
  EXPECT_EQ(symbols_of("AHV\xff"), (symbols{'A', STACKED_CUT, SIDE_BY_SIDE_CUT, 255}));
  EXPECT_FALSE(can_name_a_leaf('H'));
  EXPECT_FALSE(can_name_a_leaf('V'));
  EXPECT_FALSE(can_name_a_leaf('\0'));
  EXPECT_FALSE(can_name_a_leaf(EMPTY_MARK));
  EXPECT_TRUE(can_name_a_leaf('h'));
  EXPECT_TRUE(can_name_a_leaf(' '));
}

}  // namespace

}  // namespace floorplan
