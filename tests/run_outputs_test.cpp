// A run's output files: the options that name them in the order they are opened, the file a
// failing call names with the system's reason and the status it gives (the old file kept),
// a report that did not reach its stream, and what the files are written from: the ending
// floorplan told on the seam, the report kept for the page.
#include "run_outputs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "failing_calls.h"
#include "process.h"

namespace floorplan {

namespace {

// The system's calls with one of them replaced.
file_calls with_open(int (*open)(const char*, int, mode_t)) {
  file_calls calls = system_file_calls();
  calls.open = open;
  return calls;
}
file_calls with_fsync(int (*fsync)(int)) {
  file_calls calls = system_file_calls();
  calls.fsync = fsync;
  return calls;
}
file_calls with_close(int (*close)(int)) {
  file_calls calls = system_file_calls();
  calls.close = close;
  return calls;
}
file_calls with_rename(int (*rename)(const char*, const char*)) {
  file_calls calls = system_file_calls();
  calls.rename = rename;
  return calls;
}

// A floorplan of two modules side by side, 1 x 2 and 3 x 2, told as the ending one.
placement two_modules() {
  placement layout;
  layout.bounding_box = {0, 0, 4, 2};
  layout.modules.push_back({'a', {0, 0, 1, 2}});
  layout.modules.push_back({'b', {1, 0, 3, 2}});
  return layout;
}

void tell_ending(run_observer& observer, const placement& layout) {
  const std::string topology = "abV";
  observer.started({nullptr, &layout, topology, 8});
  observer.finished({nullptr, &layout, topology, 8});
}

class RunOutputsTest : public ProcessTest {
 protected:
  [[nodiscard]] std::string in_work(const std::string& name) const {
    return (work_dir() / name).string();
  }

  // The outputs of a module file's run that `settings` asks for, opened with `calls`.
  run_outputs& opened(const lab_settings& settings, const file_calls& calls = system_file_calls()) {
    outputs_ = std::make_unique<run_outputs>(none_, out_, calls);
    const std::optional<int> failure = outputs_->open(settings, err_);
    EXPECT_EQ(failure, std::nullopt) << err_.str();
    return *outputs_;
  }

  const run_additions none_{};
  std::ostringstream out_;
  std::ostringstream err_;
  std::unique_ptr<run_outputs> outputs_;
};

TEST(OutputsOfTest, NamesEveryOutputAskedForInTheOrderTheyAreOpened) {
  lab_settings settings;
  EXPECT_TRUE(outputs_of(settings).empty());
  settings.summary = "s.csv";
  settings.svg = "run.svg";
  settings.trace = "t.csv";
  settings.placement = "p.csv";
  settings.html = "run.html";
  const std::vector<named_output> outputs = outputs_of(settings);
  const std::vector<std::string> options = {"--trace", "--placement", "--svg", "--html",
                                            "--summary"};
  const std::vector<std::string> paths = {"t.csv", "p.csv", "run.svg", "run.html", "s.csv"};
  ASSERT_EQ(outputs.size(), options.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(outputs[i].option, options[i]);
    EXPECT_EQ(outputs[i].path, paths[i]);
  }
}

TEST_F(RunOutputsTest, AFileThatCannotBeOpenedStopsTheRunNamingTheFirstInOrder) {
  lab_settings settings;
  settings.svg = in_work("run.svg");
  settings.trace = in_work("trace.csv");
  const file_calls calls = with_open(open_fails);
  run_outputs outputs(none_, out_, calls);
  EXPECT_EQ(outputs.open(settings, err_), 1);
  EXPECT_EQ(err_.str(), "floorplan-lab: " + settings.trace +
                            ": cannot open it for writing: " + std::strerror(EACCES) + "\n");
}

// Each of the last calls of a file lost: the status is 1, the file and the reason are named,
// and the file as it was before the run stays.
TEST_F(RunOutputsTest, AFileLostAtTheEndFailsTheRunAndKeepsTheOldFile) {
  struct lost_case {
    const char* name;
    file_calls calls;
    std::string why;
  };
  const std::vector<lost_case> cases = {
      {"fsync", with_fsync(fsync_fails), std::string("writing it failed: ") + std::strerror(EIO)},
      {"close", with_close(close_fails), std::string("closing it failed: ") + std::strerror(EIO)},
      {"rename", with_rename(rename_fails),
       std::string("cannot put it in place: ") + std::strerror(EXDEV)},
  };
  for (const lost_case& each : cases) {
    SCOPED_TRACE(each.name);
    lab_settings settings;
    settings.placement = in_work("placement.csv");
    write_file(settings.placement, "old\n");
    err_.str("");
    run_outputs& outputs = opened(settings, each.calls);
    ASSERT_NE(outputs.observer(), nullptr);
    tell_ending(*outputs.observer(), two_modules());
    outputs.write({}, err_);
    EXPECT_EQ(outputs.close(err_), 1);
    EXPECT_EQ(err_.str(), "floorplan-lab: " + settings.placement + ": " + each.why + "\n");
    EXPECT_EQ(read_file(settings.placement), "old\n");
  }
}

TEST_F(RunOutputsTest, AReportThatDidNotReachItsStreamFailsTheRun) {
  const lab_settings settings;
  run_outputs& outputs = opened(settings);
  outputs.report() << "Ending Cost: 8\n";
  EXPECT_EQ(outputs.close(err_), 0);
  EXPECT_EQ(err_.str(), "");
  out_.setstate(std::ios::badbit);
  EXPECT_EQ(outputs.close(err_), 1);
  EXPECT_EQ(err_.str(), "floorplan-lab: the report could not be written to standard output\n");
}

// Without any file, the run is told to no observer, so that a search keeps its shortcuts.
TEST_F(RunOutputsTest, ARunWithoutFilesHasNoObserver) {
  const lab_settings settings;
  run_outputs& outputs = opened(settings);
  EXPECT_EQ(outputs.observer(), nullptr);
  EXPECT_EQ(&outputs.report(), &out_);
}

TEST_F(RunOutputsTest, ThePlacementIsThatOfTheEndingFloorplanTold) {
  lab_settings settings;
  settings.placement = in_work("placement.csv");
  run_outputs& outputs = opened(settings);
  tell_ending(*outputs.observer(), two_modules());
  EXPECT_EQ(outputs.ending().bounding_box.width, 4);
  outputs.write({}, err_);
  EXPECT_EQ(outputs.close(err_), 0);
  EXPECT_EQ(read_file(settings.placement),
            "name,x,y,width,height,turned\na,0,0,1,2,0\nb,1,0,3,2,0\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(RunOutputsTest, AnEndingFloorplanWithoutShapeIsWarnedOfBesideItsPlacement) {
  lab_settings settings;
  settings.placement = in_work("placement.csv");
  run_outputs& outputs = opened(settings);
  placement shapeless;
  shapeless.unplaced = "ab";
  tell_ending(*outputs.observer(), shapeless);
  outputs.write({}, err_);
  EXPECT_EQ(outputs.close(err_), 0);
  EXPECT_EQ(err_.str(), "floorplan-lab: " + settings.placement +
                            ": warning: the ending floorplan has no shape, so no module is placed "
                            "(no shape for ab)\n");
}

// With a page, the report goes to `out` as it comes and is kept for the page to show.
TEST_F(RunOutputsTest, APageShowsTheReportAsItWentOut) {
  lab_settings settings;
  settings.html = in_work("run.html");
  run_outputs& outputs = opened(settings);
  tell_ending(*outputs.observer(), two_modules());
  outputs.report() << "Ending Topology: abV" << std::endl;
  EXPECT_EQ(out_.str(), "Ending Topology: abV\n");
  outputs.write({}, err_);
  EXPECT_EQ(outputs.close(err_), 0);
  EXPECT_NE(read_file(settings.html).find("Ending Topology: abV"), std::string::npos);
}

}  // namespace

}  // namespace floorplan
