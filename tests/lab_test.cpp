// floorplan-lab through its built executable: the same run as floorplan's for a seed, its
// inputs and outputs, and every usage error.
#include "lab.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "anneal.h"
#include "console.h"
#include "floorplan.h"
#include "lab_options.h"
#include "process.h"
#include "progress_line.h"
#include "svg.h"
#include "test_support.h"

namespace floorplan {

namespace {

// What the library's run prints over the modules of `input` after seeding with `seed`.
std::string library_report(const std::string& input, unsigned seed,
                           const std::string& start = START_TOPOLOGY, bool shuffle = true) {
  module_table modules;
  std::istringstream in(input);
  std::ostringstream warnings;
  read_modules(in, modules, warnings);
  annealing_run run;
  run.start_topology = start;
  run.shuffle = shuffle;
  std::srand(seed);
  std::ostringstream out;
  anneal(run, modules.slots(), out);
  return out.str();
}

// `count` modules named from `names`, of varied sizes and shapes.
std::string module_file(const std::string& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += std::string(1, names[i]) + " " + std::to_string(4 + (i * 7) % 23) + " " +
            std::to_string(0.5 + static_cast<double>(i % 4) * 0.5) + "\n";
  }
  return text;
}

class LabTest : public ProcessTest {
 protected:
  [[nodiscard]] program_output lab(const std::vector<std::string>& arguments,
                                   const std::string& input = "",
                                   const std::string& stdout_path = "") const {
    return run(FLOORPLAN_LAB_EXE, arguments, input, stdout_path);
  }

  std::string example_ = read_file(FLOORPLAN_EXAMPLE);
};

TEST_F(LabTest, InputFromAnyPathOrStandardInputReadsTheSame) {
  write_input(example_);
  const std::string expected = lab({"--seed", "11"}).out;
  fs::create_directory(work_dir() / "elsewhere");
  write_file(work_dir() / "elsewhere" / "modules.txt", example_);
  fs::remove(work_dir() / "input_file.txt");

  const program_output by_path = lab({"--seed", "11", "--input", "elsewhere/modules.txt"});
  EXPECT_EQ(by_path.status, 0);
  EXPECT_EQ(by_path.out, expected);
  const program_output by_stdin = lab({"--seed=11", "--input", "-"}, example_);
  EXPECT_EQ(by_stdin.status, 0);
  EXPECT_EQ(by_stdin.out, expected);

  // Diagnostics name the input as the user gave it.
  const program_output short_stdin = lab({"--seed", "1", "--input", "-"}, "a 1\n");
  EXPECT_EQ(lines_of(short_stdin.err).at(0),
            "<stdin>:1: warning: module 'a': the input ends before its aspect ratio; the module "
            "is left out");
  write_file(work_dir() / "few.txt", "1 2 1\n");
  const program_output few = lab({"--seed", "1", "--input", "few.txt"});
  EXPECT_EQ(few.err.rfind("few.txt: warning: no module for the names 2, 3", 0), 0u) << few.err;
}

TEST_F(LabTest, UnseededRunTellsItsSeedSoThatItCanBeRepeated) {
  write_input(example_);
  const program_output result = lab({});
  EXPECT_EQ(result.status, 0);
  const std::string head = "floorplan-lab: seeded with ";
  ASSERT_EQ(result.err.rfind(head, 0), 0u) << result.err;
  const std::string seed =
      result.err.substr(head.size(), result.err.find(' ', head.size()) - head.size());
  EXPECT_EQ(result.err, head + seed + " (repeat the run with --seed " + seed + ")\n");
  EXPECT_EQ(lab({"--seed", seed}).out, result.out);
}

TEST_F(LabTest, WrongUsageRunsNothing) {
  write_input(example_);
  struct usage_case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string help = " (see floorplan-lab --help)\n";
  const usage_case cases[] = {
      {{"--bogus"}, "floorplan-lab: unknown option '--bogus'" + help},
      {{"--see", "7"}, "floorplan-lab: unknown option '--see'; did you mean --seed?" + help},
      {{"--sed=7"}, "floorplan-lab: unknown option '--sed'; did you mean --seed?" + help},
      {{"-seed", "7"}, "floorplan-lab: unknown option '-seed'; did you mean --seed?" + help},
      {{"--topo", "abV"},
       "floorplan-lab: unknown option '--topo'; did you mean --topology?" + help},
      {{"--svgg", "t.svg"}, "floorplan-lab: unknown option '--svgg'; did you mean --svg?" + help},
      {{"--inptu", "m.txt"},
       "floorplan-lab: unknown option '--inptu'; did you mean --input?" + help},
      {{"stray"}, "floorplan-lab: 'stray' is not an option; each option begins with --" + help},
      {{"--trace", "trace.csv", "--seed", "1", "extra"},
       "floorplan-lab: 'extra' is not an option; each option begins with --" + help},
      {{"--seed", "x"},
       "floorplan-lab: --seed: 'x' is not a whole number from 0 to 4294967295" + help},
      {{"--seed", "-1"},
       "floorplan-lab: --seed: '-1' is not a whole number from 0 to 4294967295" + help},
      {{"--seed", "4294967296"},
       "floorplan-lab: --seed: '4294967296' is not a whole number from 0 to 4294967295" + help},
      {{"--seed", "0x10"},
       "floorplan-lab: --seed: '0x10' is not a whole number from 0 to 4294967295" + help},
      {{"--search", "fast"},
       "floorplan-lab: --search: 'fast' is neither classic nor thorough" + help},
      {{"--all-modules", "--topology", "12V3V"},
       "floorplan-lab: --topology and --all-modules each choose the starting topology; give one "
       "of them" +
           help},
      {{"--all-modules=1"}, "floorplan-lab: --all-modules takes no value" + help},
      {{"--no-shuffle=yes"}, "floorplan-lab: --no-shuffle takes no value" + help},
      // Every option alike, given twice.
      {{"--seed", "1", "--seed", "2"}, "floorplan-lab: --seed is given more than once" + help},
      {{"--all-modules", "--all-modules"},
       "floorplan-lab: --all-modules is given more than once" + help},
      {{"--trace", "a.csv", "--trace=b.csv"},
       "floorplan-lab: --trace is given more than once" + help},
      {{"--search", "classic", "--search", "classic"},
       "floorplan-lab: --search is given more than once" + help},
      {{"--starts", "0"},
       "floorplan-lab: --starts: '0' is not a whole number from 1 to 1000000" + help},
      {{"--starts", "-2"},
       "floorplan-lab: --starts: '-2' is not a whole number from 1 to 1000000" + help},
      {{"--starts", "2x"},
       "floorplan-lab: --starts: '2x' is not a whole number from 1 to 1000000" + help},
      {{"--starts", "1000001"},
       "floorplan-lab: --starts: '1000001' is not a whole number from 1 to 1000000" + help},
      {{"--starts", ""},
       "floorplan-lab: --starts: '' is not a whole number from 1 to 1000000" + help},
      {{"--starts", "3", "--jobs", "0"},
       "floorplan-lab: --jobs: '0' is not a whole number from 1 to 1000000" + help},
      {{"--starts", "3", "--jobs", "-1"},
       "floorplan-lab: --jobs: '-1' is not a whole number from 1 to 1000000" + help},
      {{"--starts", "3", "--jobs", "many"},
       "floorplan-lab: --jobs: 'many' is not a whole number from 1 to 1000000" + help},
      {{"--jobs", "2"}, "floorplan-lab: --jobs requires --starts or --multilevel" + help},
      {{"--summary", "summary.csv"}, "floorplan-lab: --summary requires --starts" + help},
      {{"--seed", "4294967294", "--starts", "3", "--summary", "summary.csv"},
       "floorplan-lab: --starts: the seeds from 4294967294 would run past 4294967295" + help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const program_output result = lab(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
  EXPECT_FALSE(fs::exists(work_dir() / "trace.csv"));
  EXPECT_FALSE(fs::exists(work_dir() / "summary.csv"));
}

// Found by a new user: "--svg --all-modules" wrote a picture named --all-modules, and an
// empty file name was silently no output at all.
TEST_F(LabTest, OptionsMissingTheirValuesAreRefused) {
  write_input(example_);
  const struct {
    const char* option;
    const char* value;
  } options[] = {
      {"--seed", "a whole number N from 0 to 4294967295"},
      {"--input", "a file name"},
      {"--trace", "a file name"},
      {"--placement", "a file name"},
      {"--svg", "a file name"},
      {"--topology", "a postfix expression"},
      {"--search", "classic or thorough"},
  };
  const std::string help = " (see floorplan-lab --help)\n";
  for (const auto& option : options) {
    SCOPED_TRACE(option.option);
    const std::string needs =
        std::string("floorplan-lab: ") + option.option + " needs " + option.value;
    const bool file = std::string(option.value) == "a file name";
    const struct {
      std::vector<std::string> arguments;
      std::string message;
    } cases[] = {
        {{"--all-modules", option.option}, needs + help},
        {{option.option, "--all-modules"},
         needs + ", but '--all-modules' is an option" +
             (file ? "; for a file of that name, write ./--all-modules" : "") + help},
        {{option.option, "--seed=3"},
         needs + ", but '--seed=3' is an option" +
             (file ? "; for a file of that name, write ./--seed=3" : "") + help},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.arguments));
      const program_output result = lab(c.arguments);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.message);
    }
    if (file) {
      for (const std::vector<std::string>& empty :
           {std::vector<std::string>{option.option, ""}, {std::string(option.option) + "="}}) {
        const program_output result = lab(empty);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, std::string("floorplan-lab: ") + option.option +
                                  ": the file name is empty" + help);
      }
    }
  }
  EXPECT_FALSE(fs::exists(work_dir() / "--all-modules"));
  EXPECT_FALSE(fs::exists(work_dir() / "--seed=3"));

  // A file whose name begins with -- is still one, written as a path.
  const program_output odd = lab({"--seed", "1", "--svg", "./--odd.svg", "--trace", "-t.csv"});
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.err, "");
  EXPECT_TRUE(fs::exists(work_dir() / "--odd.svg"));
  EXPECT_TRUE(fs::exists(work_dir() / "-t.csv"));
}

// Found by fuzzing: an argument with a line end broke the one line of a usage error, and its
// control characters went to the terminal as they were.
TEST(LabOptionsTest, UsageErrorIsOneLineWhateverTheArguments) {
  const char* argv[] = {"floorplan-lab", "stray\nline\x1b[2J", nullptr};
  const lab_command command = parse_lab_options(LAB_NAME, 2, argv);
  EXPECT_FALSE(command.run);
  EXPECT_EQ(command.status, 2);
  EXPECT_EQ(command.err,
            "floorplan-lab: 'stray\\nline\\x1b[2J' is not an option; each option begins with -- "
            "(see floorplan-lab --help)");
}

// Found by fuzzing: the refusal of a topology echoed its line ends.
TEST(LabOptionsTest, TopologyFaultIsOneLine) {
  module_table modules;
  modules.add().set('a', 1, 1);
  const auto fault = topology_fault("a\nV", modules.slots());
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(
      *fault,
      "the topology \"a\\nV\" holds the character code 10 at position 2, which is not a name");
}

TEST_F(LabTest, HelpAndVersion) {
  const program_output help = lab({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--seed N", "--input FILE", "--trace FILE", "--placement FILE",
                             "--svg FILE", "--topology EXPR", "--all-modules", "--starts K",
                             "--jobs N", "--summary FILE", "--version", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const program_output version = lab({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("floorplan-lab ", 0), 0u);
}

TEST_F(LabTest, FilesThatCannotBeReadOrWrittenFailWithStatusOne) {
  write_input(example_);
  fs::create_directory(work_dir() / "folder");
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--input", "missing.txt"},
       "floorplan-lab: missing.txt: cannot open it: No such file or directory\n"},
      {{"--input", "folder"}, "floorplan-lab: folder: cannot read it: Is a directory\n"},
      {{"--seed", "1", "--trace", "no/such/folder/trace.csv"},
       "floorplan-lab: no/such/folder/trace.csv: cannot open it for writing: No such file or "
       "directory\n"},
      {{"--seed", "1", "--svg", "no/such/folder/run.svg"},
       "floorplan-lab: no/such/folder/run.svg: cannot open it for writing: No such file or "
       "directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const program_output result = lab(c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.error);
  }

  const program_output full = lab({"--seed", "1"}, "", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "floorplan-lab: the report could not be written to standard output\n");
}

// The area and the aspect ratio of the floorplan of `topology`, evaluated afresh.
struct evaluated_shape {
  long double area;
  long double aspect_ratio;
};
evaluated_shape evaluate_afresh(const std::string& topology, node* const* modules) {
  tree root;
  create_tree(&root, topology, modules);
  cost(&root, topology, modules);
  return {root.block->x[0] * root.block->y[0], root.block->x[0] / root.block->y[0]};
}

// Each row against the run: the candidate's area and aspect ratio are its topology's evaluated
// again, the temperature cools by the factor at each step, an accepted row's current area is its
// own and lies within the bounds, a turned-down row keeps the current area, and the last row
// accepted is the ending report.
TEST_F(LabTest, TraceRowsAreTheRunsSteps) {
  write_input(example_);
  module_table modules;
  std::istringstream in(example_);
  read_modules(in, modules);
  const program_output result = lab({"--seed", "5", "--trace", "trace.csv"});
  ASSERT_EQ(result.status, 0);
  const auto rows = lines_of(read_file(work_dir() / "trace.csv"));
  ASSERT_EQ(rows.size(), 1u + 20713u);
  EXPECT_EQ(rows[0], "step,temperature,topology,area,aspect_ratio,accepted,current_area");
  // The cooling factor is the double 0.999 widened, not the long double nearest 0.999 (which
  // would make the second temperature 99900).
  EXPECT_EQ(fields_of(rows[1])[1], "100000");
  EXPECT_EQ(fields_of(rows[2])[1], "99899.999999999999915");
  EXPECT_EQ(fields_of(rows.back())[1], "0.00010009033355262379243");

  long double temperature = INITIAL_TEMPERATURE;
  long double current_area =
      std::strtold(value_after(result.out, "Initial Cost: ").c_str(), nullptr);
  const long double printed_initial = current_area;
  int accepted_rows = 0;
  int rejected_smaller = 0;
  std::string accepted_topology;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    const auto fields = fields_of(rows[i]);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0], std::to_string(i));
    EXPECT_EQ(std::strtold(fields[1].c_str(), nullptr), temperature);
    ASSERT_TRUE(is_valid_topology(fields[2]));
    const evaluated_shape candidate = evaluate_afresh(fields[2], modules.slots());
    const long double area = std::strtold(fields[3].c_str(), nullptr);
    const long double ratio = std::strtold(fields[4].c_str(), nullptr);
    EXPECT_EQ(area, candidate.area);
    EXPECT_EQ(ratio, candidate.aspect_ratio);
    const long double row_current = std::strtold(fields[6].c_str(), nullptr);
    if (fields[5] == "1") {
      ++accepted_rows;
      accepted_topology = fields[2];
      EXPECT_EQ(row_current, area);
      EXPECT_GE(ratio, MIN_ASPECT_RATIO);
      EXPECT_LE(ratio, MAX_ASPECT_RATIO);
    } else {
      ASSERT_EQ(fields[5], "0");
      EXPECT_EQ(row_current, current_area);
      const bool within = ratio >= MIN_ASPECT_RATIO && ratio <= MAX_ASPECT_RATIO;
      // A smaller floorplan within the bounds is always accepted.
      EXPECT_FALSE(area < current_area && within);
      if (area < current_area) ++rejected_smaller;
    }
    current_area = row_current;
    temperature *= COOLING_FACTOR;
  }
  EXPECT_GT(accepted_rows, 100);
  EXPECT_GT(rejected_smaller, 0);  // turned down for their aspect ratio alone
  EXPECT_NE(current_area, printed_initial);
  std::ostringstream ending;
  ending << current_area;
  EXPECT_EQ(ending.str(), value_after(result.out, "Ending Cost: "));
  EXPECT_EQ(accepted_topology, value_after(result.out, "Ending Topology: "));
}

TEST_F(LabTest, AllModulesAnnealsModuleSetsOfAnySize) {
  const std::string names = "ABCDEFGIJKLMNOPQRSTUWXYZmnopqrstuvw";  // 35 names, no H or V
  for (const std::size_t count : {3U, 20U, 35U}) {
    SCOPED_TRACE(count);
    const std::string file = module_file(names.substr(0, count));
    write_input(file);
    const program_output result = lab({"--seed", "3", "--all-modules"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::string chain = names.substr(0, 2) + "V";
    for (std::size_t i = 2; i < count; ++i) chain += std::string(1, names[i]) + "V";
    EXPECT_EQ(result.out, library_report(file, 3, chain));

    module_table modules;
    std::istringstream in(file);
    read_modules(in, modules);
    EXPECT_EQ(topology_fault(value_after(result.out, "Ending Topology: "), modules.slots()),
              std::nullopt);
    EXPECT_GT(std::strtold(value_after(result.out, "Ending Cost: ").c_str(), nullptr), 0);
  }
}

TEST_F(LabTest, TopologyOptionStartsFromTheGivenExpression) {
  write_input(example_);
  const program_output plain = lab({"--seed", "9"});
  EXPECT_EQ(lab({"--seed", "9", "--topology", START_TOPOLOGY}).out, plain.out);

  // An earlier run's ending topology starts the next one.
  const std::string ending = value_after(plain.out, "Ending Topology: ");
  const program_output again = lab({"--seed", "10", "--topology", ending});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, library_report(example_, 10, ending));

  // Without the shuffle it goes on from there: the initial floorplan is the earlier ending one.
  for (const char* search : {"classic", "thorough"}) {
    SCOPED_TRACE(search);
    const program_output on =
        lab({"--seed", "10", "--topology", ending, "--no-shuffle", "--search", search});
    EXPECT_EQ(on.status, 0);
    EXPECT_EQ(on.err, "");
    EXPECT_EQ(value_after(on.out, "Initial Topology: "), ending);
  }
  const program_output on = lab({"--seed", "10", "--topology", ending, "--no-shuffle"});
  EXPECT_EQ(value_after(on.out, "Initial Cost: "), value_after(plain.out, "Ending Cost: "));
  EXPECT_EQ(on.out, library_report(example_, 10, ending, false));
}

TEST_F(LabTest, StartingTopologiesThatCannotRunAreRefused) {
  struct refusal_case {
    std::string input;
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string help = " (see floorplan-lab --help)\n";
  const std::string abcd = "a 1 1\nb 2 1\nc 3 1\nd 4 1\n";
  const std::string thirty_six(36, 'x');
  const refusal_case cases[] = {
      {abcd,
       {"--topology", "abVVc"},
       "floorplan-lab: --topology: the topology \"abVVc\" is not a valid postfix expression: an "
       "operator at position 4 has only one operand" +
           help},
      {abcd,
       {"--topology", "Habc"},
       "floorplan-lab: --topology: the topology \"Habc\" is not a valid postfix expression: an "
       "operator at position 1 has no operands" +
           help},
      {abcd,
       {"--topology", "abHc"},
       "floorplan-lab: --topology: the topology \"abHc\" is not a valid postfix expression: 3 "
       "names need 2 operators, found 1" +
           help},
      {abcd,
       {"--topology", "ab Vc"},
       "floorplan-lab: --topology: the topology \"ab Vc\" holds a space at position 3, which is "
       "not a name" +
           help},
      {abcd,
       {"--topology", "abV\tcH"},
       "floorplan-lab: --topology: the topology \"abV\\tcH\" holds the character code 9 at "
       "position 4, which is not a name" +
           help},
      {abcd,
       {"--topology", "abcV"},
       "floorplan-lab: --topology: the topology \"abcV\" is not a valid postfix expression: 3 "
       "names need 2 operators, found 1" +
           help},
      {abcd,
       {"--topology", "abVeH"},
       "floorplan-lab: --topology: the topology \"abVeH\" names 'e' at position 4, which no "
       "module of the input bears" +
           help},
      {abcd,
       {"--topology", "abVaH"},
       "floorplan-lab: --topology: the topology \"abVaH\" repeats the name 'a' at positions 1 "
       "and 4" +
           help},
      {abcd,
       {"--topology", "abV"},
       "floorplan-lab: --topology: the topology \"abV\" has 2 names; it needs 3 to 35" + help},
      {abcd, {"--topology", ""}, "floorplan-lab: --topology: the topology \"\" is empty" + help},
      {abcd,
       {"--topology", "abcdefghijklmnopqrstuvwxyz0123456789" + std::string(35, 'V')},
       "floorplan-lab: --topology: the topology \"abcdefghijklmnopqrstuvwxyz0123456789" +
           std::string(35, 'V') + "\" has 36 names; it needs 3 to 35" + help},
      {"a 1 1\nb 2 1\n",
       {"--all-modules"},
       "floorplan-lab: --all-modules needs 3 modules at least; the input has 2" + help},
      {"a 1 1\nH 2 1\nc 3 1\n",
       {"--all-modules"},
       "floorplan-lab: --all-modules: the module 'H' cannot stand in a topology (H and V are its "
       "operators)" +
           help},
      {"a 1 1\nb 2 1\na 3 1\n",
       {"--all-modules"},
       "floorplan-lab: --all-modules: the name 'a' is borne by two modules" + help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    write_input(c.input);
    const program_output result = lab(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The reader's own warnings may come first; the refusal is the last line.
    const auto lines = lines_of(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back() + "\n", c.message);
  }
}

// The placement's bounding box and the picture's captions give the areas
// that the report prints.
TEST_F(LabTest, PlacementAndPictureAgreeWithTheReport) {
  write_input(example_);
  for (const unsigned seed : {2U, 71U}) {
    SCOPED_TRACE(seed);
    const program_output result =
        lab({"--seed", std::to_string(seed), "--placement", "placement.csv", "--svg", "run.svg"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    const auto rows = lines_of(read_file(work_dir() / "placement.csv"));
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0], "name,x,y,width,height,turned");
    long double right = 0;
    long double top = 0;
    std::string names;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const auto fields = fields_of(rows[i]);
      ASSERT_EQ(fields.size(), 6u) << rows[i];
      names += fields[0];
      right = std::max(right, std::strtold(fields[1].c_str(), nullptr) +
                                  std::strtold(fields[3].c_str(), nullptr));
      top = std::max(
          top, std::strtold(fields[2].c_str(), nullptr) + std::strtold(fields[4].c_str(), nullptr));
    }
    std::string topology_names;
    for (const char c : value_after(result.out, "Ending Topology: ")) {
      if (c != 'H' && c != 'V') topology_names += c;
    }
    EXPECT_EQ(names, topology_names);
    std::ostringstream box_area;
    box_area << right * top;
    EXPECT_EQ(box_area.str(), value_after(result.out, "Ending Cost: "));

    const std::string svg = read_file(work_dir() / "run.svg");
    const std::string check = "xmllint --noout '" + (work_dir() / "run.svg").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    for (const char* head : {"Initial Cost: ", "Ending Cost: "}) {
      EXPECT_NE(svg.find("Area: " + value_after(result.out, head) + ", of which dead space"),
                std::string::npos)
          << head;
    }
  }
}

// The reader's warnings go to standard error only: for each slip the report is the run over
// the table as read, and a byte order mark changes nothing at all.
TEST_F(LabTest, SlipsInTheInputChangeOnlyTheWarnings) {
  const std::string slips[] = {"1 12.0 1.5\n2 8.0\n3 20.0 1.25\n4 6.0 0.75\n",
                               "3 7 1,5\na 2 0.5x\n", "a 1-5 2\n3 0x10 1\n",
                               "1 1e-4900 1e100\nm 2 2\n", "a 1 1\rb 2\r3 4 1\r"};
  for (const std::string& slip : slips) {
    SCOPED_TRACE(slip);
    write_input(slip);
    const program_output result = lab({"--seed", "4"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err, "");
    EXPECT_EQ(result.out, library_report(slip, 4));
  }
  write_input(example_);
  const std::string plain = lab({"--seed", "4"}).out;
  write_input("\xef\xbb\xbf" + example_);
  const program_output marked = lab({"--seed", "4"});
  EXPECT_EQ(marked.out, plain);
  EXPECT_EQ(marked.err, "");
}

// Reports pinned from the program as it was before its evaluation was made faster, on the
// example, on degenerate modules (zero, negative and underflowing shapes, a repeated name, a
// name with no module) and on repeated names with extreme sizes: the same draws must give the
// same text, to the last digit and the sign of a NaN.
TEST_F(LabTest, RunsPrintWhatThePlainEvaluationPrinted) {
  const std::string degenerate =
      "1 12 1.5\n2 0 1\n3 -4 -1\n4 6 0\n5 15 2\n5 9 1\n7 24 1.5\n8 4.5 0.5\n9 10 0.8\na 16 1\nb 30 "
      "1.2\nc 7.5 1.5\nd 5 0.6\ne 18 2\nf 11 0.9\ng 14 1.4\ni 9.5 0.7\nj 22 1.1\nk 6.5 1.3\nl 13 "
      "0.5\n6 1e-4900 1e100\n";
  const std::string repeated =
      "1 12 1.5\n2 8 0.5\n3 20 1.25\n4 6 0.75\n5 15 2\n6 9 1\n7 24 1.5\n8 4.5 0.5\n9 10 0.8\na 16 "
      "1\nb 30 1.2\nc 7.5 1.5\nd 5 0.6\ne 18 2\nf 11 0.9\ng 14 1.4\ni 9.5 0.7\nj 22 1.1\nk 6.5 "
      "1.3\nl 13 0.5\n1 1e-30 1\n2 1e30 4\n3 1 1\n";
  struct pinned_case {
    const std::string* input;
    const char* seed;
    const char* report;
  };
  const pinned_case cases[] = {
      {&example_, "1",
       "\nInitial Topology: i681Vja75V2VVHHHegd34cVkVbHHVfHHlHV9VVH\nInitial Cost: "
       "777.53\n\nEnding Topology: 2iH9Hfg5HHekHjHVVd8HcbHH74H16HaHV3lVHVH\nEnding Cost: "
       "424.695\n\n"},
      {&example_, "7",
       "\nInitial Topology: ilHbH2Vejd3VH9H4HH8fHc5VaHgHV1H7kVV6HHH\nInitial Cost: "
       "928.505\n\nEnding Topology: lfgHH8k45ViV1VVH2V937VVab6cjVdHHVeVVHHV\nEnding Cost: "
       "433.64\n\n"},
      {&example_, "4294967295",
       "\nInitial Topology: ebV13jfHVidVHVa9lH5472HHHHkH8cV6HVHVgHV\nInitial Cost: "
       "999.746\n\nEnding Topology: e57HgVV3V8H29kiVHHV14fHlajVV6VVcbVHVdHH\nEnding Cost: "
       "437.62\n\n"},
      {&degenerate, "2",
       "\nInitial Topology: bik948gHHHVHdHV1V5f6a2VVVcV7eHVlHj3VVVV\nInitial Cost: -nan\n\nEnding "
       "Topology: bik948gHHHVHdHV1V5f6a2VVVcV7eHVlHj3VVVV\nEnding Cost: -nan\n\n"},
      {&degenerate, "3",
       "\nInitial Topology: l1VdVeH35c94iHVagV67VkVfVjH8HVV2bHHHVHV\nInitial Cost: inf\n\nEnding "
       "Topology: fk9aVbHg2VV6Vc35eVljVH4HHH78VdVV1iVVVHV\nEnding Cost: 68.0155\n\n"},
      {&repeated, "5",
       "\nInitial Topology: 5d396ViHVf8HHVHlVgeHcbHVak2jHVVHH7V1H4V\nInitial Cost: 1e+30\n\nEnding "
       "Topology: 5d396ViHVf8HHVHlVgeHcbHVak2jHVVHH7V1H4V\nEnding Cost: 1e+30\n\n"},
      {&repeated, "6",
       "\nInitial Topology: agcVlV3diH59HVVbeV4fHHVHH7812HV6jkVHVVH\nInitial Cost: 1e+30\n\nEnding "
       "Topology: agcVlV3diH59HVVbeV4fHHVHH7812HV6jkVHVVH\nEnding Cost: 1e+30\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    write_input(*c.input);
    const program_output result = lab({"--seed", c.seed});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.report);
  }
}

class ThoroughLabTest : public ProcessTest {
 protected:
  [[nodiscard]] program_output lab(const std::vector<std::string>& arguments) const {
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
  EXPECT_EQ(unknown.err,
            "floorplan-lab: --search: 'quick' is neither classic nor thorough (see floorplan-lab "
            "--help)\n");

  write_input("1 1 1\n");
  const program_output missing = lab({"--seed", "8", "--search", "thorough"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(lines_of(missing.err).back(),
            "floorplan-lab: --search thorough: no module bears the name '2' of the topology (see "
            "floorplan-lab --help)");
}

// The seven modules of examples/own_modules.txt.
const char* const OWN_MODULES =
    "A 40 1.0\nB 25 2.0\nC 18 0.5\nD 30 1.5\nE 12 0.75\nF 22 1.2\nG 16 0.6\n";

// Reports pinned for the seed and the input: the example, seven modules of the lab's own (their
// ending has repeated cuts, written by the last stage as its curves took them), and three thin
// modules that no floorplan fits within the aspect bounds, so that the penalty decides. A change
// of the search that changes one says so.
TEST_F(ThoroughLabTest, PinnedRunsPrintTheirReports) {
  struct pinned_case {
    std::string input;
    std::vector<std::string> arguments;
    const char* report;
  };
  const std::string example = read_file(FLOORPLAN_EXAMPLE);
  const pinned_case cases[] = {
      {example,
       {"--seed", "1"},
       "\nInitial Topology: i681Vja75V2VVHHHegd34cVkVbHHVfHHlHV9VVH\nInitial Cost: 639.803\n\n"
       "Ending Topology: f8V9cVVlk6HV5HgjHVHb3VHea2V7i4Vd1VHHHHV\nEnding Cost: 267.805\n\n"},
      {example,
       {"--seed", "2"},
       "\nInitial Topology: bik948gHHHVHdHV1V5f6a2VVVcV7eHVlHj3VVVV\nInitial Cost: 1234.88\n\n"
       "Ending Topology: 6fHcH95Vb7VHVliHVa3Hj2k4HVHd1H8gHVeHVVH\nEnding Cost: 266.863\n\n"},
      {OWN_MODULES,
       {"--seed", "1", "--all-modules"},
       "\nInitial Topology: BCDEVVGHFAVVH\nInitial Cost: 281.231\n\n"
       "Ending Topology: BAVDGFHVCEVHH\nEnding Cost: 174.512\n\n"},
      {"a 1 100\nb 2 100\nc 3 100\n",
       {"--seed", "1", "--all-modules"},
       "\nInitial Topology: baHcH\nInitial Cost: 248.363\n\n"
       "Ending Topology: cbVaH\nEnding Cost: 174.205\n\n"},
  };
  for (const pinned_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    write_input(c.input);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--search", "thorough"});
    const program_output result = lab(arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.report);
  }
}

// The placement and the picture of one pinned run, byte for byte. The picture is the file
// tests/data/thorough-own-modules-seed-1.svg; a change that means to change it writes it anew:
// in a folder whose input_file.txt holds examples/own_modules.txt,
// floorplan-lab --seed 1 --search thorough --all-modules --svg thorough-own-modules-seed-1.svg
TEST_F(ThoroughLabTest, PinnedRunDrawsAndPlacesItsEndingFloorplan) {
  write_input(OWN_MODULES);
  const program_output result = lab({"--seed", "1", "--search", "thorough", "--all-modules",
                                     "--placement", "placement.csv", "--svg", "run.svg"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(
      read_file(work_dir() / "placement.csv"),
      "name,x,y,width,height,turned\n"
      "B,0,0,3.535533905932737622,7.0710678118654752443,1\n"
      "A,3.5355339059327377527,0,6.324555320336758664,6.324555320336758664,0\n"
      "D,0,7.0710678118654755053,4.472135954999579393,6.708203932499369089,1\n"
      "G,4.47213595499957961,7.0710678118654755053,5.1639777949432225136,3.098386676965933508,"
      "1\n"
      "F,4.47213595499957961,10.1694544888314091224,5.138093031466051608,4.28174419288837634,"
      "0\n"
      "C,0,14.451198681719785277,6,3,1\n"
      "E,6,14.451198681719785277,4,3,1\n");
  const std::string pinned = read_file(FLOORPLAN_TEST_DATA "/thorough-own-modules-seed-1.svg");
  ASSERT_FALSE(pinned.empty());
  EXPECT_TRUE(read_file(work_dir() / "run.svg") == pinned)
      << "the picture differs from tests/data/thorough-own-modules-seed-1.svg";
}

// Seven modules of varied shapes: runs over them are short.
constexpr const char* SEVEN_MODULES =
    "A 12 1.5\nB 8 0.5\nC 20 1.25\nD 6 3\nE 15 2\nF 9 1\nG 24 0.3\n";

// The summary without its last column, the seconds, which no two runs share.
std::string summary_without_seconds(const std::string& summary) {
  std::string kept;
  for (const std::string& line : lines_of(summary)) kept += line.substr(0, line.rfind(',')) + "\n";
  return kept;
}

// Every output of many starts is the same byte for byte whatever the number of threads, and is
// that of the start reported: its seed alone writes the same report, trace and placement.
TEST_F(LabTest, StartsWriteTheSameFilesWhateverTheJobs) {
  write_input(SEVEN_MODULES);
  // The thorough search's trace costs it much more than the other outputs; the searches tell
  // their outputs through the same seam.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool trace;
  } cases[] = {
      {"classic", {"--seed", "11", "--all-modules"}, true},
      {"thorough", {"--seed", "0", "--search", "thorough", "--all-modules"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> files = {"placement.csv", "run.svg", "trace.csv"};
    std::vector<std::string> outputs = {"--placement", "placement.csv", "--svg", "run.svg"};
    if (c.trace) {
      outputs.insert(outputs.end(), {"--trace", "trace.csv"});
    } else {
      files.pop_back();
    }
    std::vector<std::string> first;
    for (const char* jobs : {"1", "2", "3"}) {
      SCOPED_TRACE(jobs);
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), outputs.begin(), outputs.end());
      arguments.insert(arguments.end(),
                       {"--starts", "3", "--jobs", jobs, "--summary", "summary.csv"});
      const program_output result = lab(arguments);
      ASSERT_EQ(result.status, 0) << result.err;
      std::vector<std::string> written = {
          result.out, result.err, summary_without_seconds(read_file(work_dir() / "summary.csv"))};
      for (const std::string& file : files) written.push_back(read_file(work_dir() / file));
      if (first.empty()) {
        first = written;
      } else {
        for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], first[i]) << i;
      }
    }
    // The start reported, repeated alone.
    const std::string head = "floorplan-lab: reported the start seeded with ";
    ASSERT_EQ(first[1].rfind(head, 0), 0u) << first[1];
    const std::string seed = first[1].substr(head.size(), first[1].find(',') - head.size());
    std::vector<std::string> arguments = c.arguments;
    arguments[1] = seed;
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    const program_output alone = lab(arguments);
    ASSERT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out, first[0]);
    EXPECT_EQ(read_file(work_dir() / "placement.csv"), first[3]);
    if (c.trace) {
      EXPECT_EQ(read_file(work_dir() / "trace.csv"), first[5]);
    }
    // The picture of many starts charts them all and rings the one reported.
    // The least cost lies lowest: the ringed dot has the largest y.
    const std::string& svg = first[4];
    const std::regex dot(
        R"re(<circle cx="[0-9.]+" cy="([0-9.]+)" r="[0-9.]+" class="start( reported-start)?"/>)re");
    std::vector<std::pair<double, bool>> dots;
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), dot);
         match != std::sregex_iterator(); ++match) {
      dots.emplace_back(std::stod((*match)[1]), (*match)[2].matched);
    }
    ASSERT_EQ(dots.size(), 3u);
    std::sort(dots.begin(), dots.end());
    EXPECT_TRUE(dots.back().second);
    EXPECT_FALSE(dots[0].second || dots[1].second);
    EXPECT_NE(svg.find("the start drawn above, seed " + seed), std::string::npos);
    write_file(work_dir() / "starts.svg", svg);
    const std::string check = "xmllint --noout '" + (work_dir() / "starts.svg").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

// Start i of K is the run of seed S + i alone, and the report is the one of least ending cost.
TEST_F(LabTest, StartsReportTheBestOfTheLoneRuns) {
  write_input(SEVEN_MODULES);
  const program_output result =
      lab({"--seed", "40", "--all-modules", "--starts", "4", "--summary", "summary.csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto rows = lines_of(read_file(work_dir() / "summary.csv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "seed,initial_cost,ending_cost,dead_space,seconds");
  std::string best_report;
  long double best_cost = HUGE_VALL;
  for (unsigned i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::string report = library_report(SEVEN_MODULES, 40 + i, "ABVCVDVEVFVGV");
    const auto fields = fields_of(rows[i + 1]);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], std::to_string(40 + i));
    const long double ending = std::strtold(fields[2].c_str(), nullptr);
    for (const auto& [column, head] :
         {std::pair{1, "Initial Cost: "}, std::pair{2, "Ending Cost: "}}) {
      std::ostringstream printed;
      printed << std::strtold(fields[static_cast<std::size_t>(column)].c_str(), nullptr);
      EXPECT_EQ(printed.str(), value_after(report, head));
    }
    const long double dead = std::strtold(fields[3].c_str(), nullptr);
    EXPECT_GT(dead, 0);
    EXPECT_LT(dead, 1);
    if (ending < best_cost) {
      best_cost = ending;
      best_report = report;
    }
  }
  EXPECT_EQ(result.out, best_report);
}

// Found by a new user: "A 1e617 1" was refused for having no positive finite shape, though
// only its area overflows a double. The refusal says what is out of range. (Through the built
// program: valgrind computes long double at double precision.)
TEST_F(ThoroughLabTest, RefusalSaysWhatIsOutOfRange) {
  const struct {
    const char* module;
    const char* fault;
  } out_of_range[] = {
      {"A 1e617 1",
       "the module 'A' is 3.16228e+308 by 3.16228e+308, outside the sides it can take "
       "(4.94066e-324 to 1.79769e+308)"},
      {"A 1e-700 1",
       "the module 'A' is 1e-350 by 1e-350, outside the sides it can take (4.94066e-324 to "
       "1.79769e+308)"},
  };
  for (const auto& c : out_of_range) {
    SCOPED_TRACE(c.module);
    write_input(std::string(c.module) + "\nB 1 1\nC 1 1\n");
    const program_output refused = lab({"--all-modules", "--search", "thorough"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(lines_of(refused.err).back(), std::string("floorplan-lab: --search thorough: ") +
                                                c.fault + " (see floorplan-lab --help)");
  }
}

// Files the lab must never lose: two outputs into one file mixed them, an output over the
// module file replaced it, and one into the standard output wrote over the report.
TEST_F(LabTest, OutputsIntoOneFileTheInputOrTheReportAreRefused) {
  write_input(example_);
  write_file(work_dir() / "io.txt", example_);
  write_file(work_dir() / "keep.csv", "keep");
  fs::create_hard_link(work_dir() / "keep.csv", work_dir() / "link.csv");
  fs::create_directory(work_dir() / "sub");
  const std::string stdin_file = (root_ / "stdin").string();
  const std::string help = " (see floorplan-lab --help)\n";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--trace", "same.csv", "--placement", "same.csv"},
       "floorplan-lab: --trace and --placement both name 'same.csv'" + help},
      {{"--placement", "same.csv", "--svg", "sub/../same.csv"},
       "floorplan-lab: --placement and --svg name the same file, 'same.csv' and "
       "'sub/../same.csv'" +
           help},
      {{"--trace", "keep.csv", "--svg", "link.csv"},
       "floorplan-lab: --trace and --svg name the same file, 'keep.csv' and 'link.csv'" + help},
      {{"--input", "io.txt", "--trace", "io.txt"},
       "floorplan-lab: --trace 'io.txt' is the module file that the run reads; writing it would "
       "lose the modules" +
           help},
      {{"--input", "-", "--svg", stdin_file},
       "floorplan-lab: --svg '" + stdin_file +
           "' is the module file that the run reads; writing it would lose the modules" + help},
      {{"--placement", "/dev/stdout"},
       "floorplan-lab: --placement '/dev/stdout' is the standard output, which holds the report" +
           help},
      {{"--trace", "-"},
       "floorplan-lab: --trace: '-' would be standard output, which holds the report; for a file "
       "named -, write ./-" +
           help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const program_output result = lab(c.arguments, example_);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(read_file(work_dir() / "io.txt"), example_);
    EXPECT_EQ(read_file(work_dir() / "keep.csv"), "keep");
    EXPECT_FALSE(fs::exists(work_dir() / "same.csv"));
  }
  // The null device loses nothing, however many outputs go there.
  const program_output discarded =
      lab({"--seed", "1", "--trace", "/dev/null", "--svg", "/dev/null"}, "", "/dev/null");
  EXPECT_EQ(discarded.status, 0);
  EXPECT_EQ(discarded.err, "");
}

// Found by a new user: a run stopped by an unwritable picture left the existing trace empty.
TEST_F(LabTest, RunThatDoesNotGoAheadTouchesNoFile) {
  write_input(example_);
  write_file(work_dir() / "keep.csv", "keep");
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"--svg", "nodir/x.svg", "--trace", "keep.csv"}, 1},
      {{"--trace", "keep.csv", "--placement", "nodir/p.csv"}, 1},
      {{"--trace", "keep.csv", "--input", "missing.txt"}, 1},
      {{"--trace", "keep.csv", "--topology", "12V"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(lab(c.arguments).status, c.status);
    EXPECT_EQ(read_file(work_dir() / "keep.csv"), "keep");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(work_dir())) {
      files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"input_file.txt", "keep.csv"}));
  }
}

// A write that fails part way leaves the old file whole, and says why.
TEST_F(LabTest, FailedWritesKeepTheOldFileAndGiveTheReason) {
  write_input(example_);
  for (const char* option : {"--trace", "--placement", "--svg"}) {
    SCOPED_TRACE(option);
    write_file(work_dir() / "old", "old");
    fs::permissions(work_dir() / "old",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    file_size_limit_ = 100;
    // The report goes where no limit reaches it.
    const program_output limited = lab({"--seed", "1", option, "old"}, "", "/dev/null");
    file_size_limit_ = 0;
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err, "floorplan-lab: old: writing it failed: File too large\n");
    EXPECT_EQ(read_file(work_dir() / "old"), "old");

    const program_output full = lab({"--seed", "1", option, "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "floorplan-lab: /dev/full: writing it failed: No space left on device\n");

    // Written whole, the new file takes the old one's place and its permissions.
    const program_output written = lab({"--seed", "1", option, "old"});
    EXPECT_EQ(written.status, 0);
    EXPECT_GT(read_file(work_dir() / "old").size(), 100u);
    EXPECT_EQ(fs::status(work_dir() / "old").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove(work_dir() / "old");
  }
  // Through a symbolic link, the file it names is replaced and the link stays.
  write_file(work_dir() / "real.csv", "old");
  fs::create_symlink("real.csv", work_dir() / "link.csv");
  EXPECT_EQ(lab({"--seed", "1", "--trace", "link.csv"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(work_dir() / "link.csv"));
  EXPECT_EQ(read_file(work_dir() / "real.csv").rfind("step,", 0), 0u);

  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const program_output full = lab({option}, "", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, std::string("floorplan-lab: the ") +
                            (option[2] == 'h' ? "help" : "version") +
                            " could not be written to standard output: No space left on device\n");
  }
}

// A FIFO is no file to replace: the lab writes into it, and a reader gets the whole trace.
TEST_F(LabTest, OutputThatIsNoRegularFileIsWrittenDirectly) {
  write_input(example_);
  const fs::path fifo = work_dir() / "trace.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(fifo); });
  const program_output result = lab({"--seed", "5", "--trace", "trace.fifo"});
  reader.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(lines_of(received).size(), 1u + 20713u);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Found by a new user: standard input that was a folder, or closed, ran on no modules at all.
TEST_F(LabTest, UnreadableStandardInputFailsLikeAFile) {
  write_input(example_);
  stdin_path_ = work_dir().string();
  const program_output folder = lab({"--seed", "1", "--input", "-"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.out, "");
  EXPECT_EQ(folder.err, "floorplan-lab: <stdin>: cannot read it: Is a directory\n");
  stdin_path_.clear();
  close_stdin_ = true;
  const program_output closed = lab({"--seed", "1", "--input", "-"});
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.out, "");
  EXPECT_EQ(closed.err, "floorplan-lab: <stdin>: cannot open it: Bad file descriptor\n");
  // Closed standard input means nothing to a run that reads a file.
  EXPECT_EQ(lab({"--seed", "1"}).status, 0);
}

// Areas far beyond a double: the report is finite, so the picture draws every module, and no
// coordinate is NaN or infinite.
TEST_F(LabTest, PictureOfExtremeMagnitudesDrawsEveryModule) {
  const std::string names = "123456789abcdefgijkl";
  const auto module_set = [&names](const std::string& area_unit, const std::string& first) {
    std::string text = first;
    for (std::size_t i = first.empty() ? 0 : 1; i < names.size(); ++i) {
      text += std::string(1, names[i]) + " " + std::to_string(i % 9 + 1) + area_unit + " " +
              std::to_string(1 + static_cast<double>(i % 3) * 0.5) + "\n";
    }
    return text;
  };
  const std::string sets[] = {module_set("e700", ""), module_set("e-4000", ""),
                              module_set("", "1 1e4930 1\n"), module_set("e4000", "")};
  for (const std::string& set : sets) {
    SCOPED_TRACE(set.substr(0, 40));
    write_input(set);
    const program_output result = lab({"--seed", "3", "--svg", "run.svg"});
    ASSERT_EQ(result.status, 0);
    const std::string svg = read_file(work_dir() / "run.svg");
    // Every attribute's value: what stands between =" and the next quote.
    for (std::size_t at = svg.find("=\""); at != std::string::npos; at = svg.find("=\"", at)) {
      const std::size_t end = svg.find('"', at + 2);
      const std::string value = svg.substr(at + 2, end - at - 2);
      EXPECT_EQ(value.find("nan"), std::string::npos) << value.substr(0, 80);
      EXPECT_EQ(value.find("inf"), std::string::npos) << value.substr(0, 80);
      at = end;
    }
    EXPECT_EQ(svg.find("no placement"), std::string::npos);
    EXPECT_EQ(occurrences(svg, "class=\"module\""), 2 * names.size());
    EXPECT_NE(
        svg.find("Area: " + value_after(result.out, "Ending Cost: ") + ", of which dead space"),
        std::string::npos);
    const std::string check = "xmllint --noout '" + (work_dir() / "run.svg").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

// The title is the command that repeats the run: its seed, input, search and start.
TEST_F(LabTest, PictureTitleRepeatsTheRun) {
  write_input(example_);
  write_file(work_dir() / "my modules.txt", example_);
  const struct {
    std::vector<std::string> arguments;
    std::string title;
  } cases[] = {
      {{"--seed", "7"}, "floorplan-lab --seed 7"},
      {{"--seed", "7", "--input", "my modules.txt", "--search", "thorough"},
       "floorplan-lab --seed 7 --input 'my modules.txt' --search thorough"},
      {{"--topology", START_TOPOLOGY, "--seed=8", "--no-shuffle"},
       std::string("floorplan-lab --seed 8 --topology ") + START_TOPOLOGY + " --no-shuffle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--svg", "run.svg"});
    ASSERT_EQ(lab(arguments).status, 0);
    const std::string svg = read_file(work_dir() / "run.svg");
    EXPECT_NE(svg.find("<title>" + xml_escaped(c.title) + "</title>"), std::string::npos);
  }
}

// Found by a new user: a run that accepted no step said nothing of it.
TEST_F(LabTest, RunThatAcceptsNoStepSaysWhy) {
  const std::string thin = "A 1 1e-3\nB 2 1e-3\nC 3 1e-3\n";
  write_input(thin);
  const program_output result = lab({"--seed", "2", "--all-modules"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, library_report(thin, 2, "ABVCV"));
  EXPECT_EQ(result.err,
            "floorplan-lab: warning: the run accepted none of its 20713 steps: no candidate's "
            "aspect ratio lay within 0.5 to 2, so the ending floorplan is the initial one\n");
}

// A run's progress line, on a terminal, shows every few steps the step, the temperature and the
// best cost (while packing into an outline, saying so and naming the cost a box area), each
// line written over the one before, and is erased when the run ends, before its ending report;
// off a terminal, or before its delay has passed, it writes nothing.
TEST(RunProgressTest, ShowsTheStepTemperatureAndBestCostEveryFewSteps) {
  const auto shown_for = [](bool on_terminal, double delay) {
    std::ostringstream out;
    progress_line line(out, on_terminal, delay, 200);
    run_progress progress(line, "floorplan-lab");
    const std::string topology;
    for (int step = 1; step <= 2 * run_progress::PROGRESS_STEPS; ++step) {
      // The best cost falls by one every PROGRESS_STEPS steps.
      const int stretches_done = step / run_progress::PROGRESS_STEPS;
      const long double best = 100 - stretches_done;
      const bool packing = step > run_progress::PROGRESS_STEPS;
      progress.stepped({2.5L, 7, 1, 9, best, topology, step, true, nullptr, packing});
    }
    EXPECT_FALSE(progress.reads_candidates());
    progress.finished({nullptr, nullptr, topology, 98});  // before the ending report
    return out.str();
  };
  const std::string shown = shown_for(true, 0);
  const std::regex expected(
      "\\rfloorplan-lab: step 65536, temperature 2\\.5, best cost 99, [0-9]+ s\x1b\\[K"
      "\\rfloorplan-lab: step 131072, packing into the outline, temperature 2\\.5, best box "
      "area over A0 98, [0-9]+ s\x1b\\[K"
      "\\r\x1b\\[K");
  EXPECT_TRUE(std::regex_match(shown, expected)) << shown;
  EXPECT_EQ(shown_for(false, 0), "");
  EXPECT_EQ(shown_for(true, 3600), "");
}

// Found by a new user: at 80 columns the packing line, some 112 characters, took a new row at
// every update. The line stays narrower than the terminal, whose width comes from the terminal,
// else COLUMNS, else 80.
TEST(RunProgressTest, TheLineIsNeverAsWideAsTheTerminal) {
  const struct {
    unsigned terminal;
    const char* variable;
    std::size_t columns;
  } widths[] = {{132, "50", 132}, {0, "50", 50}, {0, nullptr, 80}, {0, "", 80},
                {0, "wide", 80},  {0, "0", 80},  {0, "60x", 80}};
  for (const auto& c : widths) {
    SCOPED_TRACE(std::to_string(c.terminal) + ", " + (c.variable ? c.variable : "unset"));
    EXPECT_EQ(terminal_columns(c.terminal, c.variable), c.columns);
  }
  const struct {
    std::string line;
    std::size_t columns;
    std::string fitted;
  } lines[] = {
      {"step 65536", 80, "step 65536"},
      {"step 65536", 11, "step 65536"},
      {"step 65536", 10, "step 6553"},
      {"step 65536", 1, ""},
      {"\u00e9t\u00e9 \u00e9t\u00e9", 4, "\u00e9t\u00e9"},  // three characters of five bytes
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(c.line + " in " + std::to_string(c.columns));
    EXPECT_EQ(fitted_line(c.line, c.columns), c.fitted);
  }
  std::ostringstream out;
  progress_line line(out, true, 0, 40);
  line.show(std::string(100, 'x'));
  EXPECT_EQ(out.str(), "\r" + std::string(39, 'x') + "\x1b[K");
}

}  // namespace

}  // namespace floorplan
