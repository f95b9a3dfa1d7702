#include "thorough.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "anneal.h"
#include "console.h"
#include "geometry.h"
#include "lab.h"
#include "process.h"
#include "run_record.h"
#include "test_support.h"

namespace {

std::string value_after(const std::string& report, const std::string& head) {
  for (const std::string& line : lines_of(report)) {
    if (line.rfind(head, 0) == 0) return line.substr(head.size());
  }
  return "";
}

// A seeded search over the example: the ending placement is sound, its outline is the best
// floorplan's (the printed cost when it lies within the bounds), and it lies within them.
TEST(ThoroughTest, EndingFloorplanIsTheBestSeenAndSoundlyPlaced) {
  module_table modules;
  std::istringstream in(read_file(FLOORPLAN_EXAMPLE));
  read_modules(in, modules);
  ASSERT_EQ(thorough_fault(START_TOPOLOGY, modules.slots()), "");
  run_recorder record;
  std::ostringstream out;
  std::srand(3);
  anneal_thorough(START_TOPOLOGY, modules.slots(), out, std::rand, &record);
  const std::string ending = value_after(out.str(), "Ending Topology: ");
  EXPECT_EQ(record.ending().topology, ending);
  const placement& layout = record.ending().layout;
  expect_sound_geometry(layout, ending, modules.slots());
  const long double ratio = layout.outline.width / layout.outline.height;
  EXPECT_GE(ratio, MIN_ASPECT_RATIO);
  EXPECT_LE(ratio, MAX_ASPECT_RATIO);
  std::ostringstream area;
  area << layout.outline.width * layout.outline.height;
  EXPECT_EQ(area.str(), value_after(out.str(), "Ending Cost: "));
  ASSERT_FALSE(record.curve().empty());
  EXPECT_EQ(record.curve().back().best_area, record.ending().area);
  for (const step_point& point : record.curve()) EXPECT_GE(point.current_area, point.best_area);
}

TEST(ThoroughTest, ModulesWithoutAShapeAreNamed) {
  module_table modules;
  std::istringstream in("a 1 1 b 0 1 c 1 1");
  std::ostringstream warnings;
  read_modules(in, modules, warnings);
  EXPECT_EQ(thorough_fault("abVcV", modules.slots()),
            "the module 'b' has no positive finite shape");
  EXPECT_EQ(thorough_fault("adVcV", modules.slots()),
            "no module bears the name 'd' of the topology");
}

class ThoroughLabTest : public ProcessTest {
 protected:
  program_output lab(const std::vector<std::string>& arguments) const {
    return run(FLOORPLAN_LAB_EXE, arguments);
  }
};

TEST_F(ThoroughLabTest, SearchesRepeatAndTheClassicOneIsTheDefault) {
  write_input(read_file(FLOORPLAN_EXAMPLE));
  const program_output first =
      lab({"--seed", "8", "--search", "thorough", "--svg", "a.svg", "--placement", "a.csv"});
  const program_output again =
      lab({"--seed", "8", "--search", "thorough", "--svg", "b.svg", "--placement", "b.csv"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, again.out);
  EXPECT_EQ(read_file(work_dir() / "a.csv"), read_file(work_dir() / "b.csv"));
  EXPECT_NE(
      read_file(work_dir() / "a.svg").find("Area: " + value_after(first.out, "Ending Cost: ")),
      std::string::npos);

  const program_output plain = lab({"--seed", "8"});
  EXPECT_EQ(lab({"--seed", "8", "--search", "classic"}).out, plain.out);
  EXPECT_NE(plain.out, first.out);

  const program_output unknown = lab({"--seed", "8", "--search", "quick"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(
      unknown.err,
      "floorplan-lab: --search: quick not in {classic,thorough} (see floorplan-lab --help)\n");

  write_input("1 1 1\n");
  const program_output missing = lab({"--seed", "8", "--search", "thorough"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(lines_of(missing.err).back(),
            "floorplan-lab: --search thorough: no module bears the name '2' of the topology (see "
            "floorplan-lab --help)");
}

}  // namespace
