// Runs a built executable as a user would: in a folder of its own, with chosen arguments,
// standard input and standard output, and collects what it printed and its exit status.
#ifndef FLOORPLAN_TESTS_PROCESS_H_
#define FLOORPLAN_TESTS_PROCESS_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace floorplan {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct program_output {
  int status;
  std::string out;
  std::string err;
};

// A temporary folder with a working directory "work" inside, removed after the test.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "floorplan_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(work_dir());
  }

  void TearDown() override { fs::remove_all(root_); }

  [[nodiscard]] fs::path work_dir() const { return root_ / "work"; }

  void write_input(const std::string& text) const {
    write_file(work_dir() / "input_file.txt", text);
  }

  // Runs `executable` in the work folder with `arguments`, `input` on standard input, and
  // standard output sent to `stdout_path` (a file of the test's own when empty).
  [[nodiscard]] program_output run(const std::string& executable,
                                   const std::vector<std::string>& arguments = {},
                                   const std::string& input = "",
                                   const std::string& stdout_path = "") const {
    const fs::path in_path = root_ / "stdin";
    const fs::path out_path = stdout_path.empty() ? root_ / "stdout" : fs::path(stdout_path);
    const fs::path err_path = root_ / "stderr";
    write_file(in_path, input);
    std::vector<std::string> words = {fs::path(executable).filename().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(stdin_path_.empty() ? in_path.c_str() : stdin_path_.c_str(), O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || chdir(work_dir().c_str()) != 0) _exit(126);
      if (run_as_ != 0 && (setgid(run_as_) != 0 || setuid(run_as_) != 0)) _exit(125);
      if (file_size_limit_ > 0) {
        const rlimit limit{file_size_limit_, file_size_limit_};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
      }
      dup2(in, STDIN_FILENO);
      if (close_stdin_) close(STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      if (close_stdout_) close(STDOUT_FILENO);
      if (close_stderr_) close(STDERR_FILENO);
      execv(executable.c_str(), argv.data());
      _exit(127);
    }
    int wait_status = 0;
    EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
    EXPECT_TRUE(WIFEXITED(wait_status)) << "the program died of signal " << WTERMSIG(wait_status);
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
            stdout_path.empty() ? read_file(out_path) : "", read_file(err_path)};
  }

  // Runs the executable as this user (root can become any), when not 0.
  uid_t run_as_ = 0;
  // When set: standard input read from this path instead of `input` (a folder, say).
  std::string stdin_path_;
  // Runs the executable with its standard input closed.
  bool close_stdin_ = false;
  // Runs the executable with its standard output, or its standard error, closed.
  bool close_stdout_ = false;
  bool close_stderr_ = false;
  // The largest file the executable may write, in bytes, when not 0.
  rlim_t file_size_limit_ = 0;
  fs::path root_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_PROCESS_H_
