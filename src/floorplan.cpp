#include "floorplan.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>

void node::set(char module_name, long double module_ratio, long double module_area) {
  name = module_name;
  ratio = module_ratio;
  area = module_area;
  const long double quotient = area / ratio;
  y[0] = std::sqrt(quotient);
  // The width comes from dividing the area, not from ratio * height: the two can differ in the
  // last place. Neither makes width * height give the area back exactly every time.
  x[0] = area / y[0];
  swap(0);
}

void node::swap(int i) {
  assert(i >= 0 && i <= 2);
  x[i + 1] = y[i];
  y[i + 1] = x[i];
}

node& module_table::add() {
  if (size() >= CAPACITY) {
    throw std::length_error("module_table::add: the table is full (" + std::to_string(CAPACITY) +
                            " modules)");
  }
  records_.push_back(std::make_unique<node>());
  node* record = records_.back().get();
  slots_[records_.size() - 1] = record;
  return *record;
}

node* find_module(node* const* modules, char name) {
  // The scan goes on past a match, so the last module of a repeated name wins.
  node* found = nullptr;
  for (node* const* slot = modules; *slot != nullptr; ++slot) {
    if ((*slot)->name == name) found = *slot;
  }
  return found;
}

std::size_t first_unbalanced_prefix(const std::string& expression, std::size_t length) {
  int operands = 0;
  int operators = 0;
  for (std::size_t position = 0; position < length; ++position) {
    if (is_cut_operator(expression[position])) {
      ++operators;
    } else {
      ++operands;
    }
    if (operators >= operands) return position;
  }
  return length;
}

namespace {

// The expression as far as the walks read it: up to its first zero character.
std::size_t walked_length(const std::string& expression) { return std::strlen(expression.c_str()); }

// A character that the construction may place under this vertex: an empty place, or a cut
// that has not yet been found full. Leaves are never entered.
bool may_enter(const tree& child) {
  return (is_cut_operator(child.type) || child.type == EMPTY_MARK) && child.status != STATUS_FULL;
}

// A cut that the evaluation has still to combine.
bool awaits_evaluation(const tree& child) {
  return is_cut_operator(child.type) && child.status != STATUS_EVALUATED;
}

[[noreturn]] void refuse(const std::string& expression, const std::string& fault) {
  throw std::invalid_argument("create_tree: expression \"" + expression + "\" " + fault);
}

// Refuses anything that is not a postfix expression with its outermost operator last: for
// those the construction would find no place for a character and restart without end, or
// leave cuts with empty children.
void check_expression(const std::string& expression, std::size_t length) {
  if (length == 0) refuse(expression, "is empty");
  const std::size_t marked = expression.find(EMPTY_MARK);
  if (marked < length) {
    refuse(expression, "holds the empty-vertex mark (character code 127) at position " +
                           std::to_string(marked));
  }
  const std::size_t unbalanced = first_unbalanced_prefix(expression, length);
  if (unbalanced < length) {
    refuse(expression,
           "has too few operands for the operator at position " + std::to_string(unbalanced));
  }
  if (!is_cut_operator(expression[length - 1])) {
    refuse(expression, std::string("ends with the module name '") + expression[length - 1] +
                           "', not with an operator");
  }
  const auto operators = static_cast<std::size_t>(
      std::count_if(expression.begin(), expression.begin() + static_cast<std::ptrdiff_t>(length),
                    is_cut_operator));
  const std::size_t operands = length - operators;
  if (operands != operators + 1) {
    refuse(expression, "has too many operands: " + std::to_string(operands) + " for " +
                           std::to_string(operators) + " operators");
  }
}

// Refuses a tree that no valid expression with an operator builds, since evaluating it would
// follow a missing record.
void check_evaluable(const tree* root) {
  if (root == nullptr) throw std::invalid_argument("cost: the root is null");
  if (!is_cut_operator(root->type)) {
    throw std::invalid_argument("cost: the root is not a cut vertex but '" +
                                std::string(1, root->type) + "'");
  }
  std::vector<const tree*> pending = {root};
  while (!pending.empty()) {
    const tree* vertex = pending.back();
    pending.pop_back();
    if (!is_cut_operator(vertex->type)) continue;
    for (const tree* child : {vertex->left.get(), vertex->right.get()}) {
      if (child == nullptr || child->type == EMPTY_MARK) {
        throw std::invalid_argument("cost: the cut vertex '" + std::string(1, vertex->type) +
                                    "' at level " + std::to_string(vertex->level) +
                                    " has an empty child");
      }
      pending.push_back(child);
    }
  }
}

}  // namespace

void tree::set(int character, int depth, node* const* modules) {
  assert(type == EMPTY_MARK && right == nullptr);
  type = static_cast<char>(character);
  level = depth;
  left = std::make_unique<tree>();
  right = std::make_unique<tree>();
  if (!is_cut_operator(type)) {
    block = find_module(modules, type);
    if (block != nullptr) return;
  }
  own_block_ = std::make_unique<node>();
  block = own_block_.get();
}

// Not const although it could be: it writes this vertex's shape through `block`.
void tree::cost() {  // NOLINT(readability-make-member-function-const)
  assert(is_cut_operator(type) && left->block != nullptr && right->block != nullptr);
  const node& first = *left->block;
  const node& second = *right->block;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (first.x[i] == 0 || second.x[j] == 0) continue;
      // std::max compares, so a NaN as its first argument flows on into the shape.
      long double width = 0;
      long double height = 0;
      if (type == 'H') {
        width = std::max(first.x[i], second.x[j]);
        height = first.y[i] + second.y[j];
      } else {
        width = first.x[i] + second.x[j];
        height = std::max(first.y[i], second.y[j]);
      }
      // Every slot is offered the candidate, with no early exit: the slots stay equal, and
      // the shape held is replaced only by one no larger in either dimension, which is not
      // always the one of least area.
      for (int k = 0; k < 4; ++k) {
        if (block->x[k] == 0 || (block->x[k] >= width && block->y[k] >= height)) {
          block->x[k] = width;
          block->y[k] = height;
        }
      }
    }
  }
}

void create_tree(tree* root, std::string expression, node* const* modules) {
  if (root == nullptr) throw std::invalid_argument("create_tree: the root is null");
  if (root->type != EMPTY_MARK || root->right != nullptr) {
    throw std::invalid_argument("create_tree: the root already holds a tree");
  }
  const std::size_t length = walked_length(expression);
  check_expression(expression, length);

  // Read backwards, a postfix expression is its tree in pre-order, right operand first; each
  // character goes to the first free place of that order. The walk keeps no stack: a vertex
  // with no free place below it is marked full, and the search starts over from the root.
  for (std::size_t position = length; position-- > 0;) {
    tree* vertex = root;
    int depth = 0;
    for (;;) {
      if (vertex->type == EMPTY_MARK) {
        vertex->set(expression[position], depth, modules);
        break;
      }
      if (may_enter(*vertex->right)) {
        vertex = vertex->right.get();
        ++depth;
      } else if (may_enter(*vertex->left)) {
        vertex = vertex->left.get();
        ++depth;
      } else {
        assert(vertex != root && "a checked expression always has a free place");
        vertex->status = STATUS_FULL;
        vertex = root;
        depth = 0;
      }
    }
  }
}

// The expression is taken by value, as create_tree takes it, and only its length is used.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void cost(tree* root, std::string expression, node* const* /*modules*/) {
  check_evaluable(root);
  // Each pass descends, right child first, to a cut whose cut children are all evaluated and
  // evaluates it: post-order with the right subtree first. Once every cut is done, each
  // remaining pass evaluates the root again, which leaves its shape as it is.
  const std::size_t passes = walked_length(expression);
  for (std::size_t pass = 0; pass < passes; ++pass) {
    tree* vertex = root;
    for (;;) {
      if (awaits_evaluation(*vertex->right)) {
        vertex = vertex->right.get();
      } else if (awaits_evaluation(*vertex->left)) {
        vertex = vertex->left.get();
      } else {
        vertex->status = STATUS_EVALUATED;
        vertex->cost();
        break;
      }
    }
  }
}
