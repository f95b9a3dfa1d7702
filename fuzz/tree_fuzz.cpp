// The tree builder and the evaluation over any expression bytes: a refusal with
// std::invalid_argument, or the tree of a plain recursive parse, evaluated without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "floorplan.h"

using namespace floorplan;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Checks the subtree of `vertex` against the postfix expression read backwards from `position`
// (its last character), returning the position before the subtree's first character.
long matches(const tree& vertex, const std::string& expression, long position, int depth) {
  check(position >= 0);
  const char character = expression[static_cast<std::size_t>(position)];
  check(vertex.type == character);
  check(vertex.level == depth);
  // A direct abort, not check(): so the analyzer knows that the pointers below are set.
  if (vertex.left == nullptr || vertex.right == nullptr || vertex.block == nullptr) std::abort();
  if (!is_cut_operator(character)) {
    check(vertex.left->type == EMPTY_MARK && vertex.right->type == EMPTY_MARK);
    return position - 1;
  }
  const long before_second = matches(*vertex.right, expression, position - 1, depth + 1);
  return matches(*vertex.left, expression, before_second, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes, up to a zero byte, are the expression; the modules are fixed.
  static module_table* modules = [] {
    auto* table = new module_table;
    const char* names = "abcdH";
    for (int i = 0; names[i] != 0; ++i) table->add().set(names[i], 0.5L + i, 1.0L + i * i);
    return table;
  }();
  const std::string expression(reinterpret_cast<const char*>(data), size);
  const std::string walked = expression.substr(0, std::strlen(expression.c_str()));
  tree root;
  try {
    create_tree(&root, expression, modules->slots());
  } catch (const std::invalid_argument&) {
    check(root.type == EMPTY_MARK && root.right == nullptr);
    return 0;
  }
  check(!walked.empty());
  check(matches(root, walked, static_cast<long>(walked.size()) - 1, 0) == -1);
  cost(&root, expression, modules->slots());
  cost(&root, expression, modules->slots());
  return 0;
}
