// End-to-end tests: the built program, run in a temporary folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "floorplan.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct program_output {
  int status;
  std::string out;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "floorplan_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(work_dir());
  }

  void TearDown() override { fs::remove_all(root_); }

  fs::path work_dir() const { return root_ / "work"; }

  void write_input(const std::string& text) const {
    std::ofstream(work_dir() / "input_file.txt", std::ios::binary) << text;
  }

  // Runs the program with the work folder as its working directory, no arguments and no
  // standard input.
  program_output run() const {
    const fs::path out_path = root_ / "stdout";
    const fs::path err_path = root_ / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || chdir(work_dir().c_str()) != 0) _exit(126);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      execl(FLOORPLAN_EXE, "floorplan", static_cast<char*>(nullptr));
      _exit(127);
    }
    int wait_status = 0;
    EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
    EXPECT_TRUE(WIFEXITED(wait_status)) << "the program died of signal " << WTERMSIG(wait_status);
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, read_file(out_path),
            read_file(err_path)};
  }

  fs::path root_;
};

TEST_F(ProgramTest, MissingFileIsReportedOnStandardOutput) {
  const program_output result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "File(s) not found\n");
  EXPECT_EQ(result.err, "");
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
    const program_output result = run();
    EXPECT_EQ(result.status, 0);
    const auto warnings = lines_of(result.err);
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
  area << root.block->x[0] * root.block->y[0];
  return area.str();
}

TEST_F(ProgramTest, ReportsTheInitialAndTheLastAcceptedFloorplan) {
  const std::string example = read_file(FLOORPLAN_EXAMPLE);
  write_input(example);
  const program_output result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 7);
  ASSERT_GE(result.out.size(), 2u);
  EXPECT_EQ(result.out.substr(result.out.size() - 2), "\n\n");

  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 7u);
  const std::vector<std::string> heads = {
      "", "Initial Topology: ", "Initial Cost: ", "", "Ending Topology: ", "Ending Cost: ", ""};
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
  EXPECT_EQ(lines[2].substr(heads[2].size()), printed_area(example, initial));
  long double aspect_ratio = 0;
  EXPECT_EQ(lines[5].substr(heads[5].size()), printed_area(example, ending, &aspect_ratio));
  if (ending != initial) {
    EXPECT_GE(aspect_ratio, MIN_ASPECT_RATIO);
    EXPECT_LE(aspect_ratio, MAX_ASPECT_RATIO);
  }
}

TEST_F(ProgramTest, MissingModulesAreNamedAndGiveAreaZero) {
  write_input("1 1 1\n2 1 1\n3 1 1\n4 1 1\n5 1 1\n6 1 1\n7 1 1\n8 1 1\n9 1 1\n");
  const program_output result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "input_file.txt: warning: no module for the names a, b, c, d, e, f, g, i, j, k, l "
            "of the starting topology; every floorplan then has area 0\n");
  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Initial Cost: 0");
  EXPECT_EQ(lines[5], "Ending Cost: 0");
  EXPECT_EQ(lines[4].substr(std::string("Ending ").size()),
            lines[1].substr(std::string("Initial ").size()));
}

}  // namespace
