/*
 * Pins down what the console code reads and prints, down to the exact text of its messages. Module
 * text goes from a string stream through read_modules into a module_table, whose slots are then
 * compared value by value while the error stream is compared as one whole string, so a missing,
 * extra or reordered warning fails a test. The printing tests fill a table the same way, build
 * trees over its slots with create_tree and cost, and compare the dumps. Since the wording is
 * fixed here, a change to a message must be made in both places.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace floorplan {

namespace {

// Holds neither 'm' nor 'H', and 'V' just as an operator; the test of unusable modules depends on
// all three.
const std::string START_TOPOLOGY_FOR_TEST = "12V3V4V5V6V7V8V9VaVbVcVdVeVfVgViVjVkVlV";

// Reads `text` as the module file into `modules`; returns what went to the error stream.
std::string read_text(const std::string& text, module_table& modules) {
  std::istringstream in(text);
  std::ostringstream err;
  read_modules(in, modules, err);
  return err.str();
}

// Area stands before ratio, as in the input. Values are compared exactly, so an expected number
// with no exact binary form needs the L suffix to match what is read as long double.
struct module_values {
  char name;
  long double area, ratio;
};

// Checks the table holds exactly `expected`, in order, with the null slot behind them.
void expect_table(module_table& modules, const std::vector<module_values>& expected) {
  // An ASSERT, so that a table of the wrong size ends the check before its slots are looked at.
  ASSERT_EQ(modules.size(), static_cast<int>(expected.size()));
  node** slots = modules.slots();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(slots[i]->name, expected[i].name) << "slot " << i;
    EXPECT_EQ(slots[i]->area, expected[i].area) << "slot " << i;
    EXPECT_EQ(slots[i]->ratio, expected[i].ratio) << "slot " << i;
  }
  // The bound is inclusive: the slots run to index CAPACITY, one past the last module, so that
  // even a full table of 35 has a null slot behind it, slots[35].
  for (std::size_t i = expected.size(); i <= module_table::CAPACITY; ++i) {
    EXPECT_EQ(slots[i], nullptr) << "slot " << i;
  }
}

// A file's text, with the table read from it and the warnings written.
struct read_case {
  std::string label;
  std::string text;
  std::vector<module_values> table;
  std::string warnings;
};

// Each case gets a table of its own, so no module or repeated name carries over from the case
// before.
void expect_reads(const std::vector<read_case>& cases) {
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.label);
    module_table modules;
    EXPECT_EQ(read_text(c.text, modules), c.warnings);
    expect_table(modules, c.table);
  }
}

TEST(ReadModulesTest, AnySpacingGivesTheSameTable) {
  const std::vector<module_values> abc = {{'a', 8, 2}, {'b', 6, 1.5L}, {'c', 2, 8}};
  // The layouts differ in more than white space. "a8 2" shows that a name is one character and
  // needs no space after it, and the last layout that signs, exponents and bare decimal points are
  // read as numbers: 0.6e1 is 6, .2e1 is 2.
  const char* layouts[] = {
      "a 8 2\nb 6 1.5\nc 2 8\n",
      "a 8 2 b 6 1.5 c 2 8",
      "a\n8\n2\nb\n6\n1.5\nc\n2\n8\n",
      "  a\t8  2\r\n\r\nb 6 1.5\r\n\tc 2 8",
      "a8 2\nb6 1.5\nc2 8",
      "a 8e0 +2\nb 0.6e1 1.50\nc .2e1 8.",
  };
  for (const char* text : layouts) {
    SCOPED_TRACE(text);
    module_table modules;
    EXPECT_EQ(read_text(text, modules), "");
    expect_table(modules, abc);
  }
}

TEST(ReadModulesTest, AreaComesBeforeRatio) {
  module_table modules;
  read_text("a 8 2\nb 2 8\n", modules);
  const node& a = *modules.slots()[0];
  const node& b = *modules.slots()[1];
  // Area 8 with ratio 2 gives height sqrt(8 / 2) = 2 and width 8 / 2 = 4. With the two numbers
  // swapped the width would still be 4, but the height 0.5, so it is y that tells the order apart.
  EXPECT_EQ(a.x[0], 4);
  EXPECT_EQ(a.y[0], 2);
  EXPECT_EQ(b.ratio, 8);
  EXPECT_EQ(b.area, 2);
  EXPECT_EQ(b.x[0], 4);
  EXPECT_EQ(b.y[0], 0.5L);
}

TEST(ReadModulesTest, EmptyInputGivesEmptyTableSilently) {
  for (const char* text : {"", "   \n\t\r\n  "}) {
    module_table modules;
    EXPECT_EQ(read_text(text, modules), "");
    expect_table(modules, {});
  }
}

// Names that once ended the reading are names like any other: the character code 1 and a
// name equal to the one directly before it.
TEST(ReadModulesTest, NoNameEndsTheReading) {
  module_table modules;
  EXPECT_EQ(read_text("\x01 1 1\nb 2 1\n", modules), "");
  expect_table(modules, {{'\x01', 1, 1}, {'b', 2, 1}});
}

TEST(ReadModulesTest, RepeatedNameIsStoredWithAWarning) {
  module_table modules;
  const std::string err = read_text("a 1 1\na 2 1\nb 3 1\na 4 1\n", modules);
  expect_table(modules, {{'a', 1, 1}, {'a', 2, 1}, {'b', 3, 1}, {'a', 4, 1}});
  EXPECT_EQ(err,
            "input_file.txt:2: warning: module 'a': repeats the name of the module on line 1; "
            "leaves of that name take this later one\n"
            "input_file.txt:4: warning: module 'a': repeats the name of the module on line 2; "
            "leaves of that name take this later one\n");
}

TEST(ReadModulesTest, UnreadableModuleIsLeftOutAndEndsTheReading) {
  const std::vector<read_case> cases = {
      {"malformed area",
       "a 1 1\nbc 2 1\nd 3 1\n",
       {{'a', 1, 1}},
       "input_file.txt:2: warning: module 'b': its area is not a number; "
       "the module and the rest of the file are left out\n"},
      {"malformed ratio",
       "a 1 1\nb 2\nx\nd 3 1\n",
       {{'a', 1, 1}},
       "input_file.txt:3: warning: module 'b': its aspect ratio is not a number; "
       "the module and the rest of the file are left out\n"},
      {"name without numbers",
       "a 1 1\nb 2 1\nc\n",
       {{'a', 1, 1}, {'b', 2, 1}},
       "input_file.txt:3: warning: module 'c': the input ends before its area; "
       "the module is left out\n"},
      {"area without ratio",
       "a 1 1\nb 2\n\n",
       {{'a', 1, 1}},
       "input_file.txt:2: warning: module 'b': the input ends before its aspect ratio; "
       "the module is left out\n"},
      {"first module cut short",
       "a 5",
       {},
       "input_file.txt:1: warning: module 'a': the input ends before its aspect ratio; "
       "the module is left out\n"},
      {"number out of range",
       "a 1e99999 1\n",
       {},
       "input_file.txt:1: warning: module 'a': its area is out of range; "
       "the module and the rest of the file are left out\n"},
      {"negative number out of range",
       "a 1 -1e5000\n",
       {},
       "input_file.txt:1: warning: module 'a': its aspect ratio is out of range; "
       "the module and the rest of the file are left out\n"},
      {"unprintable name",
       "\x01",
       {},
       "input_file.txt:1: warning: module with character code 1: the input ends before "
       "its area; the module is left out\n"},
  };
  expect_reads(cases);
}

// Slips a user makes in the file: the table holds what formatted extraction reads, as it
// always has, and each slip gets a warning on the line where it stands.
TEST(ReadModulesTest, SlipsAreReadAsBeforeAndWarnedOf) {
  const std::string repeated = "; leaves of that name take this later one\n";
  const std::string degenerate =
      " is not a positive finite number; stored as read, its shapes "
      "are degenerate\n";
  const std::string further = "; what follows is read as further items\n";
  // b takes 3, the name on line 3, for its ratio; 4 is then a name whose ratio is missing.
  const std::string run_on =
      "input_file.txt:2: warning: module 'b': its items run on to line 3; is a number missing on "
      "line 2?\n"
      "input_file.txt:3: warning: module '4': the input ends before its aspect ratio; the module "
      "is left out\n";
  const std::vector<read_case> cases = {
      {"a missing number takes the next line's name",
       "1 12.0 1.5\n2 8.0\n3 20.0 1.25\n4 6.0 0.75\n",
       {{'1', 12, 1.5L}, {'2', 8, 3}, {'2', 0, 1.25L}, {'4', 6, 0.75L}},
       "input_file.txt:2: warning: module '2': its items run on to line 3; is a number missing "
       "on line 2?\n"
       "input_file.txt:3: warning: module '2': repeats the name of the module on line 2" +
           repeated + "input_file.txt:3: warning: module '2': its area 0" + degenerate},
      {"a decimal comma",
       "3 7 1,5\n",
       {{'3', 7, 1}},
       "input_file.txt:1: warning: module '3': its aspect ratio 1 is directly followed by ','" +
           further +
           "input_file.txt:1: warning: module ',': the input ends before its aspect ratio; the "
           "module is left out\n"},
      {"a letter after a number",
       "a 2 0.5x\n",
       {{'a', 2, 0.5L}},
       "input_file.txt:1: warning: module 'a': its aspect ratio 0.5 is directly followed by 'x'" +
           further +
           "input_file.txt:1: warning: module 'x': the input ends before its area; the module "
           "is left out\n"},
      {"a dash between numbers",
       "a 1-5 2\n",
       {{'a', 1, -5}},
       "input_file.txt:1: warning: module 'a': its area 1 is directly followed by '-'" + further +
           "input_file.txt:1: warning: module 'a': its aspect ratio -5" + degenerate +
           "input_file.txt:1: warning: module '2': the input ends before its area; the module "
           "is left out\n"},
      {"a hexadecimal number",
       "3 0x10 1\n",
       {},
       "input_file.txt:1: warning: module '3': its area 0 is directly followed by 'x'" + further +
           "input_file.txt:1: warning: module '3': its aspect ratio is not a number; the module "
           "and the rest of the file are left out\n"},
      {"a byte order mark",
       "\xef\xbb\xbf"
       "a 1 1\nb 2 1\n",
       {{'a', 1, 1}, {'b', 2, 1}},
       ""},
      // Found by fuzzing: a mark cut short lost its first byte, which is then a module's name.
      {"a byte order mark cut short after one byte",
       "\xef"
       "1 12 1.5\n",
       {{'\xef', 1, 12}},
       "input_file.txt:1: warning: module '1': the input ends before its aspect ratio; the "
       "module is left out\n"},
      {"a byte order mark cut short after two bytes",
       "\xef\xbb"
       "a 1 1\n",
       {},
       "input_file.txt:1: warning: module with character code 239: its area is not a number; "
       "the module and the rest of the file are left out\n"},
      {"lines ended by CR", "a 1 1\rb 2\r3 4 1\r", {{'a', 1, 1}, {'b', 2, 3}}, run_on},
      {"lines ended by CR LF", "a 1 1\r\nb 2\r\n3 4 1\r\n", {{'a', 1, 1}, {'b', 2, 3}}, run_on},
  };
  expect_reads(cases);
}

// Positive numbers whose shape is not: area / ratio underflows to 0. The numbers need the
// extended format's range (under valgrind's double precision 1e-4900 reads as 0).
TEST(ReadShapesTest, PlainNumbersWithADegenerateShapeAreWarnedOf) {
  // The quotient 1e-4900 / 1e100 is 1e-5000, below the smallest long double, so the height is 0;
  // area / height is then infinite. Both numbers are positive and finite themselves, so a check of
  // the numbers alone would not notice.
  module_table modules;
  EXPECT_EQ(read_text("1 1e-4900 1e100\n", modules),
            "input_file.txt:1: warning: module '1': its shape inf wide and 0 high is not a "
            "positive finite rectangle; floorplans with it are degenerate\n");
  expect_table(modules, {{'1', 1e-4900L, 1e100L}});
}

TEST(ReadModulesTest, ModulesNoLeafCanUseAreListedWithTheirLines) {
  module_table modules;
  // V stands in the topology, but only as an operator.
  std::istringstream in("1 1 1\nm 1 1\nH 2 1\n2 1 1\n\x01 1 1\nV 1 1\n");
  std::ostringstream err;
  const auto lines = read_modules(in, modules, err).lines;
  // One line number per stored module, in slot order; report_unusable_modules relies on this
  // pairing to name the lines.
  EXPECT_EQ(lines, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
  report_unusable_modules(modules.slots(), lines, START_TOPOLOGY_FOR_TEST, err);
  EXPECT_EQ(err.str(),
            "input_file.txt: warning: no leaf of the starting topology can use module 'm' (line "
            "2), module 'H' (line 3), module with character code 1 (line 5), module 'V' (line "
            "6)\n");
  std::ostringstream quiet;
  // Here 'm' is a leaf and drops out of the list, while 'V' and 'H' still occur just as operators
  // and stay in it.
  report_unusable_modules(modules.slots(), lines, "1m2VH", quiet);
  EXPECT_EQ(quiet.str(),
            "input_file.txt: warning: no leaf of the starting topology can use module 'H' (line "
            "3), module with character code 1 (line 5), module 'V' (line 6)\n");
}

// A stream buffer that hands out `text` and then fails as a disk does, with EIO.
class failing_buffer : public std::streambuf {
 public:
  // The get area points into text_, so the string must stay unchanged for as long as the buffer is
  // read.
  explicit failing_buffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Called once the text is used up, for the empty text at the first read. errno is set before the
  // throw, since the exception does not carry the cause the test expects. An istream that catches
  // this sets badbit rather than passing it on, unless its exception mask asks for that.
  int_type underflow() override {
    errno = EIO;
    throw std::ios_base::failure("read error");
  }

 private:
  std::string text_;
};

// A read that fails is no end of the file: the reading says why, and keeps no module whose
// items were cut off by the failure.
TEST(ReadModulesTest, ReadErrorIsReported) {
  for (const char* text : {"", "a 1 1\nb 2 1\n", "a 1 1\nb 2"}) {
    SCOPED_TRACE(text);
    failing_buffer buffer(text);
    std::istream in(&buffer);
    module_table modules;
    std::ostringstream err;
    const module_reading reading = read_modules(in, modules, err);
    EXPECT_EQ(reading.read_error, std::strerror(EIO));
    // No warning that the input ends before an item: a failed read must not look like a module cut
    // short by its author.
    EXPECT_EQ(err.str(), "");
    // The bound also holds for the second text, where the items of 'b' are complete and the
    // failure comes right after them. Whether 'a' is kept is left open.
    EXPECT_LE(modules.size(), 1);
  }
  std::istringstream fine("a 1 1\n");
  module_table modules;
  std::ostringstream err;
  EXPECT_EQ(read_modules(fine, modules, err).read_error, "");
}

TEST(ReadModulesTest, ModulesBeyondTheTableAreIgnored) {
  std::string text;
  std::vector<module_values> kept;
  for (int i = 0; i < 40; ++i) {
    // Names run on from '0' in character order, so the 36th, the first that does not fit, is '0' +
    // 35 = 'S'. One warning stands for it and the four after it.
    const char name = static_cast<char>('0' + i);
    text += std::string(1, name) + " " + std::to_string(i + 1) + " 1\n";
    if (i < module_table::CAPACITY) kept.push_back({name, static_cast<long double>(i + 1), 1});
  }
  module_table modules;
  EXPECT_EQ(read_text(text, modules),
            "input_file.txt:36: warning: module 'S': the table holds at most 35 modules; "
            "this module and the rest of the file are ignored\n");
  expect_table(modules, kept);
}

TEST(ReadModulesTest, NonPositiveNumbersAreStoredWithAWarning) {
  module_table modules;
  // 1e-99999 is too small for a long double and is stored as 0 with a warning, unlike 1e99999,
  // which is out of range and ends the reading.
  const std::string err = read_text("a 0 1\nb 4 -2\nc 1e-99999 1\n", modules);
  expect_table(modules, {{'a', 0, 1}, {'b', 4, -2}, {'c', 0, 1}});
  // With area 0 the height is 0 too, and the width 0 / 0 is not a number.
  EXPECT_TRUE(std::isnan(modules.slots()[0]->x[0]));
  EXPECT_EQ(err,
            "input_file.txt:1: warning: module 'a': its area 0 is not a positive finite number; "
            "stored as read, its shapes are degenerate\n"
            "input_file.txt:2: warning: module 'b': its aspect ratio -2 is not a positive finite "
            "number; stored as read, its shapes are degenerate\n"
            "input_file.txt:3: warning: module 'c': its area 0 is not a positive finite number; "
            "stored as read, its shapes are degenerate\n");
}

std::string node_list_of(module_table& modules) {
  std::ostringstream out;
  // print_node_list gets no count, so the null slot behind the modules has to mark the end.
  print_node_list(modules.slots(), out);
  return out.str();
}

std::string dump_of(const tree& root) {
  std::ostringstream out;
  print_tree(&root, out);
  return out.str();
}

TEST(PrintNodeListTest, SixLinesPerModuleInTheDefaultNumberFormat) {
  module_table modules;
  EXPECT_EQ(node_list_of(modules), "");

  // For 'a', Y is sqrt(6 / 1.5) = 2 and X is 6 / 2 = 3. 'b' is a square of side sqrt(1e-05), which
  // shows the stream's default of six significant digits.
  read_text("a 6 1.5\nb 1e-05 1\n", modules);
  EXPECT_EQ(node_list_of(modules),
            "(Node a)\nRatio: 1.5\nArea: 6\nX: 3\nY: 2\n\n"
            "(Node b)\nRatio: 1\nArea: 1e-05\nX: 0.00316228\nY: 0.00316228\n\n");
}

TEST(PrintTreeTest, OneLinePerPlacedVertexInPreOrder) {
  module_table modules;
  read_text("a 6 1.5\nb 2 2\n", modules);
  EXPECT_EQ(dump_of(tree()), "");

  tree root;
  // create_tree gives the leaves their shapes but leaves the operator at 0, 0; its shape appears
  // after cost has run.
  create_tree(&root, "abV", modules.slots());
  EXPECT_EQ(dump_of(root),
            "Node: V     level: 0     x[0], y[0]: 0, 0\n"
            "Node: a     level: 1     x[0], y[0]: 3, 2\n"
            "Node: b     level: 1     x[0], y[0]: 2, 1\n");
  // 'a' is 3 by 2 and 'b' 2 by 1. V comes to 4 by 2, which is 'a' beside 'b' turned to 1 by 2: 3 +
  // 1 wide and 2 high, with no area lost. The line of 'b' still shows its unturned shape.
  cost(&root, "abV", modules.slots());
  EXPECT_EQ(dump_of(root),
            "Node: V     level: 0     x[0], y[0]: 4, 2\n"
            "Node: a     level: 1     x[0], y[0]: 3, 2\n"
            "Node: b     level: 1     x[0], y[0]: 2, 1\n");

  // No module is called 'x': its leaf stays at 0, 0, and so does the V above it, even after cost.
  tree unnamed;
  create_tree(&unnamed, "axV", modules.slots());
  cost(&unnamed, "axV", modules.slots());
  EXPECT_EQ(dump_of(unnamed),
            "Node: V     level: 0     x[0], y[0]: 0, 0\n"
            "Node: a     level: 1     x[0], y[0]: 3, 2\n"
            "Node: x     level: 1     x[0], y[0]: 0, 0\n");
}

// Read from top to bottom, the dump spells the expression in prefix order, first operand
// before second, each vertex at its depth.
TEST(PrintTreeTest, DumpFollowsThePrefixOrderOfTheExpression) {
  // Left empty on purpose: names and levels come from the expression alone, so no leaf needs a
  // module.
  module_table modules;
  struct order_case {
    const char* expression;
    const char* prefix;
    std::vector<int> levels;
  };
  // In "123VH" the V takes 2 and 3, and the H takes 1 and that V. The dump thus reads H, 1, V, 2,
  // 3, at depths 0, 1, 1, 2, 2.
  const order_case cases[] = {
      {"12V34VH", "HV12V34", {0, 1, 2, 2, 1, 2, 2}},
      {"123VH", "H1V23", {0, 1, 1, 2, 2}},
      {"12V3H4V", "VHV1234", {0, 1, 2, 3, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    tree root;
    create_tree(&root, c.expression, modules.slots());
    std::string prefix;
    std::vector<int> levels;
    for (const std::string& line : lines_of(dump_of(root))) {
      prefix += line.at(std::string("Node: ").size());
      // The 7 is the length of "level: "; stoi stops at the spaces behind the number, so the rest
      // of the line does no harm.
      levels.push_back(std::stoi(line.substr(line.find("level: ") + 7)));
    }
    EXPECT_EQ(prefix, c.prefix);
    EXPECT_EQ(levels, c.levels);
  }
}

}  // namespace

}  // namespace floorplan
