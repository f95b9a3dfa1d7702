// The floorplan model: the shape record of a module or a cut, the module table, and the slicing
// tree of a postfix expression with its bottom-up shape evaluation. Every length, area and
// ratio is an 80-bit extended long double, and a shape slot whose width is exactly zero is
// empty. Trees only read the module records; the table owns them.
#ifndef FLOORPLAN_FLOORPLAN_H_
#define FLOORPLAN_FLOORPLAN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "topology.h"

namespace floorplan {

static_assert(std::numeric_limits<long double>::digits == 64,
              "floorplan's arithmetic is defined on the 80-bit extended long double");
// The Metropolis test divides a draw by this value to get a number from 0 to 1.
static_assert(RAND_MAX == 2147483647, "the annealing expects std::rand to reach 2147483647");

// Marks a tree vertex that holds nothing yet and a record that names no module.
constexpr char EMPTY_MARK = 127;

// The shapes of one rectangle: slot 0 as read, slot 1 turned by a quarter turn; a cut vertex
// uses all four slots for its combined shape.
class node {
 public:
  // An empty record: every slot empty, no name, ratio and area 0.
  node() = default;

  // Describes one module: slot 0 has height sqrt(area / ratio) and width area / height, slot 1
  // is slot 0 turned. Width times height is the area and width over height the ratio only up to
  // rounding. Nothing is checked: zero or negative numbers give infinities and NaNs, stored as
  // they come out.
  void set(char module_name, long double module_ratio, long double module_area);

  // Writes slot i turned by a quarter turn into slot i + 1.
  // REQUIRES: 0 <= i <= 2.
  void swap(int i);

  char name = EMPTY_MARK;
  std::array<long double, 4> x{};  // widths of the shape slots
  std::array<long double, 4> y{};  // heights of the shape slots
  long double ratio = 0;
  long double area = 0;
};

// The module records read from the input file, in file order, in a table of slots that ends
// with a null pointer. The table owns its records; trees only point at them.
class module_table {
 public:
  static constexpr int CAPACITY = 35;

  module_table() = default;
  module_table(const module_table&) = delete;
  module_table& operator=(const module_table&) = delete;

  // Stores a new empty record in the next slot and returns it. Throws std::length_error when
  // the table already holds CAPACITY records: the slot after the last record stays null.
  node& add();

  [[nodiscard]] int size() const { return static_cast<int>(records_.size()); }

  // The slot array searched by the tree builder: size() records, then null slots.
  node** slots() { return slots_.data(); }
  [[nodiscard]] node* const* slots() const { return slots_.data(); }

 private:
  std::array<node*, CAPACITY + 1> slots_{};
  std::vector<std::unique_ptr<node>> records_;
};

// The last record in `modules`, up to its null slot, that bears `name`; null when none does.
node* find_module(node* const* modules, char name);

// Marks of a vertex's `status`, left by the two walks over a tree.
constexpr int STATUS_FRESH = 0;
constexpr int STATUS_FULL = 1;       // the construction found no free place below it
constexpr int STATUS_EVALUATED = 2;  // the evaluation has combined its shape

// A vertex of a slicing tree. An empty vertex has type EMPTY_MARK, level -1, no record and no
// children. A placed vertex has two children: a cut ("H" one above the other, "V" side by
// side) has a shape record of its own and two placed children; a leaf's record is the module
// of its name, and its children stay empty. Whoever holds the root owns the whole tree: the
// root holds the storage of every vertex and record placed under it, and releasing the root
// releases them all at once, never a module's record. A vertex placed under a root lives as
// long as that root.
class tree {
 public:
  // An empty vertex.
  tree() = default;
  tree(const tree&) = delete;
  tree& operator=(const tree&) = delete;
  ~tree();

  // Places `character` at depth `depth` and gives the vertex two empty children. "H" and "V"
  // make a cut with a new empty record; any other character makes a leaf on the last record
  // of that name in `modules`, or on a new empty record of its own when none bears it.
  // REQUIRES: this vertex is empty; `modules` ends with a null slot.
  void set(int character, int depth, node* const* modules);

  // Combines the shapes of the two children into this cut's four slots: every pair of
  // non-empty child slots, left slot before right slot, offers its combined shape. A slot
  // keeps the first shape offered and replaces it by each later one that is no larger in width
  // and no larger in height, which is not always the one of least area.
  // REQUIRES: a cut whose children are placed and, where they are cuts, evaluated.
  void cost();

  // Written by set() and by the two walks, which keep their own flags in step with them (see
  // below): a tree whose type or status is changed by other hands is walked as it was.
  char type = EMPTY_MARK;
  int level = -1;
  int status = STATUS_FRESH;
  node* block = nullptr;  // the module's record for a leaf that names one, else its own
  tree* left = nullptr;
  tree* right = nullptr;

 private:
  friend void build_tree(tree* root, const std::string& expression, node* const* modules);
  friend void evaluate_tree(tree* root, const std::string& expression);

  // The storage of the vertices and records of one tree (see the .cpp).
  struct storage;

  // The storage that this vertex places its children and record in: the tree's it belongs to,
  // or, for a vertex placed under no other, its own, made on first use.
  storage& room();

  // set() with the leaf's record already looked up (null when no module bears the name).
  void place(char character, int depth, node* module, storage& room);

  // Numbers an evaluation, so that a vertex can tell whether its record was filled in the
  // current one; no two evaluations, in any thread, get the same number, and none gets 0.
  static std::uint64_t new_evaluation();

  // cost() within the evaluation numbered `evaluation`. Returns true only when evaluating this
  // vertex again, over the same children, would change nothing.
  bool combine(std::uint64_t evaluation);

  // What the two walks ask of a child, kept in step with its type and status as they change so
  // that each step of a walk reads one flag: whether the construction may enter it (an empty
  // place, or a cut not found full) and whether the evaluation has still to combine it (a cut
  // not yet evaluated).
  bool enterable_ = true;
  bool awaits_evaluation_ = false;

  bool owns_storage_ = false;
  bool built_whole_ = false;  // the root of a tree that create_tree built
  storage* storage_ = nullptr;

  // The evaluation in which this vertex's record last took four equal slots. They stay equal
  // for the rest of that evaluation: it writes records only by filling all four slots with one
  // shape, or slot by slot where they are not equal, so never in a record that it has filled.
  std::uint64_t filled_ = 0;
};

// The shape that slot i of a cut's first operand and slot j of its second give: "H" one above
// the other (the larger width, the heights added), "V" side by side (the widths added, the
// larger height).
struct slot_shape {
  long double width;
  long double height;
};
slot_shape combined_shape(char cut, const node& first, int i, const node& second, int j);

// The rule of a cut's slot for a shape offered to it: an empty slot takes it, any other takes
// it when it is no larger in width and no larger in height. Returns whether it took it.
bool offer_shape(long double& width, long double& height, const slot_shape& candidate);

// Builds under `root` the slicing tree of the postfix `expression` (up to its first zero
// character), with leaves on the records of `modules`. Throws std::invalid_argument, naming
// the expression and the fault, for a null or already placed root and for an expression that
// is empty, holds the EMPTY_MARK character, or is not a postfix expression ending in an
// operator; nothing is built then.
void create_tree(tree* root, std::string expression, node* const* modules);

// Evaluates every cut vertex of the tree under `root`, from the leaves up, in as many passes
// as `expression` has characters; the floorplan's width and height are then in slot 0 of the
// root's record. `modules` is not read. Throws std::invalid_argument for a null root and, before
// anything is evaluated, for a root that is not a cut or a cut with an empty child. A tree that
// create_tree built has neither fault, and is not searched for them: like the walks, the check
// goes by what was placed, and only other hands that change its children could add one.
void cost(tree* root, std::string expression, node* const* modules);

// create_tree and cost for a caller that keeps the expression: the same walks, without the copy
// of the expression that their parameter makes.
void build_tree(tree* root, const std::string& expression, node* const* modules);
void evaluate_tree(tree* root, const std::string& expression);

}  // namespace floorplan

#endif  // FLOORPLAN_FLOORPLAN_H_
