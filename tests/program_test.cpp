// End-to-end tests: the built program, run in a temporary folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "floorplan.h"
#include "process.h"
#include "test_support.h"

namespace floorplan {

namespace {

// The program gets no arguments, so a test sets the scene through input_file.txt in the work
// folder. When `stdout_path` is given, run() does not read the output back and the result's `out`
// is empty.
class ProgramTest : public ProcessTest {
 protected:
  [[nodiscard]] program_output run_floorplan(const std::string& stdout_path = "") const {
    return run(FLOORPLAN_EXE, {}, "", stdout_path);
  }
};

TEST_F(ProgramTest, MissingFileIsReportedOnStandardOutput) {
  const program_output result = run_floorplan();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "File(s) not found\n");
  EXPECT_EQ(result.err, "floorplan: input_file.txt: cannot open it: No such file or directory\n");
}

// A file that opens but cannot be read is reported as one that is not found, never read as
// an empty file.
TEST_F(ProgramTest, UnreadableFileIsReportedAsNotFound) {
  // Opening a folder for reading succeeds on Linux and only the read fails, which gives "cannot
  // read it" instead of "cannot open it".
  fs::create_directory(work_dir() / "input_file.txt");
  const program_output directory = run_floorplan();
  EXPECT_EQ(directory.status, 0);
  EXPECT_EQ(directory.out, "File(s) not found\n");
  EXPECT_EQ(directory.err, "floorplan: input_file.txt: cannot read it: Is a directory\n");
}

TEST_F(ProgramTest, FileWithoutReadPermissionIsReportedAsNotFound) {
  write_input("a 1 1\n");
  fs::permissions(work_dir() / "input_file.txt", fs::perms::none);
  if (geteuid() == 0) {
    // Root reads any file: the program runs as the unprivileged user nobody instead.
    run_as_ = 65534;
    // mkdtemp makes a folder for its owner alone. Others are let in here so that the refusal comes
    // from the file's own mode and not from a folder, which would give the same message.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(work_dir(), fs::perms::all);
  }
  const program_output forbidden = run_floorplan();
  // The child in run() exits with 125 when it cannot change user, 126 when it cannot open its
  // streams or enter the work folder, and 127 when execv fails. The program has then not run, so
  // there is nothing to check.
  if (run_as_ != 0 && forbidden.status >= 125) {
    GTEST_SKIP() << "the user nobody cannot run the built program from this folder";
  }
  EXPECT_EQ(forbidden.status, 0);
  EXPECT_EQ(forbidden.out, "File(s) not found\n");
  EXPECT_EQ(forbidden.err, "floorplan: input_file.txt: cannot open it: Permission denied\n");
}

// Hostile inputs end with warnings that name the file, never with a crash or a sanitizer
// report (either would show as a non-zero status).
TEST_F(ProgramTest, HostileInputEndsWithWarnings) {
  std::mt19937 bytes(20713);
  std::string random_bytes(4 << 20, '\0');
  for (char& byte : random_bytes) byte = static_cast<char>(bytes());
  std::string many_modules;
  for (int i = 0; i < 100000; ++i) many_modules += "m 4 1\n";

  struct hostile_case {
    const char* label;
    std::string text;
  };
  const hostile_case cases[] = {
      {"random bytes", random_bytes},
      {"one enormous number", "a " + std::string(4 << 20, '9') + " 1\n"},
      {"100000 modules", many_modules},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    write_input(c.text);
    const program_output result = run_floorplan();
    EXPECT_EQ(result.status, 0);
    const auto warnings = lines_of(result.err);
    // With no warnings at all, the loop below would pass without checking anything. Its rfind from
    // position 0 matches only at the start of a line.
    ASSERT_FALSE(warnings.empty());
    for (const auto& line : warnings) EXPECT_EQ(line.rfind("input_file.txt:", 0), 0u) << line;
  }
}

// The area of the floorplan of `topology` over the modules of `input`, as the report writes it.
std::string printed_area(const std::string& input, const std::string& topology,
                         long double* aspect_ratio = nullptr) {
  module_table modules;
  std::istringstream in(input);
  std::ostringstream warnings;
  read_modules(in, modules, warnings);
  tree root;
  create_tree(&root, topology, modules.slots());
  cost(&root, topology, modules.slots());
  if (aspect_ratio != nullptr) *aspect_ratio = root.block->x[0] / root.block->y[0];
  std::ostringstream area;
  // Default stream formatting keeps six significant digits, so an area of 1234567 becomes
  // 1.23457e+06. The tests compare this text with the report, not the numbers.
  area << root.block->x[0] * root.block->y[0];
  return area.str();
}

TEST_F(ProgramTest, ReportsTheInitialAndTheLastAcceptedFloorplan) {
  const std::string example = read_file(FLOORPLAN_EXAMPLE);
  write_input(example);
  const program_output result = run_floorplan();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 7);
  ASSERT_GE(result.out.size(), 2u);
  EXPECT_EQ(result.out.substr(result.out.size() - 2), "\n\n");

  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 7u);
  const std::vector<std::string> heads = {
      "", "Initial Topology: ", "Initial Cost: ", "", "Ending Topology: ", "Ending Cost: ", ""};
  // An empty head matches any line in the first check, because substr(0, 0) is empty; the lines
  // that must be blank need the second check.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, heads[i].size()), heads[i]) << "line " << i + 1;
    if (heads[i].empty()) {
      EXPECT_EQ(lines[i], "") << "line " << i + 1;
    }
  }
  const std::string initial = lines[1].substr(heads[1].size());
  const std::string ending = lines[4].substr(heads[4].size());
  EXPECT_TRUE(is_valid_topology(initial)) << initial;
  EXPECT_TRUE(is_valid_topology(ending)) << ending;
  // The area is computed afresh from the printed topology, so a cost that belongs to another
  // floorplan than the printed one is noticed.
  EXPECT_EQ(lines[2].substr(heads[2].size()), printed_area(example, initial));
  long double aspect_ratio = 0;
  EXPECT_EQ(lines[5].substr(heads[5].size()), printed_area(example, ending, &aspect_ratio));
  // The starting floorplan is not held to the aspect ratio limits, and it is also the ending one
  // when the search accepts no change; only a different ending is checked.
  if (ending != initial) {
    EXPECT_GE(aspect_ratio, MIN_ASPECT_RATIO);
    EXPECT_LE(aspect_ratio, MAX_ASPECT_RATIO);
  }
}

TEST_F(ProgramTest, MissingModulesAreNamedAndGiveAreaZero) {
  write_input("1 1 1\n2 1 1\n3 1 1\n4 1 1\n5 1 1\n6 1 1\n7 1 1\n8 1 1\n9 1 1\n");
  const program_output result = run_floorplan();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "input_file.txt: warning: no module for the names a, b, c, d, e, f, g, i, j, k, l "
            "of the starting topology; every floorplan then has area 0\n");
  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Initial Cost: 0");
  EXPECT_EQ(lines[5], "Ending Cost: 0");
  // Cutting 7 characters from one line and 8 from the other leaves "Topology: " and the expression
  // in both, so the run must end on the topology it started from.
  EXPECT_EQ(lines[4].substr(std::string("Ending ").size()),
            lines[1].substr(std::string("Initial ").size()));
}

// A report that cannot be written is no success: status 1 and one line on standard error.
TEST_F(ProgramTest, LostReportIsAFailure) {
  write_input(read_file(FLOORPLAN_EXAMPLE));
  // The device /dev/full can be opened, but writes to it fail as on a full disk.
  const program_output result = run_floorplan("/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "floorplan: the report could not be written to standard output\n");
}

}  // namespace

}  // namespace floorplan
