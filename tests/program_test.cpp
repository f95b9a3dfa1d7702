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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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

}  // namespace
