// The floorplan model: the shape record of a module or a cut, and the module table that the
// slicing trees search. Every length, area and ratio is an 80-bit extended long double, and a
// shape slot whose width is exactly zero is empty.
#ifndef FLOORPLAN_FLOORPLAN_H_
#define FLOORPLAN_FLOORPLAN_H_

#include <array>
#include <limits>
#include <memory>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64,
              "floorplan's arithmetic is defined on the 80-bit extended long double");

// Marks a tree vertex that holds nothing yet and a record that names no module.
constexpr char EMPTY_MARK = 127;

// The shapes of one rectangle: slot 0 as read, slot 1 turned by a quarter turn; a cut vertex
// uses all four slots for its combined shape.
class node {
 public:
  // An empty record: every slot empty, no name, ratio and area 0.
  node() = default;

  // Describes one module: slot 0 is `module_area` large with width over height `module_ratio`,
  // slot 1 is slot 0 turned. Nothing is checked: zero or negative numbers give infinities and
  // NaNs, stored as they come out.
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

  // Stores a new empty record in the next slot and returns it.
  // REQUIRES: size() < CAPACITY.
  node& add();

  int size() const { return static_cast<int>(records_.size()); }

  // The slot array searched by the tree builder: size() records, then null slots.
  node** slots() { return slots_.data(); }

 private:
  std::array<node*, CAPACITY + 1> slots_{};
  std::vector<std::unique_ptr<node>> records_;
};

#endif  // FLOORPLAN_FLOORPLAN_H_
