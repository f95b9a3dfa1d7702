#include "floorplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace floorplan {

namespace {

constexpr long double INF = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// Equality that also matches NaN with NaN, so that the degenerate shapes can be tabled.
bool same(long double actual, long double expected) {
  return std::isnan(expected) ? std::isnan(actual) : actual == expected;
}

TEST(NodeTest, SetFillsSlotZeroAndItsTurnedCopy) {
  node record;
  record.set('a', 1.5L, 6);
  EXPECT_EQ(record.name, 'a');
  EXPECT_EQ(record.ratio, 1.5L);
  EXPECT_EQ(record.area, 6);
  EXPECT_EQ(record.x[0], 3);
  EXPECT_EQ(record.y[0], 2);
  EXPECT_EQ(record.x[1], 2);
  EXPECT_EQ(record.y[1], 3);
  for (int k = 2; k < 4; ++k) {
    EXPECT_EQ(record.x[k], 0) << "slot " << k;
    EXPECT_EQ(record.y[k], 0) << "slot " << k;
  }
}

// The order of operations decides the last place: the height is the root of area / ratio, the
// width area / height. Computing the width as ratio * height, or the height from the width,
// gives other values. Neither order gives width * height == area for every module.
TEST(NodeTest, WidthIsAreaDividedByTheRootedHeight) {
  node half;
  half.set('a', 0.5L, 1);
  EXPECT_EQ(half.y[0], 0xb.504f333f9de6484p-3L);  // sqrt(2)
  EXPECT_EQ(half.x[0], 0xb.504f333f9de6485p-4L);  // 1 / sqrt(2), rounded up
  EXPECT_NE(half.x[0], 0.5L * half.y[0]);

  node three;
  three.set('b', 1.5L, 3);
  EXPECT_EQ(three.y[0], 0xb.504f333f9de6484p-3L);
  EXPECT_EQ(three.x[0], 0x8.7c3b666fb66cb64p-2L);
  EXPECT_EQ(three.x[0] * three.y[0], 0xc.000000000000001p-2L);  // one unit above 3
}

TEST(NodeTest, DegenerateNumbersGiveInfinitiesAndNaNs) {
  struct shape_case {
    const char* label;
    long double ratio, area;
    long double x0, y0, x1, y1;
  };
  const shape_case cases[] = {
      {"square", 1, 4, 2, 2, 2, 2},
      {"ratio 0", 0, 5, 0, INF, INF, 0},
      {"area 0", 2, 0, NaN, 0, 0, NaN},
      {"ratio and area 0", 0, 0, NaN, NaN, NaN, NaN},
      {"negative ratio", -1, 4, NaN, NaN, NaN, NaN},
      {"negative area", 1, -4, NaN, NaN, NaN, NaN},
      {"both negative", -1, -4, -2, 2, 2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    node record;
    record.set('m', c.ratio, c.area);
    EXPECT_PRED2(same, record.x[0], c.x0);
    EXPECT_PRED2(same, record.y[0], c.y0);
    EXPECT_PRED2(same, record.x[1], c.x1);
    EXPECT_PRED2(same, record.y[1], c.y1);
    EXPECT_EQ(record.x[2], 0);
    EXPECT_EQ(record.x[3], 0);
  }
}

TEST(NodeTest, SwapTurnsOneSlotIntoTheNext) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    node record;
    for (int k = 0; k < 4; ++k) {
      record.x[k] = 10 + k;
      record.y[k] = 20 + k;
    }
    record.swap(i);
    for (int k = 0; k < 4; ++k) {
      const bool turned = k == i + 1;
      EXPECT_EQ(record.x[k], turned ? 20 + i : 10 + k) << "slot " << k;
      EXPECT_EQ(record.y[k], turned ? 10 + i : 20 + k) << "slot " << k;
    }
  }
}

// The table is a public type: a record beyond its capacity is refused in every build, and the
// null slot that ends the table stays null.
TEST(ModuleTableTest, RefusesARecordBeyondItsCapacity) {
  module_table modules;
  for (int i = 0; i < module_table::CAPACITY; ++i) modules.add().name = 'm';
  try {
    modules.add();
    ADD_FAILURE() << "a record beyond the capacity was stored";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "module_table::add: the table is full (35 modules)");
  }
  const module_table& read_only = modules;
  EXPECT_EQ(read_only.size(), module_table::CAPACITY);
  EXPECT_EQ(read_only.slots()[module_table::CAPACITY], nullptr);
  EXPECT_EQ(find_module(read_only.slots(), 'm'), read_only.slots()[module_table::CAPACITY - 1]);
}

// The chain that the program starts from: each cut joins the floorplan so far with one more
// module.
const std::string CHAIN = "12V3V4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV";

node& add_module(module_table& modules, char name, long double area, long double ratio) {
  node& record = modules.add();
  record.set(name, ratio, area);
  return record;
}

// A module record with explicit slots, for shapes that set() cannot make.
void add_slots(module_table& modules, char name,
               const std::vector<std::pair<long double, long double>>& shapes) {
  node& record = modules.add();
  record.name = name;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    record.x[k] = shapes[k].first;
    record.y[k] = shapes[k].second;
  }
}

// The twenty chain names, each with a module of area `area` and ratio 1.
void add_chain_modules(module_table& modules, long double area = 4) {
  for (char name : std::string("123456789abcdefgijkl")) add_module(modules, name, area, 1);
}

std::unique_ptr<tree> built(const std::string& expression, module_table& modules) {
  auto root = std::make_unique<tree>();
  create_tree(root.get(), expression, modules.slots());
  return root;
}

std::unique_ptr<tree> evaluated(const std::string& expression, module_table& modules) {
  auto root = built(expression, modules);
  cost(root.get(), expression, modules.slots());
  return root;
}

std::pair<long double, long double> shape_of(const tree& vertex) {
  return {vertex.block->x[0], vertex.block->y[0]};
}

void expect_vertex(const tree& vertex, char type, int level, int status) {
  EXPECT_EQ(vertex.type, type);
  EXPECT_EQ(vertex.level, level) << "vertex " << vertex.type;
  EXPECT_EQ(vertex.status, status) << "vertex " << vertex.type;
}

// Calls `action` and checks that it throws std::invalid_argument with exactly `message`.
void expect_invalid(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "nothing thrown; expected: " << message;
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(error.what(), message);
  }
}

TEST(CreateTreeTest, ChainHasALeafOnTheRightOfEveryCut) {
  module_table modules;
  add_chain_modules(modules);
  const auto root = built(CHAIN, modules);
  const std::string right_leaves = "lkjigfedcba98765432";
  const tree* vertex = root.get();
  for (int level = 0; level < 19; ++level) {
    SCOPED_TRACE(level);
    expect_vertex(*vertex, 'V', level, STATUS_FRESH);
    expect_vertex(*vertex->right, right_leaves[level], level + 1, STATUS_FRESH);
    if (level < 18) vertex = vertex->left;
  }
  expect_vertex(*vertex->left, '1', 19, STATUS_FRESH);
}

TEST(CreateTreeTest, SmallExpressions) {
  module_table modules;
  add_chain_modules(modules);
  const auto pair = built("12V", modules);
  expect_vertex(*pair, 'V', 0, STATUS_FRESH);
  expect_vertex(*pair->left, '1', 1, STATUS_FRESH);
  expect_vertex(*pair->right, '2', 1, STATUS_FRESH);

  // The walk for the first V passes the complete right V, marks it full and restarts.
  const auto four = built("12V34VH", modules);
  expect_vertex(*four, 'H', 0, STATUS_FRESH);
  expect_vertex(*four->right, 'V', 1, STATUS_FULL);
  expect_vertex(*four->right->left, '3', 2, STATUS_FRESH);
  expect_vertex(*four->right->right, '4', 2, STATUS_FRESH);
  expect_vertex(*four->left, 'V', 1, STATUS_FRESH);
  expect_vertex(*four->left->left, '1', 2, STATUS_FRESH);
  expect_vertex(*four->left->right, '2', 2, STATUS_FRESH);
}

TEST(CreateTreeTest, LeavesPointAtTheLastModuleOfTheirName) {
  module_table modules;
  add_module(modules, 'a', 1, 1);
  node& later_a = add_module(modules, 'a', 4, 1);
  const auto root = built("axV", modules);
  EXPECT_EQ(root->left->block, &later_a);
  // No module is named x: that leaf gets an empty record of its own, as the cut does.
  const node* unnamed = root->right->block;
  for (const node* own : {unnamed, static_cast<const node*>(root->block)}) {
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, modules.slots()[0]);
    EXPECT_NE(own, modules.slots()[1]);
    EXPECT_EQ(own->name, EMPTY_MARK);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(own->x[k], 0) << "slot " << k;
  }
  EXPECT_NE(unnamed, root->block);
}

TEST(CreateTreeTest, RefusesWhatIsNotAnExpression) {
  struct invalid_case {
    std::string expression;
    std::string message;
  };
  const invalid_case cases[] = {
      {"", "create_tree: expression \"\" is empty"},
      {"V", "create_tree: expression \"V\" has too few operands for the operator at position 0"},
      {"1V", "create_tree: expression \"1V\" has too few operands for the operator at position 1"},
      {"12VV3",
       "create_tree: expression \"12VV3\" has too few operands for the operator at "
       "position 3"},
      {"1", "create_tree: expression \"1\" ends with the module name '1', not with an operator"},
      {"12V3",
       "create_tree: expression \"12V3\" ends with the module name '3', not with an "
       "operator"},
      {"123V", "create_tree: expression \"123V\" has too many operands: 3 for 1 operators"},
      {"12\x7fVH",
       "create_tree: expression \"12\x7fVH\" holds the empty-vertex mark (character "
       "code 127) at position 2"},
  };
  module_table modules;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    tree root;
    expect_invalid([&] { create_tree(&root, c.expression, modules.slots()); }, c.message);
    EXPECT_EQ(root.type, EMPTY_MARK);
    EXPECT_EQ(root.right, nullptr);
  }
  expect_invalid([&] { create_tree(nullptr, "12V", modules.slots()); },
                 "create_tree: the root is null");
  const auto root = built("12V", modules);
  expect_invalid([&] { create_tree(root.get(), "12V", modules.slots()); },
                 "create_tree: the root already holds a tree");
}

// The walks read an expression only up to its first zero character.
TEST(CreateTreeTest, StopsAtAZeroCharacter) {
  module_table modules;
  const auto root = built(std::string("12V\0"
                                      "3H",
                                      6),
                          modules);
  expect_vertex(*root, 'V', 0, STATUS_FRESH);
  expect_vertex(*root->right, '2', 1, STATUS_FRESH);
}

TEST(TreeCostTest, CandidatesComeInSlotOrder) {
  struct cut_case {
    const char* label;
    std::vector<std::pair<long double, long double>> first, second;
    char cut;
    std::pair<long double, long double> shape;
  };
  const cut_case cases[] = {
      // (6, 2), (4, 4), (6, 2), (4, 4): the first is no larger than any that follows.
      {"side by side", {{2, 2}, {2, 2}}, {{4, 2}, {2, 4}}, 'V', {6, 2}},
      // (4, 4), (2, 6), (4, 4), (2, 6)
      {"one above the other", {{2, 2}, {2, 2}}, {{4, 2}, {2, 4}}, 'H', {4, 4}},
      // (10, 2) then (4, 4): the smaller area is not smaller in both dimensions.
      {"not the least area", {{8, 2}, {2, 4}}, {{2, 2}}, 'V', {10, 2}},
      // (4, 4) then (3, 4)
      {"no larger in both", {{2, 4}, {1, 4}}, {{2, 2}}, 'V', {3, 4}},
      // A width of NaN is not empty: it fills the slots and is never replaced.
      {"NaN width", {{NaN, 0}}, {{2, 2}, {2, 2}}, 'V', {NaN, 2}},
      // (2, NaN) then (1, 2): no comparison with the NaN height holds.
      {"NaN height", {{2, NaN}, {1, 1}}, {{1, 1}}, 'H', {2, NaN}},
      // Without a non-empty slot on one side there is no candidate.
      {"empty child", {{0, 5}}, {{2, 2}}, 'V', {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    module_table modules;
    add_slots(modules, 'a', c.first);
    add_slots(modules, 'b', c.second);
    const std::string expression = std::string("ab") + c.cut;
    const auto root = evaluated(expression, modules);
    for (int k = 0; k < 4; ++k) {
      EXPECT_PRED2(same, root->block->x[k], c.shape.first) << "slot " << k;
      EXPECT_PRED2(same, root->block->y[k], c.shape.second) << "slot " << k;
    }
  }
}

TEST(CostTest, EvaluatesRightSubtreeFirstThenTheRootAgain) {
  module_table modules;
  add_chain_modules(modules);
  // Pass by pass: the right V, then the left V, then the root.
  const std::string expression = "12V34VH";
  const std::vector<std::vector<int>> statuses = {
      {STATUS_EVALUATED, STATUS_FRESH, STATUS_FRESH},
      {STATUS_EVALUATED, STATUS_EVALUATED, STATUS_FRESH},
      {STATUS_EVALUATED, STATUS_EVALUATED, STATUS_EVALUATED},
  };
  for (std::size_t passes = 1; passes <= statuses.size(); ++passes) {
    SCOPED_TRACE(passes);
    const auto root = built(expression, modules);
    cost(root.get(), expression.substr(0, passes), modules.slots());
    EXPECT_EQ(root->right->status, statuses[passes - 1][0]);
    EXPECT_EQ(root->left->status, statuses[passes - 1][1]);
    EXPECT_EQ(root->status, statuses[passes - 1][2]);
  }

  // Slots no module record can hold, for which one evaluation of the cut is not the last
  // word: a second one, from the shape the first left, ends elsewhere. The passes after the
  // last cut are done evaluate the root again, and a third pass finds nothing more to change.
  module_table odd;
  add_slots(odd, 'a', {{1, 1}, {-1, -1}});
  add_slots(odd, 'b', {{2, 0}, {-1, 1}, {1, 0}, {-1, 2}});
  const std::vector<std::pair<long double, long double>> after_passes = {{-2, 2}, {-2, 1}, {-2, 1}};
  for (std::size_t passes = 1; passes <= after_passes.size(); ++passes) {
    SCOPED_TRACE(passes);
    const auto root = built("abV", odd);
    cost(root.get(), std::string(passes, 'p'), odd.slots());
    EXPECT_EQ(shape_of(*root), after_passes[passes - 1]);
  }
}

TEST(CostTest, ChainIsCompleteAfterOnePassPerCut) {
  module_table modules;
  for (char name : std::string("123456789abcdefgijkl")) {
    add_module(modules, name, 1 + (name % 7), 0.5L + (name % 3) * 0.5L);
  }
  const auto full = evaluated(CHAIN, modules);
  const auto after_18 = built(CHAIN, modules);
  cost(after_18.get(), CHAIN.substr(0, 18), modules.slots());
  const auto after_19 = built(CHAIN, modules);
  cost(after_19.get(), CHAIN.substr(0, 19), modules.slots());

  // The root is the last of the 19 cuts to be evaluated.
  EXPECT_EQ(after_18->status, STATUS_FRESH);
  EXPECT_EQ(after_18->left->status, STATUS_EVALUATED);
  EXPECT_EQ(shape_of(*after_18), std::make_pair(0.0L, 0.0L));
  EXPECT_EQ(shape_of(*after_19), shape_of(*full));
  EXPECT_GT(full->block->x[0], 0);

  // Evaluating again changes nothing.
  const auto shape = shape_of(*full);
  cost(full.get(), CHAIN, modules.slots());
  EXPECT_EQ(shape_of(*full), shape);
}

TEST(CostTest, AMissingModuleGivesAreaZero) {
  module_table modules;
  add_chain_modules(modules);
  const auto root = evaluated("12V3V4Vx5VH", modules);
  EXPECT_EQ(shape_of(*root), std::make_pair(0.0L, 0.0L));
  EXPECT_EQ(shape_of(*root->left), std::make_pair(8.0L, 2.0L));
  EXPECT_EQ(shape_of(*root->right), std::make_pair(0.0L, 0.0L));
}

TEST(CostTest, RefusesTreesNoExpressionGives) {
  module_table modules;
  add_chain_modules(modules);
  tree fresh;
  expect_invalid([&] { cost(&fresh, "12V", modules.slots()); },
                 std::string("cost: the root is not a cut vertex but '") + EMPTY_MARK + "'");
  expect_invalid([&] { cost(nullptr, "12V", modules.slots()); }, "cost: the root is null");
  tree leaf;
  leaf.set('1', 0, modules.slots());
  expect_invalid([&] { cost(&leaf, "1", modules.slots()); },
                 "cost: the root is not a cut vertex but '1'");
  tree lopsided;
  lopsided.set('H', 0, modules.slots());
  lopsided.left->set('1', 1, modules.slots());
  lopsided.right->set('V', 1, modules.slots());
  lopsided.right->right->set('2', 2, modules.slots());
  expect_invalid([&] { cost(&lopsided, "12VH", modules.slots()); },
                 "cost: the cut vertex 'V' at level 1 has an empty child");
  EXPECT_EQ(lopsided.status, STATUS_FRESH);
}

// A plain model of a slicing tree, parsed from the postfix expression with a stack and
// evaluated recursively, to check the stackless walks against.
struct model_vertex {
  char type;
  int first = -1;  // index of the first operand in the model, -1 for a leaf
  int second = -1;
};

struct model_tree {
  std::vector<model_vertex> vertices;
  int root = -1;
};

model_tree parse(const std::string& expression) {
  model_tree model;
  std::vector<int> operands;
  for (char character : expression) {
    model_vertex vertex{character};
    if (character == 'H' || character == 'V') {
      vertex.second = operands.back();
      operands.pop_back();
      vertex.first = operands.back();
      operands.pop_back();
    }
    model.vertices.push_back(vertex);
    operands.push_back(static_cast<int>(model.vertices.size()) - 1);
  }
  model.root = operands.back();
  return model;
}

using shape_list = std::vector<std::pair<long double, long double>>;

// A leaf offers its module's non-empty slots; a cut holds a single shape, the first
// candidate replaced by each later one that is no larger in both dimensions.
shape_list model_shapes(const model_tree& model, int index, const node* const* records) {
  const model_vertex& vertex = model.vertices[index];
  if (vertex.first < 0) {
    shape_list slots;
    for (const node* const* record = records; *record != nullptr; ++record) {
      if ((*record)->name != vertex.type) continue;
      slots.clear();
      for (int k = 0; k < 4; ++k) {
        if ((*record)->x[k] != 0) slots.emplace_back((*record)->x[k], (*record)->y[k]);
      }
    }
    return slots;
  }
  const shape_list first = model_shapes(model, vertex.first, records);
  const shape_list second = model_shapes(model, vertex.second, records);
  shape_list held;
  for (const auto& a : first) {
    for (const auto& b : second) {
      const auto candidate = vertex.type == 'H'
                                 ? std::make_pair(std::max(a.first, b.first), a.second + b.second)
                                 : std::make_pair(a.first + b.first, std::max(a.second, b.second));
      if (held.empty()) {
        held.push_back(candidate);
      } else if (held[0].first >= candidate.first && held[0].second >= candidate.second) {
        held[0] = candidate;
      }
    }
  }
  return held;
}

// A random valid expression over `operand_count` of the twenty names, in random order.
std::string random_expression(std::mt19937& random, int operand_count) {
  std::string names = "123456789abcdefgijkl";
  std::shuffle(names.begin(), names.end(), random);
  return random_topology(random, names.substr(0, static_cast<std::size_t>(operand_count)));
}

// Checks the built tree against the model and counts its placed and empty vertices.
void expect_like_model(const tree& vertex, const model_tree& model, int index, int depth,
                       int& placed, int& empty) {
  const model_vertex& expected = model.vertices[index];
  ++placed;
  EXPECT_EQ(vertex.type, expected.type);
  EXPECT_EQ(vertex.level, depth);
  EXPECT_NE(vertex.status, STATUS_EVALUATED);
  ASSERT_NE(vertex.block, nullptr);
  ASSERT_NE(vertex.left, nullptr);
  ASSERT_NE(vertex.right, nullptr);
  if (expected.first >= 0) {
    expect_like_model(*vertex.left, model, expected.first, depth + 1, placed, empty);
    expect_like_model(*vertex.right, model, expected.second, depth + 1, placed, empty);
    return;
  }
  for (const tree* child : {vertex.left, vertex.right}) {
    ++empty;
    EXPECT_EQ(child->type, EMPTY_MARK);
    EXPECT_EQ(child->level, -1);
    EXPECT_EQ(child->block, nullptr);
    EXPECT_EQ(child->left, nullptr);
    EXPECT_EQ(child->right, nullptr);
  }
}

TEST(TreePropertyTest, RandomTopologiesMatchAPlainRecursiveModel) {
  std::mt19937 random(20713);
  std::uniform_real_distribution<long double> area(0.5L, 50);
  std::uniform_real_distribution<long double> ratio(0.25L, 4);
  for (int trial = 0; trial < 400; ++trial) {
    const int operand_count = trial < 200 ? 20 : 2 + trial % 19;
    const std::string expression = random_expression(random, operand_count);
    SCOPED_TRACE(expression);
    module_table modules;
    for (char name : std::string("123456789abcdefgijkl")) {
      add_module(modules, name, area(random), ratio(random));
    }
    const model_tree model = parse(expression);
    const auto root = built(expression, modules);

    int placed = 0;
    int empty = 0;
    expect_like_model(*root, model, model.root, 0, placed, empty);
    EXPECT_EQ(placed, static_cast<int>(expression.size()));
    EXPECT_EQ(empty, placed + 1);

    cost(root.get(), expression, modules.slots());
    const shape_list shape = model_shapes(model, model.root, modules.slots());
    ASSERT_EQ(shape.size(), 1u);
    EXPECT_EQ(shape_of(*root), shape[0]);
  }
}

}  // namespace

}  // namespace floorplan
