// The report's lines on a benchmark's ending floorplan: its dead space and wirelength, the
// outline it fits or misses (sides equal to the outline's fit), the aspect ratio beyond its
// bounds (a ratio at a bound is within); and the report that did not reach its stream.
#include "run_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shape_curve.h"

namespace floorplan {

namespace {

// Only the box is set, with its corner at the origin and no modules, since the lines expected
// below follow from the box's sides alone.
placement of_sides(long double width, long double height) {
  placement layout;
  layout.bounding_box = {0, 0, width, height};
  return layout;
}

// Dead space is one less the blocks' area over the box's area, as a percentage: blocks of 75 in a
// 10 by 10 box leave 25 of 100, written 25.00 %.
TEST(RunReportTest, DeadSpaceIsTheShareOfTheBoxTheBlocksLeaveWithTheWirelengthWhenGiven) {
  struct dead_case {
    const char* name;
    long double block_area;
    long double width;
    long double height;
    std::optional<long double> wirelength;
    std::string lines;
  };
  // A box of no area would make that share a division by zero, and is expected to read 0.00 %.
  // Without a wirelength its line is left out altogether.
  const std::vector<dead_case> cases = {
      {"a quarter left", 75, 10, 10, std::nullopt, "Dead space: 25.00 %\n"},
      {"packed", 12, 4, 3, std::nullopt, "Dead space: 0.00 %\n"},
      {"rounded to two places", 2, 3, 1, std::nullopt, "Dead space: 33.33 %\n"},
      {"no box", 5, 0, 0, std::nullopt, "Dead space: 0.00 %\n"},
      {"with nets", 75, 10, 10, 12.5L, "Dead space: 25.00 %\nWirelength (HPWL): 12.5\n"},
  };
  for (const dead_case& each : cases) {
    SCOPED_TRACE(each.name);
    std::ostringstream out;
    write_dead_space_report(each.block_area, of_sides(each.width, each.height), each.wirelength,
                            out);
    EXPECT_EQ(out.str(), each.lines);
    // The stream's numbers after it are written as before.
    out.str("");
    // Emptying the string leaves the stream's format flags and precision as they are, so a fixed
    // notation of two places left behind by the report would show here as 0.33.
    out << 1.0L / 3;
    EXPECT_EQ(out.str(), "0.333333");
  }
}

TEST(RunReportTest, TheOutlineLinesSayWhetherTheFloorplanFits) {
  struct outline_case {
    const char* name;
    long double width;
    long double height;
    bool fits;
    std::string lines;
  };
  const fixed_outline outline{10, 20};
  // Each miss breaks one side only, so a check that overlooked either the width or the height
  // would fail a case. A miss also tells the floorplan's own sides.
  const std::vector<outline_case> cases = {
      {"inside", 9, 19, true, "Outline: 10 x 20\nFits: yes\n"},
      {"sides equal", 10, 20, true, "Outline: 10 x 20\nFits: yes\n"},
      {"too wide", 10.5L, 20, false, "Outline: 10 x 20\nFits: no (10.5 x 20)\n"},
      {"too high", 10, 21, false, "Outline: 10 x 20\nFits: no (10 x 21)\n"},
  };
  for (const outline_case& each : cases) {
    SCOPED_TRACE(each.name);
    const placement layout = of_sides(each.width, each.height);
    EXPECT_EQ(fits_outline(outline, layout), each.fits);
    std::ostringstream out;
    write_outline_report(outline, layout, out);
    EXPECT_EQ(out.str(), each.lines);
  }
}

TEST(RunReportTest, OnlyAFloorplanBeyondTheAspectBoundsGetsALine) {
  struct aspect_case {
    const char* name;
    aspect_bounds bounds;
    long double width;
    long double height;
    bool line;
  };
  // The ratio is width over height, and empty braces take the default bounds of 0.5 to 2: 3 by 1
  // gives 3, above them, and 1 by 3 gives a third, below them. Bounds of 1 to 4 admit the same 3.
  const std::vector<aspect_case> cases = {
      {"square", {}, 1, 1, false},
      {"at the upper bound", {}, 2, 1, false},
      {"at the lower bound", {}, 1, 2, false},
      {"too wide", {}, 3, 1, true},
      {"too high", {}, 1, 3, true},
      {"within bounds of its own", {1, 4}, 3, 1, false},
  };
  for (const aspect_case& each : cases) {
    SCOPED_TRACE(each.name);
    std::ostringstream out;
    write_aspect_report(each.bounds, of_sides(each.width, each.height), out);
    EXPECT_EQ(!out.str().empty(), each.line) << out.str();
  }
  std::ostringstream out;
  write_aspect_report({}, of_sides(3, 1), out);
  // The penalty is written through a stream of default format, so the expected text follows the
  // number's usual form: for a ratio of 3 it is (3 / 2) squared, 2.25.
  std::ostringstream penalty;
  penalty << aspect_penalty(3);
  EXPECT_EQ(out.str(),
            "Aspect ratio: 3, beyond the bounds 0.5 to 2: the Ending Cost is the area "
            "times a penalty of " +
                penalty.str() + " (see --aspect)\n");
}

TEST(RunReportTest, AReportThatDidNotReachItsStreamIsToldOnce) {
  std::ostringstream out;
  std::ostringstream err;
  out << "Ending Cost: 8\n";
  EXPECT_TRUE(report_written(out, "floorplan", err));
  EXPECT_EQ(err.str(), "");
  // A stream keeps its failbit until it is cleared, so setting it by hand stands for a write that
  // failed earlier. The error stream is still empty here, so the exact match below also shows that
  // the message comes once.
  out.setstate(std::ios::failbit);
  EXPECT_FALSE(report_written(out, "floorplan", err));
  EXPECT_EQ(err.str(), "floorplan: the report could not be written to standard output\n");
}

}  // namespace

}  // namespace floorplan
