// The lab's output files: written whole or reported with the system's reason, the old file
// kept and no temporary left behind whichever call fails, names up to the folder's limit, new
// files made with the usual permissions, and temporaries removed by a signal that ends the run.
#include "output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "failing_calls.h"
#include "process.h"

namespace floorplan {

namespace {

// The names another process took first: the first two temporaries drawn exist already.
int taken_names_left = 0;
int open_after_taken_names(const char* path, int flags, mode_t mode) {
  if ((flags & O_EXCL) != 0 && taken_names_left > 0) {
    --taken_names_left;
    errno = EEXIST;
    return -1;
  }
  return ::open(path, flags, mode);
}

// What the last open asked for.
int opened_flags = 0;
mode_t opened_mode = 0;
int open_and_note(const char* path, int flags, mode_t mode) {
  opened_flags = flags;
  opened_mode = mode;
  return ::open(path, flags, mode);
}

class OutputFileTest : public ProcessTest {
 protected:
  // The names in the work folder.
  [[nodiscard]] std::set<std::string> names_in_work() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_dir())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Any call that fails loses the file: close() says which step and why, the old file stays as it
// was, and the temporary is gone.
TEST_F(OutputFileTest, AFailingCallKeepsTheOldFileAndLeavesNothing) {
  const file_calls real = system_file_calls();
  const auto with = [&real](auto change) {
    file_calls calls = real;
    change(calls);
    return calls;
  };
  const struct {
    const char* label;
    file_calls calls;
    std::string error;
  } cases[] = {
      {"write", with([](file_calls& c) { c.write = write_fails; }),
       "writing it failed: No space left on device"},
      {"fsync", with([](file_calls& c) { c.fsync = fsync_fails; }),
       "writing it failed: Input/output error"},
      {"close", with([](file_calls& c) { c.close = close_fails; }),
       "closing it failed: Input/output error"},
      {"rename", with([](file_calls& c) { c.rename = rename_fails; }),
       "cannot put it in place: Invalid cross-device link"},
      {"open", with([](file_calls& c) { c.open = open_fails; }),
       "cannot open it for writing: Permission denied"},
      {"fchmod", with([](file_calls& c) { c.fchmod = fchmod_fails; }),
       "cannot open it for writing: Operation not permitted"},
      {"none", real, ""},
  };
  const fs::path target = work_dir() / "placement.csv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(target, "old\n");
    {
      output_file file(target.string(), c.calls);
      file.stream() << "new\n";
      EXPECT_EQ(file.close(), c.error.empty());
      EXPECT_EQ(file.error(), c.error);
    }
    EXPECT_EQ(read_file(target), c.error.empty() ? "new\n" : "old\n");
    EXPECT_EQ(names_in_work(), std::set<std::string>{"placement.csv"});
  }
}

// The temporary is made by open() alone, never over a file that exists, with 0666 for the
// umask to narrow: no process-wide umask change, which threads running beside would see.
TEST_F(OutputFileTest, TheTemporaryIsNewAndGetsTheUsualPermissions) {
  file_calls calls = system_file_calls();
  calls.open = open_and_note;
  const fs::path target = work_dir() / "run.svg";
  output_file file(target.string(), calls);
  EXPECT_EQ(opened_flags & (O_CREAT | O_EXCL), O_CREAT | O_EXCL);
  EXPECT_EQ(opened_mode, 0666u);
  ASSERT_TRUE(file.close()) << file.error();
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);

  // A file replaced keeps its own.
  ::chmod(target.c_str(), 0640);
  output_file again(target.string());
  ASSERT_TRUE(again.close()) << again.error();
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A temporary's name that another file took is drawn again.
TEST_F(OutputFileTest, ATakenTemporaryNameIsDrawnAgain) {
  file_calls calls = system_file_calls();
  calls.open = open_after_taken_names;
  taken_names_left = 2;
  const fs::path target = work_dir() / "trace.csv";
  output_file file(target.string(), calls);
  file.stream() << "step\n";
  ASSERT_TRUE(file.close()) << file.error();
  EXPECT_EQ(taken_names_left, 0);
  EXPECT_EQ(read_file(target), "step\n");
}

// Found by a new user: names of 248 to 255 bytes failed with "File name too long", the
// temporary's suffix taking them past the limit.
TEST_F(OutputFileTest, NamesUpToTheLimitAreWritten) {
  const long limit = ::pathconf(work_dir().c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 8);
  const auto longest = static_cast<std::size_t>(limit);
  for (const std::size_t length :
       {std::size_t{1}, std::size_t{200}, longest - 8, longest - 7, longest - 1, longest}) {
    SCOPED_TRACE(length);
    const fs::path target = work_dir() / std::string(length, 'n');
    const std::string temporary = temporary_beside(target.string(), longest);
    const std::string name = fs::path(temporary).filename().string();
    EXPECT_LE(name.size(), longest);
    EXPECT_EQ(fs::path(temporary).parent_path(), work_dir());
    EXPECT_EQ(name.substr(0, 2), ".n");
    EXPECT_NE(temporary_beside(target.string(), longest), temporary);
    {
      output_file file(target.string());
      file.stream() << length << '\n';
      ASSERT_TRUE(file.close()) << file.error();
    }
    EXPECT_EQ(read_file(target), std::to_string(length) + "\n");
    fs::remove(target);
  }
}

// Found by a new user: an interrupted run kept the old outputs but left every temporary behind.
// The signal removes them and then ends the process as it would have; one that is ignored
// (SIGHUP under nohup) stays so.
TEST_F(OutputFileTest, ASignalThatEndsTheRunRemovesTheTemporaries) {
  const struct {
    int signal_number;
    bool ignored;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  const fs::path kept = work_dir() / "kept.csv";
  const fs::path fresh = work_dir() / "fresh.svg";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal_number)) + (c.ignored ? ", ignored" : ""));
    write_file(kept, "old\n");
    const pid_t pid = fork();
    if (pid == 0) {
      if (c.ignored) std::signal(c.signal_number, SIG_IGN);
      int code = 4;
      {
        output_file first(kept.string());
        output_file second(fresh.string());
        output_file closed(fresh.string() + ".done");
        first.stream() << "new\n" << std::flush;
        second.stream() << "<svg>" << std::flush;
        if (!closed.close()) _exit(2);
        std::raise(c.signal_number);
        // Ignored, the signal changed nothing: both temporaries are there until dropped.
        if (c.ignored && names_in_work().size() == 4) code = 3;
      }
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << status;
    }
    EXPECT_EQ(read_file(kept), "old\n");
    // The file closed before the signal is in place; the others as they were.
    EXPECT_EQ(names_in_work(), (std::set<std::string>{"kept.csv", "fresh.svg.done"}));
    fs::remove(fresh.string() + ".done");
  }
}

}  // namespace

}  // namespace floorplan
