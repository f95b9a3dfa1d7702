// The tree builder and the evaluation against their straightforward forms, kept here as the
// model: one scan of the module table per leaf, every pair of child slots offered to every
// slot, and every pass of the evaluation walk. The program's faster forms must give the same
// trees, vertex for vertex and bit for bit, over any modules, degenerate ones included.
#include <gtest/gtest.h>

#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "floorplan.h"

namespace floorplan {

namespace {

// The straightforward construction: each character placed by a walk from the root, right
// child before left, leaves found by tree::set's scan of the table.
void reference_create_tree(tree* root, const std::string& expression, node* const* modules) {
  for (std::size_t position = expression.size(); position-- > 0;) {
    tree* vertex = root;
    int depth = 0;
    const auto may_enter = [](const tree& child) {
      return (child.type == 'H' || child.type == 'V' || child.type == EMPTY_MARK) &&
             child.status != STATUS_FULL;
    };
    for (;;) {
      if (vertex->type == EMPTY_MARK) {
        vertex->set(expression[position], depth, modules);
        break;
      }
      if (may_enter(*vertex->right)) {
        vertex = vertex->right;
        ++depth;
      } else if (may_enter(*vertex->left)) {
        vertex = vertex->left;
        ++depth;
      } else {
        vertex->status = STATUS_FULL;
        vertex = root;
        depth = 0;
      }
    }
  }
}

// The straightforward combination of one cut: every pair of non-empty child slots, offered to
// each of the four slots in turn.
// REQUIRES: `vertex` is a cut vertex, with both children.
void reference_combine(tree& vertex) {
  assert(vertex.left != nullptr && vertex.right != nullptr);
  const node& first = *vertex.left->block;
  const node& second = *vertex.right->block;
  node& own = *vertex.block;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (first.x[i] == 0 || second.x[j] == 0) continue;
      long double width = 0;
      long double height = 0;
      if (vertex.type == 'H') {
        width = std::max(first.x[i], second.x[j]);
        height = first.y[i] + second.y[j];
      } else {
        width = first.x[i] + second.x[j];
        height = std::max(first.y[i], second.y[j]);
      }
      for (int k = 0; k < 4; ++k) {
        if (own.x[k] == 0 || (own.x[k] >= width && own.y[k] >= height)) {
          own.x[k] = width;
          own.y[k] = height;
        }
      }
    }
  }
}

// The straightforward evaluation: one pass per character, each evaluating the first cut in
// post-order (right subtree first) whose cut children are done, the root again once all are.
void reference_cost(tree* root, std::size_t passes) {
  const auto awaits = [](const tree& child) {
    return (child.type == 'H' || child.type == 'V') && child.status != STATUS_EVALUATED;
  };
  for (std::size_t pass = 0; pass < passes; ++pass) {
    tree* vertex = root;
    for (;;) {
      if (awaits(*vertex->right)) {
        vertex = vertex->right;
      } else if (awaits(*vertex->left)) {
        vertex = vertex->left;
      } else {
        vertex->status = STATUS_EVALUATED;
        reference_combine(*vertex);
        break;
      }
    }
  }
}

// Equal to the bit, so that a zero's sign and a NaN's payload count.
bool same_value(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Both trees vertex for vertex: kind, level, mark, the record a leaf shares, and the four slots.
void expect_same_tree(const tree& actual, const tree& expected, node* const* modules) {
  ASSERT_EQ(actual.type, expected.type);
  EXPECT_EQ(actual.level, expected.level);
  EXPECT_EQ(actual.status, expected.status);
  ASSERT_EQ(actual.right == nullptr, expected.right == nullptr);
  if (expected.right == nullptr) return;
  const bool shared = expected.block != nullptr &&
                      find_module(modules, expected.type) == expected.block &&
                      !is_cut_operator(expected.type);
  if (shared) {
    EXPECT_EQ(actual.block, expected.block);
  } else {
    EXPECT_NE(actual.block, expected.block);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(same_value(actual.block->x[k], expected.block->x[k]))
        << "vertex " << actual.type << " at level " << actual.level << ", slot " << k << ": "
        << actual.block->x[k] << " against " << expected.block->x[k];
    EXPECT_TRUE(same_value(actual.block->y[k], expected.block->y[k]))
        << "vertex " << actual.type << " at level " << actual.level << ", slot " << k << ": "
        << actual.block->y[k] << " against " << expected.block->y[k];
  }
  expect_same_tree(*actual.left, *expected.left, modules);
  expect_same_tree(*actual.right, *expected.right, modules);
}

constexpr long double INF = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// A number as a module file could give it, ordinary, tiny or huge; or, in `tied` trials, one
// of a few small whole numbers and specials, whose sums and comparisons tie, vanish (1 + -1 is
// a width of 0) or fail, which is where a shortcut in the rule would show.
long double random_number(std::mt19937& random, bool tied) {
  static const long double special[] = {
      0,   -0.0L, -1,  -2,   1,        2,       3,
      NaN, -NaN,  INF, -INF, 1e-4940L, 1e4900L, std::numeric_limits<long double>::denorm_min()};
  static const long double small[] = {-2, -1, -0.0L, 0, 1, 1, 2, 2, 3, NaN};
  if (tied) return small[random() % (sizeof small / sizeof small[0])];
  if (random() % 2 == 0) {
    return std::uniform_real_distribution<long double>(0.25L, 40)(random);
  }
  return special[random() % (sizeof special / sizeof special[0])];
}

// Modules over some of the names, some repeated, some with slots that set() never makes.
void add_random_modules(std::mt19937& random, module_table& modules, const std::string& names,
                        bool tied) {
  const int count = 1 + static_cast<int>(random() % module_table::CAPACITY);
  for (int i = 0; i < count; ++i) {
    node& record = modules.add();
    const char name = names[random() % names.size()];
    if (random() % 3 == 0 || tied) {
      record.name = name;
      for (int k = 0; k < 4; ++k) {
        if (random() % 4 == 0) continue;
        record.x[k] = random_number(random, tied);
        record.y[k] = random_number(random, tied);
      }
    } else {
      record.set(name, random_number(random, tied), random_number(random, tied));
    }
  }
}

std::string random_expression(std::mt19937& random, const std::string& names, int operands) {
  std::string expression;
  int used = 0;
  int depth = 0;
  while (used < operands || depth > 1) {
    if (used < operands && (depth < 2 || random() % 2 == 0)) {
      expression += names[random() % names.size()];
      ++used;
      ++depth;
    } else {
      expression += random() % 2 == 0 ? 'H' : 'V';
      --depth;
    }
  }
  return expression;
}

// Builds and evaluates the tree of `expression` both ways, then evaluates both again over a
// random number of passes, comparing the trees after each step.
void expect_same_as_reference(std::mt19937& random, const std::string& expression,
                              module_table& modules) {
  tree actual;
  create_tree(&actual, expression, modules.slots());
  tree expected;
  reference_create_tree(&expected, expression, modules.slots());
  expect_same_tree(actual, expected, modules.slots());

  cost(&actual, expression, modules.slots());
  reference_cost(&expected, expression.size());
  expect_same_tree(actual, expected, modules.slots());

  // A second evaluation re-evaluates the root in every pass.
  const std::size_t passes = 1 + random() % expression.size();
  cost(&actual, std::string(passes, 'p'), modules.slots());
  reference_cost(&expected, passes);
  expect_same_tree(actual, expected, modules.slots());
}

TEST(ReferenceTest, TreesMatchTheStraightforwardConstructionAndEvaluation) {
  std::mt19937 random(1987);
  const std::string names = "123456789abcdefgijklxyz";  // x, y and z mostly bear no module
  for (int trial = 0; trial < 6000; ++trial) {
    const bool tied = trial % 2 == 1;
    module_table modules;
    add_random_modules(random, modules, names.substr(0, tied ? 4 : 20 + trial % 4), tied);
    const int operands = 2 + static_cast<int>(random() % (tied ? 5 : 34));
    const std::string expression =
        random_expression(random, names.substr(0, tied ? 5 : names.size()), operands);
    SCOPED_TRACE(expression);
    expect_same_as_reference(random, expression, modules);
    if (HasFailure()) return;
  }
}

// Trees far larger than the program's, as deep as their expressions are long or spread wide.
TEST(ReferenceTest, LongExpressionsMatchTheStraightforwardConstructionAndEvaluation) {
  std::mt19937 random(5);
  const std::string names = "123456789abcdefgijkl";
  std::string chain = "12V";
  for (int k = 0; k < 400; ++k) chain += std::string(1, names[k % names.size()]) + "H";
  for (int trial = 0; trial < 12; ++trial) {
    module_table modules;
    add_random_modules(random, modules, names, trial % 2 == 1);
    const std::string expression =
        trial < 2 ? chain : random_expression(random, names, 100 + 50 * trial);
    SCOPED_TRACE(expression);
    expect_same_as_reference(random, expression, modules);
    if (HasFailure()) return;
  }
}

// A cut whose own slots differ (no evaluation leaves them so) applies the rule slot by slot.
TEST(ReferenceTest, CutWithUnequalSlotsMatchesTheStraightforwardRule) {
  std::mt19937 random(4);
  for (int trial = 0; trial < 2000; ++trial) {
    module_table modules;
    add_random_modules(random, modules, "ab", trial % 2 == 1);
    for (const char cut : {'H', 'V'}) {
      const std::string expression = std::string("ab") + cut;
      tree actual;
      create_tree(&actual, expression, modules.slots());
      tree expected;
      reference_create_tree(&expected, expression, modules.slots());
      for (int k = 0; k < 4; ++k) {
        const long double x = random() % 3 == 0 ? 0 : random_number(random, trial % 2 == 1);
        const long double y = random_number(random, trial % 2 == 1);
        actual.block->x[k] = expected.block->x[k] = x;
        actual.block->y[k] = expected.block->y[k] = y;
      }
      actual.cost();
      reference_combine(expected);
      expect_same_tree(actual, expected, modules.slots());
      if (HasFailure()) return;
    }
  }
}

// A root record that holds shapes before the evaluation, as other hands may leave it, can make
// each pass over the root change it again: every pass must still be made as the rule makes it.
TEST(ReferenceTest, RootRecordWrittenBeforehandMatchesInEveryPass) {
  std::mt19937 random(31);
  for (int trial = 0; trial < 3000; ++trial) {
    const bool tied = trial % 2 == 0;
    module_table modules;
    add_random_modules(random, modules, "abcd", tied);
    const std::string expression =
        random_expression(random, "abcd", 2 + static_cast<int>(random() % 3));
    SCOPED_TRACE(expression);
    tree actual;
    create_tree(&actual, expression, modules.slots());
    tree expected;
    reference_create_tree(&expected, expression, modules.slots());
    // Four equal slots half the time, as an evaluation leaves them.
    const bool equal = random() % 2 == 0;
    for (int k = 0; k < 4; ++k) {
      const long double x = k > 0 && equal ? actual.block->x[0] : random_number(random, tied);
      const long double y = k > 0 && equal ? actual.block->y[0] : random_number(random, tied);
      actual.block->x[k] = expected.block->x[k] = x;
      actual.block->y[k] = expected.block->y[k] = y;
    }
    cost(&actual, expression, modules.slots());
    reference_cost(&expected, expression.size());
    expect_same_tree(actual, expected, modules.slots());
    if (HasFailure()) return;
  }
}

// Cuts over the two kinds of record that trees hold, a module's (slots 2 and 3 empty) and an
// evaluated cut's (four equal slots), in each pairing, over values whose sums and comparisons
// tie, vanish or fail, with the root's record written beforehand: the shortcuts of the rule for
// each pairing must make every pass as the rule makes it.
TEST(ReferenceTest, EachPairingOfModuleAndCutRecordsMatchesInEveryPass) {
  std::mt19937 random(8);
  const char* const pairings[] = {"abV", "abVcH", "cabVH", "abVcdVH"};
  for (int trial = 0; trial < 8000; ++trial) {
    const bool tied = trial % 4 != 0;
    module_table modules;
    for (const char name : std::string("abcd")) {
      node& record = modules.add();
      record.name = name;
      for (int k = 0; k < 4; ++k) {
        record.x[k] = k < 2 ? random_number(random, tied) : (random() % 2 == 0 ? 0 : -0.0L);
        record.y[k] = random_number(random, tied);
      }
      // A module of one orientation only, or a square one.
      if (random() % 4 == 0) {
        record.x[1] = record.x[0];
        record.y[1] = record.y[0];
      }
    }
    std::string expression = pairings[trial % 4];
    if (random() % 2 == 0) {
      for (char& character : expression) {
        if (is_cut_operator(character)) character = random() % 2 == 0 ? 'H' : 'V';
      }
    }
    SCOPED_TRACE(expression);
    tree actual;
    create_tree(&actual, expression, modules.slots());
    tree expected;
    reference_create_tree(&expected, expression, modules.slots());
    if (random() % 2 == 0) {
      const long double x = random_number(random, tied);
      const long double y = random_number(random, tied);
      actual.block->x.fill(x);
      actual.block->y.fill(y);
      expected.block->x.fill(x);
      expected.block->y.fill(y);
    }
    if (trial % 8 < 4) {
      cost(&actual, expression, modules.slots());
      reference_cost(&expected, expression.size());
    } else {
      // The cuts one by one, the root twice, without the walk's passes over the root.
      for (const auto& [mine, theirs] :
           {std::pair{actual.right, expected.right}, std::pair{actual.left, expected.left}}) {
        if (!is_cut_operator(mine->type)) continue;
        mine->cost();
        reference_combine(*theirs);
      }
      for (int pass = 0; pass < 2; ++pass) {
        actual.cost();
        reference_combine(expected);
        expect_same_tree(actual, expected, modules.slots());
      }
    }
    expect_same_tree(actual, expected, modules.slots());
    if (HasFailure()) return;
  }
}

// Over four equal slots and a module, the pairs offer the module's two orientations four times
// over, and here the rounds differ: the first takes (0, 2), whose zero width leaves the slot
// empty, so the second takes (3, 1), which the later ones keep.
TEST(ReferenceTest, CutOverEqualSlotsAndAModuleTakesEveryRoundOfPairs) {
  module_table modules;
  node& module = modules.add();
  module.name = 'c';
  module.x = {2, -1, 0, 0};
  module.y = {1, 2, 0, 0};
  tree actual;
  tree expected;
  for (tree* root : {&actual, &expected}) {
    root->set('V', 0, modules.slots());
    root->left->set('H', 1, modules.slots());
    root->left->block->x.fill(1);
    root->left->block->y.fill(1);
    root->right->set('c', 1, modules.slots());
    root->block->x.fill(2);
    root->block->y.fill(3);
  }
  actual.cost();
  reference_combine(expected);
  expect_same_tree(actual, expected, modules.slots());
  EXPECT_EQ(actual.block->x[0], 3);
  EXPECT_EQ(actual.block->y[0], 1);
}

}  // namespace

}  // namespace floorplan
