/*
 * Checks that output_path_conflict refuses outputs when two of them, or one of them and a file the
 * run already uses, are the same file. The tests use real files and links in a temporary folder,
 * pass the outputs together with the inputs, and compare the whole message; no value means that
 * the outputs can be written. The second test also points the process's own standard streams at
 * files, which the check must recognise without being given their paths.
 */
#include "output_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace floorplan {

namespace {

// A folder of its own holding the module file "modules.txt" and a link "link.txt" to it, an
// earlier output "old.csv" and a link "old-link.csv" to it, and a folder "sub".
class OutputPathsTest : public ProcessTest {
 protected:
  // The base class has to run first, as it makes the folder that work_dir() names. Each stream is
  // a temporary, closed at the end of its statement, so its text is written out before a test
  // starts.
  void SetUp() override {
    ProcessTest::SetUp();
    const fs::path folder = work_dir();
    std::ofstream(folder / "modules.txt") << "A 1 1\n";
    fs::create_symlink(folder / "modules.txt", folder / "link.txt");
    std::ofstream(folder / "old.csv") << "step\n";
    fs::create_symlink(folder / "old.csv", folder / "old-link.csv");
    fs::create_directory(folder / "sub");
  }

  // Joins without normalising: path("sub/../trace.csv") keeps its dots and differs as text from
  // path("trace.csv") while naming the same file. The folder "sub" has to exist for that detour to
  // resolve.
  [[nodiscard]] std::string path(const std::string& name) const {
    return (work_dir() / name).string();
  }
  [[nodiscard]] std::vector<named_input> module_file() const {
    return {{path("modules.txt"), "the module file", "the modules"}};
  }
};

// SetUp makes no trace.csv, so "one new file by two paths" needs two paths matched before their
// file exists, whereas old.csv and old-link.csv meet through an existing link. Where two outputs
// clash, the message names them in the order in which they are listed.
TEST_F(OutputPathsTest, RefusesOutputsThatWouldMeetAnotherFile) {
  struct paths_case {
    const char* label;
    std::vector<named_output> outputs;
    std::string conflict;  // empty when the outputs can be written
  };
  const std::string trace = path("trace.csv");
  const std::string modules = path("modules.txt");
  const paths_case cases[] = {
      {"none", {}, ""},
      {"distinct", {{"--trace", trace}, {"--svg", path("picture.svg")}}, ""},
      {"dash",
       {{"--trace", trace}, {"--svg", "-"}},
       "--svg: '-' would be standard output, which holds the report; for a file named -, write "
       "./-"},
      {"the same path twice",
       {{"--trace", trace}, {"--placement", path("p.csv")}, {"--svg", trace}},
       "--trace and --svg both name '" + trace + "'"},
      {"one new file by two paths",
       {{"--trace", trace}, {"--svg", path("sub/../trace.csv")}},
       "--trace and --svg name the same file, '" + trace + "' and '" + path("sub/../trace.csv") +
           "'"},
      {"one file through a link",
       {{"--trace", path("old.csv")}, {"--svg", path("old-link.csv")}},
       "--trace and --svg name the same file, '" + path("old.csv") + "' and '" +
           path("old-link.csv") + "'"},
      {"an earlier output and a new one",
       {{"--trace", path("old.csv")}, {"--svg", path("link2.csv")}},
       ""},
      {"the module file",
       {{"--trace", trace}, {"--placement", modules}},
       "--placement '" + modules +
           "' is the module file that the run reads; writing it would lose the modules"},
      {"the module file through a link",
       {{"--svg", path("link.txt")}},
       "--svg '" + path("link.txt") +
           "' is the module file that the run reads; writing it would lose the modules"},
      {"the null device, any number of times",
       {{"--trace", "/dev/null"}, {"--svg", "/dev/null"}, {"--placement", "/dev/null"}},
       ""},
  };
  for (const paths_case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<std::string> conflict = output_path_conflict(c.outputs, module_file());
    EXPECT_EQ(conflict.value_or(""), c.conflict);
  }
}

// Standard input or output sent to `file` for the life of the value, as a shell's < or > does.
class redirected {
 public:
  // The descriptor is duplicated before dup2 replaces it, since the original stream could not be
  // put back otherwise. The mode 0644 matters only when `flags` holds O_CREAT. After dup2 the
  // descriptor refers to the file by itself, so the one from open can be closed.
  redirected(int descriptor, const std::string& file, int flags)
      : descriptor_(descriptor), saved_(::dup(descriptor)) {
    const int opened = ::open(file.c_str(), flags, 0644);
    ::dup2(opened, descriptor_);
    ::close(opened);
  }
  // A copy would restore and close the same saved_ a second time.
  redirected(const redirected&) = delete;
  redirected& operator=(const redirected&) = delete;
  ~redirected() {
    ::dup2(saved_, descriptor_);
    ::close(saved_);
  }

 private:
  int descriptor_;
  int saved_;
};

// The report's standard output, and a module file read from standard input, are files that an
// output must not name, whatever their paths.
TEST_F(OutputPathsTest, RefusesTheFilesBehindTheStandardStreams) {
  const std::string report = path("report.txt");
  {
    const redirected out(STDOUT_FILENO, report, O_WRONLY | O_CREAT | O_TRUNC);
    const std::optional<std::string> conflict =
        output_path_conflict({{"--trace", path("sub/../report.txt")}}, module_file());
    const std::optional<std::string> other =
        output_path_conflict({{"--trace", path("other.txt")}}, module_file());
    const std::optional<std::string> null_device =
        output_path_conflict({{"--trace", "/dev/null"}}, module_file());
    EXPECT_EQ(conflict, "--trace '" + path("sub/../report.txt") +
                            "' is the standard output, which holds the report");
    EXPECT_EQ(other, std::nullopt);
    EXPECT_EQ(null_device, std::nullopt);
  }
  {
    // Standard input is now old.csv and the module file is named "-", so old-link.csv is refused
    // for the file it points to, while modules.txt, refused in the test above, may be written.
    const redirected in(STDIN_FILENO, path("old.csv"), O_RDONLY);
    const std::vector<named_input> standard_input = {{"-", "the module file", "the modules", true}};
    EXPECT_EQ(output_path_conflict({{"--svg", path("old-link.csv")}}, standard_input),
              "--svg '" + path("old-link.csv") +
                  "' is the module file that the run reads; writing it would lose the modules");
    EXPECT_EQ(output_path_conflict({{"--svg", path("modules.txt")}}, standard_input), std::nullopt);
  }
}

}  // namespace

}  // namespace floorplan
