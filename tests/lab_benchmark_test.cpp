// floorplan-lab on a Bookshelf benchmark: its topologies of spaced names, the floorplan it
// writes (every block once, inside its bounding box, none overlapping, each with its own sides or
// area and bounds), the wirelength it prints against the placement it wrote, and its usage
// errors.
#include "lab_benchmark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "benchmark_support.h"
#include "bookshelf.h"
#include "full_numbers.h"
#include "geometry.h"
#include "process.h"
#include "svg.h"
#include "test_support.h"
#include "wirelength.h"

namespace floorplan {

namespace {

const std::string SMALL = FLOORPLAN_SOURCE_DIR "/examples/small";

// The area of the floorplan a benchmark's report ends with, as written: the compacted one's
// where a compaction was kept, else the search's ending area (its Ending Cost).
std::string ending_area_text(const std::string& report) {
  const std::string compacted = value_after(report, "Compacted: yes, area ");
  return compacted.empty() ? value_after(report, "Ending Cost: ") : compacted;
}

TEST(SpacedTopologyTest, ReadsBackWhatItWrites) {
  const netlist blocks = read_small_example(false);
  std::string fault;
  const symbols chain = chain_of_all_blocks(blocks, fault);
  ASSERT_EQ(fault, "");
  const std::string text = spaced_topology(blocks, chain);
  EXPECT_EQ(text.substr(0, 19), "cpu fpu V cache_l1 ");
  EXPECT_EQ(parse_spaced_topology(blocks, "  " + text + "\n", fault), chain);
  EXPECT_EQ(fault, "");
}

// Blocks named like the cuts, or like the mark that tells them apart, are written with the mark
// and read back as blocks; unmarked, H and V are cuts.
TEST(SpacedTopologyTest, BlocksNamedLikeCutsAreMarked) {
  netlist blocks;
  for (const char* name : {"H", "V", "\\x", "a", "Hx"}) blocks.add_block(hard_block(name, 2, 3));
  std::string fault;
  const symbols chain = chain_of_all_blocks(blocks, fault);
  const std::string text = spaced_topology(blocks, chain);
  EXPECT_EQ(text, "\\H \\V V \\\\x V a V Hx V");
  EXPECT_EQ(parse_spaced_topology(blocks, text, fault), chain);
  EXPECT_EQ(fault, "");
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"H V V \\\\x V a V Hx V", "not a postfix expression"},  // unmarked: cuts
      {"\\H \\V V \\x V a V Hx V", "'x', which no block"},     // the mark is taken off once
      {"\\H \\V V \\\\x V \\a V Hx V", ""},  // a needless mark names the block still
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string found;
    const symbols parsed = parse_spaced_topology(blocks, c.text, found);
    if (c.fault.empty()) {
      EXPECT_EQ(parsed, chain);
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(c.fault), std::string::npos) << found;
    }
  }
}

TEST(SpacedTopologyTest, RefusesWhatCannotStart) {
  const netlist blocks = read_small_example(false);
  std::string fault;
  const std::string every = spaced_topology(blocks, chain_of_all_blocks(blocks, fault));
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"", "not a postfix expression"},
      {"cpu fpu V V", "not a postfix expression"},
      {"cpu fpu", "not a postfix expression"},
      {"V " + every, "not a postfix expression"},
      {every + " nosuch V", "'nosuch', which no block"},
      {every + " clk V", "the terminal 'clk'"},
      {every + " cpu V", "repeats the name 'cpu'"},
      {every.substr(0, every.rfind(" control")), "leaves out the block 'control'"},
      {"CPU fpu V", "'CPU', which no block"},  // names are case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string found;
    EXPECT_TRUE(parse_spaced_topology(blocks, c.text, found).empty());
    EXPECT_NE(found.find(c.fault), std::string::npos) << found;
  }
}

// A block as the floorplan wrote it: where the .pl puts it, with the sides the table gives.
struct written_block {
  long double x = 0;
  long double y = 0;
  long double width = 0;
  long double height = 0;
  bool turned = false;
};

class LabBenchmarkTest : public ProcessTest {
 protected:
  [[nodiscard]] program_output lab(const std::vector<std::string>& arguments) const {
    return run(FLOORPLAN_LAB_EXE, arguments);
  }
  // The run of `arguments` with --no-compact, and then as it is (compacted by default).
  [[nodiscard]] std::pair<program_output, program_output> with_and_without_compaction(
      std::vector<std::string> arguments) const {
    const program_output compacted = lab(arguments);
    arguments.emplace_back("--no-compact");
    return {lab(arguments), compacted};
  }

  // The blocks of a table written with --placement FILE.csv, by name.
  static std::map<std::string, written_block> read_table(const std::string& text) {
    std::map<std::string, written_block> table;
    std::vector<std::string> rows = lines_of(text);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      std::istringstream row(rows[k]);
      std::string name;
      std::string field;
      std::getline(row, name, ',');
      written_block& at = table[name];
      long double* numbers[] = {&at.x, &at.y, &at.width, &at.height};
      for (long double* number : numbers) {
        std::getline(row, field, ',');
        *number = std::strtold(field.c_str(), nullptr);
      }
      std::getline(row, field, ',');
      at.turned = field == "1";
    }
    return table;
  }
};

// One seeded run on the example benchmark, written both ways: the floorplan is sound, the
// .pl reads back to the table's floorplan, and the wirelength printed is the one reckoned
// again from the written placement.
TEST_F(LabBenchmarkTest, WrittenFloorplanIsSoundAndItsWirelengthIsThePrintedOne) {
  const std::vector<std::string> common = {"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets",
                                           "--pl",     SMALL + ".pl",     "--seed", "5"};
  std::vector<std::string> as_pl = common;
  as_pl.insert(as_pl.end(), {"--placement", "out.pl"});
  std::vector<std::string> as_csv = common;
  as_csv.insert(as_csv.end(), {"--placement", "out.csv"});
  const program_output pl_run = lab(as_pl);
  const program_output csv_run = lab(as_csv);
  ASSERT_EQ(pl_run.status, 0) << pl_run.err;
  EXPECT_EQ(pl_run.err, "");
  EXPECT_EQ(pl_run.out, csv_run.out);  // the same seed, the same run

  netlist blocks = read_small_example(true);
  std::ostringstream diagnostics;
  std::ifstream written(work_dir() / "out.pl");
  const placement_reading reading = read_placement(written, blocks, diagnostics, "out.pl");
  ASSERT_TRUE(reading.ok()) << diagnostics.str();
  const std::map<std::string, written_block> table = read_table(read_file(work_dir() / "out.csv"));

  std::vector<placed_block> placed;
  long double box_width = 0;
  long double box_height = 0;
  for (block_number number = 0; number < blocks.size(); ++number) {
    const block& each = blocks[number];
    SCOPED_TRACE(each.name);
    if (each.kind == block_kind::terminal) {
      ASSERT_TRUE(reading.positions[number].has_value());  // given, so written
      continue;
    }
    ASSERT_TRUE(reading.positions[number].has_value());
    ASSERT_EQ(table.count(each.name), 1U);
    const block_position& at = *reading.positions[number];
    const written_block& row = table.at(each.name);
    EXPECT_EQ(at.x, row.x);
    EXPECT_EQ(at.y, row.y);
    EXPECT_EQ(is_turned(at.facing), row.turned);
    if (each.kind == block_kind::hard) {
      EXPECT_EQ(row.width, row.turned ? each.height : each.width);
      EXPECT_EQ(row.height, row.turned ? each.width : each.height);
    } else {
      EXPECT_LE(std::fabs(row.width * row.height - each.area), each.area * 1e-12L);
      const long double ratio = row.turned ? row.width / row.height : row.height / row.width;
      EXPECT_GE(ratio, each.min_ratio * (1 - 1e-12L));
      EXPECT_LE(ratio, each.max_ratio * (1 + 1e-12L));
    }
    EXPECT_GE(row.x, 0);
    EXPECT_GE(row.y, 0);
    box_width = std::max(box_width, row.x + row.width);
    box_height = std::max(box_height, row.y + row.height);
    placed.push_back({number, row.x, row.y, row.width, row.height, at.facing});
  }
  EXPECT_EQ(table.size(), placed.size());  // every block once
  for (std::size_t a = 0; a < placed.size(); ++a) {
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      const placed_block& p = placed[a];
      const placed_block& q = placed[b];
      const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                         q.y + q.height <= p.y;
      EXPECT_TRUE(apart) << blocks[p.block].name << " overlaps " << blocks[q.block].name;
    }
  }
  // The bounding box is the ending floorplan's: its area is the one the report ends with (the
  // compacted floorplan's), written in full.
  const std::string ending_text = ending_area_text(pl_run.out);
  EXPECT_EQ(ending_text.find_first_not_of("0123456789."), std::string::npos) << ending_text;
  const long double ending = std::strtold(ending_text.c_str(), nullptr);
  EXPECT_LE(std::fabs(box_width * box_height - ending), ending * 1e-15L);
  std::ostringstream dead;
  dead.setf(std::ios::fixed);
  dead.precision(2);
  dead << 100 * (1 - blocks.block_area() / (box_width * box_height)) << " %";
  EXPECT_EQ(value_after(pl_run.out, "Dead space: "), dead.str());

  std::ostringstream again;
  again.imbue(full_numbers_locale());
  again << half_perimeter_wirelength(blocks, placed).total;
  EXPECT_EQ(value_after(pl_run.out, "Wirelength (HPWL): "), again.str());
}

// One note tells of every terminal without a position: how many, and the first few by name.
TEST_F(LabBenchmarkTest, TerminalsWithoutPositionsAreLeftOutWithANote) {
  const program_output result = lab({"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets",
                                     "--seed", "1", "--placement", "out.pl"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "floorplan-lab: note: 4 terminals, 'clk', 'rst', 'din' and 'dout', have no position "
            "(give them with --pl), so the wirelength leaves them out of their nets\n");
  const struct {
    int terminals;
    std::string named;
  } cases[] = {
      {1,
       "the terminal 't0' has no position (give it with --pl), so the wirelength leaves it "
       "out of its nets"},
      {5,
       "5 terminals, 't0', 't1', 't2', 't3' and 't4', have no position (give them with --pl), "
       "so the wirelength leaves them out of their nets"},
      {9,
       "9 terminals, 't0', 't1', 't2', 't3', 't4' and 4 more, have no position (give them "
       "with --pl), so the wirelength leaves them out of their nets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminals);
    std::string blocks_text =
        "UCSC blocks 1.0\nNumSoftRectangularBlocks : 0\n"
        "NumHardRectilinearBlocks : 3\nNumTerminals : " +
        std::to_string(c.terminals) + "\n";
    std::string nets_text =
        "UCLA nets 1.0\nNumNets : 1\nNumPins : " + std::to_string(c.terminals + 3) +
        "\nNetDegree : " + std::to_string(c.terminals + 3) + "\n";
    for (const char* hard : {"a", "b", "c"}) {
      blocks_text += std::string(hard) + " hardrectilinear 4 (0, 0) (0, 2) (3, 2) (3, 0)\n";
      nets_text += std::string(hard) + " B\n";
    }
    for (int k = 0; k < c.terminals; ++k) {
      blocks_text += "t" + std::to_string(k) + " terminal\n";
      nets_text += "t" + std::to_string(k) + " I\n";
    }
    write_file(work_dir() / "many.blocks", blocks_text);
    write_file(work_dir() / "many.nets", nets_text);
    const program_output many =
        lab({"--blocks", "many.blocks", "--nets", "many.nets", "--seed", "1"});
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.err, "floorplan-lab: note: " + c.named + "\n");
  }
  EXPECT_NE(value_after(result.out, "Wirelength (HPWL): "), "");
  // No terminal has a position to write.
  EXPECT_EQ(read_file(work_dir() / "out.pl").find("clk"), std::string::npos);
  // Without nets, no wirelength.
  const program_output bare = lab({"--blocks", SMALL + ".blocks", "--seed", "1"});
  EXPECT_EQ(bare.out.find("Wirelength"), std::string::npos);
  EXPECT_NE(value_after(bare.out, "Dead space: "), "");
}

// Terminals so far out that the wirelength cannot be reckoned finitely make the placement file
// unusable, before anything runs: the search reckons each move's wirelength in double, the
// report in long double. Ordinary large positions run, and so do those only the report's
// arithmetic must hold when the search does not weigh wirelength.
TEST_F(LabBenchmarkTest, TerminalsTooFarForTheWirelengthAreRefused) {
  const std::string refused =
      "floorplan-lab: far.pl: cannot use it: its terminals lie so far out that the wirelength "
      "cannot be reckoned (their nets alone span ";
  const struct {
    std::string clk;
    std::string dout;
    std::vector<std::string> more;
    int status;
  } cases[] = {
      {"1e6 60", "140 120", {}, 0},
      {"1e9 -1e9", "-1e9 1e9", {}, 0},
      {"1e300 0", "-1e300 0", {}, 0},
      {"1.7e308 60", "140 120", {}, 1},
      {"4e307 0", "-4e307 0", {}, 1},  // far apart, though each lies within a double
      {"1e400 60", "140 120", {}, 1},
      {"0 3e307", "140 -3e307", {}, 1},  // as far apart upward
      {"1.7e308 60", "140 120", {"--wirelength-weight", "0"}, 0},
      {"1e4932 0", "-1e4932 0", {"--wirelength-weight", "0"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clk + ", " + c.dout);
    write_file(work_dir() / "far.pl", "UCLA pl 1.0\nclk " + c.clk + " : N\nrst 0 20 : N\n" +
                                          "din 140 0 : N\ndout " + c.dout + " : N\n");
    std::vector<std::string> arguments = {
        "--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl",
        "far.pl",   "--seed",          "3",      "--placement",   "out.pl"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    std::filesystem::remove(work_dir() / "out.pl");
    const program_output result = lab(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status == 0) {
      const long double length = std::stold(value_after(result.out, "Wirelength (HPWL): "));
      EXPECT_TRUE(std::isfinite(length)) << result.out;
      EXPECT_GT(length, 0);
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.rfind(refused, 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_FALSE(std::filesystem::exists(work_dir() / "out.pl"));
    }
  }
}

TEST_F(LabBenchmarkTest, UsageErrorsSayWhy) {
  const std::string blocks = SMALL + ".blocks";
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"--blocks", blocks, "--search", "classic"}, "defined on one-character module names"},
      {{"--nets", SMALL + ".nets"}, "--nets needs --blocks"},
      {{"--pl", SMALL + ".pl"}, "--pl needs --blocks"},
      {{"--blocks", blocks, "--input", "x"}, "--input does not go with --blocks"},
      {{"--blocks", blocks, "--all-modules"}, "--all-modules does not go with --blocks"},
      {{"--blocks", blocks, "--placement-format", "pl"}, "--placement-format needs --placement"},
      {{"--blocks", blocks, "--placement", "out.pl", "--placement-format", "PL"},
       "--placement-format: 'PL' is neither pl nor csv"},
      {{"--placement", "out.csv", "--placement-format", "csv"},
       "--placement-format needs --blocks"},
      {{"--blocks", blocks, "--topology", "cpu fpu V"}, "--topology:"},
      {{"--blocks", blocks, "--seed", "4294967295", "--starts", "2"}, "would run past"},
      {{"--blocks", blocks, "--trace-topology"},
       "--trace-topology needs --trace: it writes each step's topology into the trace"},
      {{"--trace-topology", "--trace", "out.csv"}, "--trace-topology needs --blocks"},
      {{"--multilevel"}, "--multilevel needs --blocks"},
      {{"--blocks", blocks, "--jobs", "2"}, "--jobs requires --starts or --multilevel"},
      {{"--blocks", blocks, "--representation", "sequence"}, "--representation"},
      {{"--representation", "bstar"}, "--representation needs --blocks"},
      {{"--blocks", blocks, "--representation", "bstar", "--topology", "cpu fpu V"},
       "--topology does not go with --representation bstar"},
      {{"--blocks", blocks, "--representation", "bstar", "--no-shuffle"},
       "--no-shuffle does not go with --representation bstar"},
      {{"--blocks", blocks, "--representation", "bstar", "--multilevel"},
       "--multilevel does not go with --representation bstar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const program_output result = lab(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  // A file that does not open, or has errors, stops the run with status 1.
  write_file(work_dir() / "bad.blocks", "UCSC blocks 1.0\nx hardrectilinear 4 (0, 0)\n");
  for (const std::string& path : {std::string("missing.blocks"), std::string("bad.blocks")}) {
    const program_output result = lab({"--blocks", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(path), std::string::npos);
  }
}

// A benchmark of no more blocks than the flat search takes runs as it always has, with
// --multilevel and its threads too.
TEST_F(LabBenchmarkTest, MultilevelLeavesSmallBenchmarksToTheFlatSearch) {
  const std::vector<std::string> run = {
      "--blocks",    SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl",
      SMALL + ".pl", "--seed",          "7",      "--whitespace",  "10"};
  std::vector<std::string> multilevel = run;
  multilevel.insert(multilevel.end(), {"--multilevel", "--jobs", "2"});
  const program_output flat = lab(run);
  const program_output clustered = lab(multilevel);
  EXPECT_EQ(clustered.status, 0);
  EXPECT_EQ(clustered.out, flat.out);
  EXPECT_EQ(clustered.err, flat.err);
}

// A benchmark of more blocks than the flat search takes is floorplanned by clusters, its ending
// reported, and a run that writes a picture or a trace is told that the clustered search
// records no steps for them (a run that writes neither is told nothing).
TEST_F(LabBenchmarkTest, MultilevelRunSaysItRecordsNoSteps) {
  std::string blocks_text =
      "UCSC blocks 1.0\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 320\n"
      "NumTerminals : 0\n";
  for (int k = 0; k < 320; ++k) {
    blocks_text += "b" + std::to_string(k) + " hardrectilinear 4 (0, 0) (0, " +
                   std::to_string(4 + k % 7) + ") (" + std::to_string(3 + k % 5) + ", " +
                   std::to_string(4 + k % 7) + ") (" + std::to_string(3 + k % 5) + ", 0)\n";
  }
  write_file(work_dir() / "large.blocks", blocks_text);
  const std::string note =
      "floorplan-lab: note: the multilevel search records no steps: the trace, the picture's "
      "chart and the page's replay show none of it\n";
  const struct {
    std::vector<std::string> outputs;
    std::string err;
  } cases[] = {
      {{}, ""},
      {{"--svg", "large.svg"}, note},
      {{"--trace", "large.csv"}, note},
      {{"--html", "large.html"}, note},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outputs.empty() ? "no outputs" : c.outputs.front());
    std::vector<std::string> run = {"--blocks",     "large.blocks", "--seed", "2",
                                    "--multilevel", "--jobs",       "2"};
    run.insert(run.end(), c.outputs.begin(), c.outputs.end());
    const program_output result = lab(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_NE(value_after(result.out, "Dead space: "), "");
  }
}

// A count of one takes the singular wherever the lab writes a count: a benchmark with too few
// blocks to floorplan, and the start reported of a single one.
TEST_F(LabBenchmarkTest, ACountOfOneIsSingular) {
  const std::string block = " hardrectilinear 4 (0, 0) (0, 2) (3, 2) (3, 0)\n";
  write_file(work_dir() / "one.blocks", "UCSC blocks 1.0\na" + block + "pad terminal\n");
  write_file(work_dir() / "two.blocks", "UCSC blocks 1.0\na" + block + "b" + block);
  write_file(work_dir() / "three.blocks", "UCSC blocks 1.0\na" + block + "b" + block + "c" + block);
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  } cases[] = {
      {{"--blocks", "one.blocks"}, 2, "the benchmark has 1 block to floorplan; the search needs 3"},
      {{"--blocks", "two.blocks"}, 2, "the benchmark has 2 blocks to floorplan"},
      {{"--blocks", "three.blocks", "--seed", "1", "--starts", "1"},
       0,
       "reported the start seeded with 1, the least ending cost of 1 start (repeat"},
      {{"--blocks", "three.blocks", "--seed", "1", "--starts", "2"},
       0,
       "the least ending cost of 2 starts (repeat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const program_output result = lab(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

// An output over any of the benchmark's three files is refused, naming the kind of file it
// would lose, and the file is left as it was.
TEST_F(LabBenchmarkTest, OutputsOverTheFilesReadAreRefused) {
  for (const char* extension : {".blocks", ".nets", ".pl"}) {
    write_file(work_dir() / (std::string("b") + extension), read_file(SMALL + extension));
  }
  const std::vector<std::string> benchmark = {"--blocks", "b.blocks", "--nets",
                                              "b.nets",   "--pl",     "b.pl"};
  const std::string help = " (see floorplan-lab --help)\n";
  const struct {
    std::vector<std::string> outputs;
    std::string message;
  } cases[] = {
      {{"--svg", "b.blocks"},
       "floorplan-lab: --svg 'b.blocks' is the blocks file that the run reads; writing it would "
       "lose the blocks" +
           help},
      {{"--trace", "./b.nets"},
       "floorplan-lab: --trace './b.nets' is the nets file that the run reads; writing it would "
       "lose the nets" +
           help},
      {{"--placement", "b.pl"},
       "floorplan-lab: --placement 'b.pl' is the placement file that the run reads; writing it "
       "would lose the terminals' positions" +
           help},
      {{"--starts", "2", "--summary", "b.pl"},
       "floorplan-lab: --summary 'b.pl' is the placement file that the run reads; writing it "
       "would lose the terminals' positions" +
           help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = benchmark;
    arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
    const program_output result = lab(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    for (const char* extension : {".blocks", ".nets", ".pl"}) {
      EXPECT_EQ(read_file(work_dir() / (std::string("b") + extension)),
                read_file(SMALL + extension));
    }
  }
}

// A benchmark with blocks named H and V runs, and its Ending Topology starts the next run as it
// is: the report marks them so that they read back as blocks.
// Found by a new user: started with standard output or standard error closed, the lab gave the
// descriptor to the first output it opened, and the report or the notes went into that file
// (status 0). Each output holds its own content alone; a report with nowhere to go is status 1.
TEST_F(LabBenchmarkTest, ClosedStandardStreamsNeverReachAnOutput) {
  // The file's text, less the summary's timings, which differ from run to run.
  const auto written = [this](const std::string& file) {
    std::string text = read_file(work_dir() / file);
    if (file != "starts.csv") return text;
    const std::vector<std::string> rows = lines_of(text);
    const std::vector<std::string> header = fields_of(rows.at(0));
    const auto seconds = std::find(header.begin(), header.end(), "seconds") - header.begin();
    std::string kept;
    for (const std::string& row : rows) {
      std::vector<std::string> fields = fields_of(row);
      fields.erase(fields.begin() + seconds);
      for (const std::string& field : fields) kept += field + ",";
      kept += "\n";
    }
    return kept;
  };
  const struct {
    std::vector<std::string> options;
    std::string file;
  } cases[] = {
      {{"--placement", "run.pl"}, "run.pl"},
      {{"--placement", "run.csv"}, "run.csv"},
      {{"--svg", "run.svg"}, "run.svg"},
      {{"--trace", "run-trace.csv"}, "run-trace.csv"},
      {{"--starts", "2", "--jobs", "1", "--summary", "starts.csv"}, "starts.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Without --pl, every terminal gets a note on standard error.
    std::vector<std::string> arguments = {"--blocks",      SMALL + ".blocks", "--nets",
                                          SMALL + ".nets", "--seed",          "3"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const program_output open_streams = lab(arguments);
    ASSERT_EQ(open_streams.status, 0) << open_streams.err;
    ASSERT_NE(open_streams.err.find("note:"), std::string::npos);
    const std::string expected = written(c.file);
    std::filesystem::remove(work_dir() / c.file);

    close_stdout_ = true;
    const program_output no_stdout = lab(arguments);
    close_stdout_ = false;
    EXPECT_EQ(no_stdout.status, 1);
    EXPECT_NE(no_stdout.err.find("floorplan-lab: the report could not be written to standard "
                                 "output"),
              std::string::npos)
        << no_stdout.err;
    EXPECT_EQ(written(c.file), expected);
    std::filesystem::remove(work_dir() / c.file);

    close_stderr_ = true;
    const program_output no_stderr = lab(arguments);
    close_stderr_ = false;
    EXPECT_EQ(no_stderr.status, 0);
    EXPECT_EQ(no_stderr.out, open_streams.out);
    EXPECT_EQ(written(c.file), expected);
  }
}

TEST_F(LabBenchmarkTest, BlocksNamedLikeCutsRoundTrip) {
  write_file(work_dir() / "cuts.blocks",
             "UCSC blocks 1.0\n"
             "V hardrectilinear 4 (0, 0) (0, 4) (6, 4) (6, 0)\n"
             "H hardrectilinear 4 (0, 0) (0, 3) (3, 3) (3, 0)\n"
             "a softrectangular 12 0.5 2\n"
             "b hardrectilinear 4 (0, 0) (0, 2) (5, 2) (5, 0)\n");
  const program_output first = lab({"--blocks", "cuts.blocks", "--seed", "3"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string ending = value_after(first.out, "Ending Topology: ");
  EXPECT_NE(ending.find("\\V"), std::string::npos) << ending;
  EXPECT_NE(ending.find("\\H"), std::string::npos) << ending;
  const program_output again =
      lab({"--blocks", "cuts.blocks", "--seed", "3", "--topology", ending, "--no-shuffle"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(value_after(again.out, "Initial Topology: "), ending);
}

// The fields of a CSV row.
// Many starts on a benchmark write the same report and files whatever the number of threads;
// the one reported is the least ending cost, and its seed alone writes the same report and
// placement. The summary gives each start's wirelength, the one its run alone prints.
// With an outline, the start reported is one that fits, though one that misses costs less, and
// standard error says it was chosen among those that fit; the picture's chart of the starts
// marks the two that miss.
TEST_F(LabBenchmarkTest, StartsThatFitTheOutlineComeFirst) {
  const std::vector<std::string> benchmark = {
      "--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl", SMALL + ".pl"};
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = benchmark;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return lab(arguments);
  };
  const program_output starts =
      run({"--seed", "1", "--starts", "3", "--whitespace", "4.5", "--svg", "starts.svg"});
  ASSERT_EQ(starts.status, 0) << starts.err;
  EXPECT_EQ(starts.err,
            "floorplan-lab: reported the start seeded with 2, the only one of the 3 starts that "
            "fits the outline (repeat it alone with --seed 2)\n");
  EXPECT_EQ(value_after(starts.out, "Fits: "), "yes");
  const std::string picture = read_file(work_dir() / "starts.svg");
  std::vector<std::string> classes;
  for (std::size_t at = picture.find("<circle"); at != std::string::npos;
       at = picture.find("<circle", at + 1)) {
    const std::size_t begin = picture.find("class=\"", at) + 7;
    classes.push_back(picture.substr(begin, picture.find('"', begin) - begin));
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"start missed-start", "start reported-start",
                                               "start missed-start"}));
  const program_output missing = run({"--seed", "1", "--whitespace", "4.5"});
  ASSERT_EQ(missing.status, 0) << missing.err;
  EXPECT_NE(value_after(missing.out, "Fits: "), "yes");
  EXPECT_LT(std::stold(value_after(missing.out, "Ending Cost: ")),
            std::stold(value_after(starts.out, "Ending Cost: ")));
}

// Where the search weighs wirelength, the start reported is the one of least weighted cost,
// though another ends with less area: the summary gives each start's area and wirelength.
TEST_F(LabBenchmarkTest, WeighedStartsAreChosenByTheirWeightedCost) {
  const struct {
    std::vector<std::string> more;
    std::string reported;
    std::string summary;
  } cases[] = {
      // Seed 6 ends with more area than seed 7 but a much shorter wirelength.
      {{"--seed", "6"},
       "6",
       "6,24913.03042842659285,13759.797974644666137,0.10819911581464283432,520."
       "78212787770927883,|7,23939.723930527585125,13584.7222151364159375,0."
       "09670585782553844567,603.89888743343633415,"},
      // Neither fits an outline of 2 % whitespace: seed 1, nearer to fitting, though its
      // wirelength is longer.
      {{"--seed", "1", "--whitespace", "2"},
       "1",
       "1,21783.717164502532796,12642.1646628351898185,0.029359265025737350997,1113."
       "1490135116450305,|2,21649.747468305832854,12704.113031196005574,0."
       "034092347110928604256,926.3779548169697205,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    std::vector<std::string> arguments = {
        "--blocks",    SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl",
        SMALL + ".pl", "--starts",        "2",      "--summary",     "starts.csv"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    const program_output result = lab(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err,
              "floorplan-lab: reported the start seeded with " + c.reported +
                  ", the least weighted cost of 2 starts (repeat it alone with --seed " +
                  c.reported + ")\n");
    const std::vector<std::string> rows = lines_of(read_file(work_dir() / "starts.csv"));
    ASSERT_EQ(rows.size(), 3u);
    const std::size_t bar = c.summary.find('|');
    EXPECT_EQ(rows[1].rfind(c.summary.substr(0, bar), 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind(c.summary.substr(bar + 1), 0), 0u) << rows[2];
    // The last column is the cost each start was chosen by: the one reported has the least,
    // though not the least ending cost.
    EXPECT_EQ(rows[0].substr(rows[0].rfind(',')), ",cost");
    const auto cost_of = [](const std::string& row) {
      return std::strtold(row.c_str() + row.rfind(',') + 1, nullptr);
    };
    const bool first_reported = rows[1].rfind(c.reported + ",", 0) == 0;
    const std::string& reported = rows[first_reported ? 1 : 2];
    const std::string& other = rows[first_reported ? 2 : 1];
    EXPECT_LT(cost_of(reported), cost_of(other));
  }
}

TEST_F(LabBenchmarkTest, StartsWriteTheSameFilesWhateverTheJobs) {
  const std::vector<std::string> benchmark = {
      "--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl", SMALL + ".pl"};
  const std::vector<std::string> outputs = {"--placement", "out.pl", "--svg", "run.svg"};
  std::vector<std::string> first;
  // Few starts: this test also runs under ThreadSanitizer.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> arguments = benchmark;
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    arguments.insert(arguments.end(),
                     {"--seed", "20", "--starts", "2", "--jobs", jobs, "--summary", "summary.csv"});
    const program_output result = lab(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    std::string summary;
    for (const std::string& row : lines_of(read_file(work_dir() / "summary.csv"))) {
      std::vector<std::string> fields = fields_of(row);
      fields.erase(fields.begin() + 5);  // the seconds differ
      std::string kept;
      for (const std::string& field : fields) kept += (kept.empty() ? "" : ",") + field;
      summary += kept + "\n";
    }
    const std::vector<std::string> written = {result.out, result.err, summary,
                                              read_file(work_dir() / "out.pl"),
                                              read_file(work_dir() / "run.svg")};
    if (first.empty()) {
      first = written;
    } else {
      for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], first[i]) << i;
    }
  }
  const std::vector<std::string> rows = lines_of(first[2]);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0], "seed,initial_cost,ending_cost,dead_space,wirelength,cost");
  std::string least_report;
  long double least = HUGE_VALL;
  std::string least_placement;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> fields = fields_of(rows[i]);
    ASSERT_EQ(fields.size(), 6U) << rows[i];
    EXPECT_EQ(fields[0], std::to_string(19 + i));
    std::vector<std::string> alone = benchmark;
    alone.insert(alone.end(), {"--seed", fields[0], "--placement", "alone.pl"});
    const program_output run_alone = lab(alone);
    ASSERT_EQ(run_alone.status, 0);
    // The summary and the report each hold the figures in full.
    std::ostringstream ending;
    ending.imbue(full_numbers_locale());
    ending << std::strtold(fields[2].c_str(), nullptr);
    EXPECT_EQ(ending.str(), ending_area_text(run_alone.out));
    std::ostringstream length;
    length.imbue(full_numbers_locale());
    length << std::strtold(fields[4].c_str(), nullptr);
    EXPECT_EQ(length.str(), value_after(run_alone.out, "Wirelength (HPWL): "));
    const long double dead = std::strtold(fields[3].c_str(), nullptr);
    std::ostringstream dead_percent;
    dead_percent.setf(std::ios::fixed);
    dead_percent.precision(2);
    dead_percent << 100 * dead << " %";
    EXPECT_EQ(dead_percent.str(), value_after(run_alone.out, "Dead space: "));
    const long double cost = std::strtold(fields[2].c_str(), nullptr);
    if (cost < least) {
      least = cost;
      least_report = run_alone.out;
      least_placement = read_file(work_dir() / "alone.pl");
    }
  }
  EXPECT_EQ(first[0], least_report);
  EXPECT_EQ(first[3], least_placement);
  EXPECT_NE(first[1].find("reported the start seeded with"), std::string::npos);
  // The picture charts the starts and rings the one reported.
  EXPECT_NE(first[4].find("class=\"start reported-start\""), std::string::npos);
}

// B*-tree starts, as slicing ones, give the same bytes on any number of threads; the floorplan
// reported is legal, inside its outline, and its report names its representation.
TEST_F(LabBenchmarkTest, BstarStartsWriteTheSameFilesWhateverTheJobs) {
  const std::vector<std::string> benchmark = {
      "--blocks",    SMALL + ".blocks",  "--nets", SMALL + ".nets", "--pl",
      SMALL + ".pl", "--representation", "bstar",  "--whitespace",  "15"};
  std::vector<std::string> first;
  for (const char* jobs : {"1", "2", "8"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> arguments = benchmark;
    arguments.insert(arguments.end(), {"--placement", "out.csv", "--svg", "run.svg", "--seed", "4",
                                       "--starts", "3", "--jobs", jobs});
    const program_output result = lab(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> written = {result.out, result.err,
                                              read_file(work_dir() / "out.csv"),
                                              read_file(work_dir() / "run.svg")};
    if (first.empty()) {
      first = written;
    } else {
      for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], first[i]) << i;
    }
  }
  EXPECT_NE(first[0].find("Representation: bstar\n"), std::string::npos) << first[0];
  EXPECT_NE(first[0].find("Fits: yes\n"), std::string::npos) << first[0];
  EXPECT_NE(first[3].find("--representation bstar"), std::string::npos);
  const std::map<std::string, written_block> table = read_table(first[2]);
  std::vector<rectangle> shapes;
  long double reach = 0;
  for (const auto& [name, at] : table) {
    shapes.push_back({at.x, at.y, at.width, at.height});
    reach = std::max({reach, at.x + at.width, at.y + at.height});
  }
  EXPECT_GE(shapes.size(), 2U);
  // Touching blocks overlap by no more than the rounding of the table's digits.
  const long double slack = 1e-5L * reach;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    for (std::size_t j = 0; j < k; ++j) {
      EXPECT_LE(overlap(shapes[k], shapes[j]), slack * reach) << k << " " << j;
    }
  }
  // A slicing run's report names none.
  const program_output slicing = lab({"--blocks", SMALL + ".blocks", "--seed", "4"});
  EXPECT_EQ(slicing.out.find("Representation:"), std::string::npos);
}

// A run ends by default with the floorplan pushed where that costs no more: in either
// representation it still fits, and its area and wirelength do not both rise; --no-compact
// leaves it as the search ended it, and the report says nothing of a compaction.
TEST_F(LabBenchmarkTest, CompactionNeverWorsensTheFloorplanReported) {
  for (const char* representation : {"slicing", "bstar"}) {
    SCOPED_TRACE(representation);
    const std::vector<std::string> run = {
        "--blocks",         SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl",
        SMALL + ".pl",      "--whitespace",    "20",     "--seed",        "2",
        "--representation", representation};
    const auto [plain, compacted] = with_and_without_compaction(run);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(compacted.status, 0) << compacted.err;
    EXPECT_NE(compacted.out.find("Compacted: "), std::string::npos);
    EXPECT_EQ(plain.out.find("Compacted: "), std::string::npos);
    EXPECT_NE(compacted.out.find("Fits: yes"), std::string::npos) << compacted.out;
    const auto number = [](const std::string& report, const std::string& head) {
      return std::strtold(value_after(report, head).c_str(), nullptr);
    };
    const bool area_rose =
        number(compacted.out, "Dead space: ") > number(plain.out, "Dead space: ");
    const bool length_rose =
        number(compacted.out, "Wirelength (HPWL): ") > number(plain.out, "Wirelength (HPWL): ");
    EXPECT_FALSE(area_rose && length_rose) << plain.out << compacted.out;
  }
}

// Area alone, the compaction judges a floorplan as the search did, by its area times the penalty
// of its aspect beyond the bounds asked: a push that closes a gap but takes the floorplan
// further from the bounds is not kept (judged by its area alone, each of these would be).
TEST_F(LabBenchmarkTest, AreaAloneCompactionNeverRaisesThePenalisedArea) {
  const struct {
    const char* representation;
    const char* bounds;
  } cases[] = {{"slicing", "0.01,0.01"}, {"slicing", "1,1"}, {"bstar", "100,100"}};
  const auto number = [](const std::string& report, const std::string& head) {
    return std::strtold(value_after(report, head).c_str(), nullptr);
  };
  // The area times its penalty, by the report's aspect line (none when within the bounds).
  const auto penalised = [](const std::string& report, long double area) {
    const std::string line = value_after(report, "Aspect ratio: ");
    if (line.empty()) return area;
    const std::string head = "times a penalty of ";
    return area * std::strtold(line.c_str() + line.find(head) + head.size(), nullptr);
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::string(each.representation) + " " + each.bounds);
    const std::vector<std::string> run = {"--blocks", SMALL + ".blocks",  "--seed",
                                          "1",        "--representation", each.representation,
                                          "--aspect", each.bounds};
    const auto [plain, compacted] = with_and_without_compaction(run);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(compacted.status, 0) << compacted.err;
    const long double before = penalised(plain.out, number(plain.out, "Ending Cost: "));
    const std::string kept = value_after(compacted.out, "Compacted: ");
    const long double after =
        kept.rfind("yes, area ", 0) == 0
            ? penalised(compacted.out, std::strtold(kept.c_str() + 10, nullptr))
            : before;
    EXPECT_LE(after, before) << compacted.out;
  }
}

// The compaction that ends a run by default never raises the cost the run minimised: a start's
// summary gives that cost under the start's own normalisation, the same with or without the
// compaction, and it is no higher compacted, whatever the representation and the cost (area
// alone, nets, nets in an outline); it is the same where the report says none was kept.
TEST_F(LabBenchmarkTest, CompactionNeverRaisesTheCostOfTheRun) {
  const std::vector<std::string> nets = {"--nets", SMALL + ".nets", "--pl", SMALL + ".pl"};
  std::vector<std::string> outline = nets;
  outline.insert(outline.end(), {"--whitespace", "10"});
  const struct {
    const char* name;
    std::vector<std::string> cost;
  } costs[] = {{"area alone", {}}, {"nets", nets}, {"nets in an outline", outline}};
  const auto summary_cost = [this](const std::vector<std::string>& arguments) {
    const program_output result = lab(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string row = lines_of(read_file(work_dir() / "starts.csv")).at(1);
    return std::make_pair(result.out, std::strtold(row.c_str() + row.rfind(',') + 1, nullptr));
  };
  for (const char* representation : {"slicing", "bstar"}) {
    for (const auto& each : costs) {
      for (const char* seed : {"2", "3"}) {
        SCOPED_TRACE(std::string(representation) + ", " + each.name + ", seed " + seed);
        std::vector<std::string> run = {"--blocks",         SMALL + ".blocks", "--seed",   seed,
                                        "--representation", representation,    "--starts", "1",
                                        "--summary",        "starts.csv"};
        run.insert(run.end(), each.cost.begin(), each.cost.end());
        const auto [report, compacted] = summary_cost(run);
        run.emplace_back("--no-compact");
        const auto [plain_report, plain] = summary_cost(run);
        EXPECT_LE(compacted, plain) << report;
        if (report.find("Compacted: no") != std::string::npos) {
          EXPECT_EQ(compacted, plain);
        }
        EXPECT_EQ(plain_report.find("Compacted:"), std::string::npos);
      }
    }
  }
}

// The picture's title is the command that repeats the run: its seed, its three files, quoted
// for a shell, and its start.
TEST_F(LabBenchmarkTest, PictureTitleRepeatsTheRun) {
  write_file(work_dir() / "small.blocks", read_file(SMALL + ".blocks"));
  write_file(work_dir() / "my nets.nets", read_file(SMALL + ".nets"));
  write_file(work_dir() / "small.pl", read_file(SMALL + ".pl"));
  const netlist blocks = read_small_example(false);
  std::string fault;
  const std::string chain = spaced_topology(blocks, chain_of_all_blocks(blocks, fault));
  const struct {
    std::vector<std::string> arguments;
    std::string title;
    bool wrapped;  // its heading takes more lines than one
  } cases[] = {
      {{"--blocks", "small.blocks", "--seed", "3"},
       "floorplan-lab --seed 3 --blocks small.blocks",
       false},
      // The compaction is the default: --compact asks for it, --no-compact changes the run.
      {{"--blocks", "small.blocks", "--seed", "3", "--compact"},
       "floorplan-lab --seed 3 --blocks small.blocks",
       false},
      {{"--blocks", "small.blocks", "--seed", "3", "--no-compact"},
       "floorplan-lab --seed 3 --blocks small.blocks --no-compact",
       true},
      {{"--pl", "small.pl", "--nets", "my nets.nets", "--blocks", "small.blocks", "--seed=4",
        "--topology", chain, "--no-shuffle", "--starts", "2", "--trace", "run.csv",
        "--trace-topology"},
       "floorplan-lab --seed 4 --blocks small.blocks --nets 'my nets.nets' --pl small.pl "
       "--topology '" +
           chain + "' --no-shuffle --starts 2 (the best start: seed ",
       true},
      // The weight and the outline change the run; --svg-nets only the picture.
      {{"--blocks", "small.blocks", "--nets", "my nets.nets", "--seed", "5", "--wirelength-weight",
        "0.25", "--whitespace", "7.5", "--outline-ratio", "1.5", "--svg-nets", "cpu"},
       "floorplan-lab --seed 5 --blocks small.blocks --nets 'my nets.nets' --wirelength-weight "
       "0.25 --whitespace 7.5 --outline-ratio 1.5",
       true},
      {{"--blocks", "small.blocks", "--seed", "6", "--outline", "130,100"},
       "floorplan-lab --seed 6 --blocks small.blocks --outline 130,100",
       true},  // with the outline's legend
      {{"--blocks", "small.blocks", "--seed", "7", "--aspect", "0.25,4"},
       "floorplan-lab --seed 7 --blocks small.blocks --aspect 0.25,4",
       true},
      {{"--blocks", "small.blocks", "--seed", "7", "--aspect", "none"},
       "floorplan-lab --seed 7 --blocks small.blocks --aspect none",
       true},
      // Found by a new user: a run by clusters was titled as the flat run.
      {{"--blocks", "small.blocks", "--seed", "8", "--multilevel", "--jobs", "2"},
       "floorplan-lab --seed 8 --blocks small.blocks --multilevel",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--svg", "run.svg"});
    const program_output result = lab(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svg = read_file(work_dir() / "run.svg");
    EXPECT_NE(svg.find("<title>" + xml_escaped(c.title)), std::string::npos) << svg.substr(0, 600);
    // The heading shows it whole too, on more lines when it runs wider than the page, none of
    // them narrowed, and the rest of the page lowered by the lines added.
    std::string heading;
    std::size_t lines = 0;
    for (std::size_t at = svg.find("class=\"heading\""); at != std::string::npos;
         at = svg.find("class=\"heading\"", at + 1)) {
      const std::size_t begin = svg.find('>', at) + 1;
      const std::string text = svg.substr(begin, svg.find("</text>", begin) - begin);
      if (text == "Initial floorplan") break;
      EXPECT_EQ(svg.substr(at, begin - at).find("textLength="), std::string::npos) << text;
      heading += (heading.empty() ? "" : " ") + text;
      ++lines;
    }
    EXPECT_EQ(heading.rfind(xml_escaped(c.title), 0), 0U) << heading;
    EXPECT_EQ(lines > 1, c.wrapped) << heading;
    EXPECT_EQ(svg.find("<g transform=\"translate(0 ") != std::string::npos, c.wrapped);
  }
}

// The weight, the outline and the whitespace refuse what makes no cost, each with its reason,
// before any file is read.
TEST_F(LabBenchmarkTest, CostAndOutlineValuesAreUsageErrors) {
  const std::vector<std::string> run = {"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets"};
  const struct {
    std::vector<std::string> options;
    std::string reason;
  } cases[] = {
      {{"--wirelength-weight", "1.5"}, "--wirelength-weight: '1.5' is not a number from 0 to 1"},
      {{"--wirelength-weight", "-0.1"}, "'-0.1' is not a number from 0 to 1"},
      {{"--wirelength-weight", "half"}, "--wirelength-weight: 'half' is not a number"},
      {{"--wirelength-weight", "nan"}, "'nan' is not finite"},
      {{"--wirelength-weight", "0x1"}, "'0x1' is not a number"},
      {{"--wirelength-weight", " 0.5"}, "' 0.5' is not a number"},
      {{"--wirelength-weight=0.5e"}, "'0.5e' is not a number"},
      {{"--outline", "0,100"}, "--outline: '0' is not a positive side"},
      {{"--outline", "100,-5"}, "'-5' is not a positive side"},
      {{"--outline", "inf,100"}, "'inf' is not finite"},
      {{"--outline", "100,1e999"}, "'1e999' is not finite"},
      {{"--outline", "100"},
       "--outline: '100' is not W,H: it takes two values, the width and the height"},
      {{"--outline", "100,"}, "--outline: '' is not a number"},
      {{"--outline", ",100"}, "--outline: '' is not a number"},
      {{"--outline", "100,100,3"},
       "--outline: '100,100,3' is not W,H: it takes two values, the width and the height"},
      {{"--outline", "1,2,3,4"}, "'1,2,3,4' is not W,H: it takes two values"},
      {{"--whitespace", "-1"}, "--whitespace: '-1' is not a percentage of 0 or more"},
      {{"--whitespace", "ten"}, "--whitespace: 'ten' is not a number"},
      {{"--outline", "100,100", "--whitespace", "10"},
       "--outline and --whitespace each set the outline; give one of them"},
      {{"--whitespace", "10", "--outline-ratio", "0"}, "--outline-ratio: '0' is not a positive"},
      {{"--outline-ratio", "2"}, "--outline-ratio needs --whitespace"},
      {{"--outline", "100,100", "--outline-ratio", "2"}, "--outline-ratio needs --whitespace"},
      {{"--svg-nets", "cpu"}, "--svg-nets needs --nets and --svg"},
      {{"--wirelength-weight"}, "--wirelength-weight needs a number W from 0 to 1"},
      {{"--aspect", "2,1"},
       "--aspect: '2,1' is not LOW,HIGH: its least ratio exceeds its greatest"},
      {{"--aspect", "0,1"}, "--aspect: '0' is not a positive ratio"},
      {{"--aspect", "0.5,inf"}, "--aspect: 'inf' is not finite"},
      {{"--aspect", "1"},
       "--aspect: '1' is not LOW,HIGH (or none): it takes two values, the least and the greatest"},
      {{"--aspect", "None"}, "--aspect: 'None' is not LOW,HIGH (or none)"},
      {{"--aspect"}, "--aspect needs the bounds LOW,HIGH or none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const program_output result = lab(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  // Without a benchmark, or without nets for a weight above 0, the options have nothing to
  // work on.
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } misplaced[] = {
      {{"--wirelength-weight", "0.5"}, "--wirelength-weight needs --blocks"},
      {{"--whitespace", "10"}, "--whitespace needs --blocks"},
      {{"--outline", "10,10"}, "--outline needs --blocks"},
      {{"--aspect", "1,2"}, "--aspect needs --blocks"},
      {{"--search", "thorough", "--outline", "10,10"}, "--outline needs --blocks"},
      {{"--blocks", SMALL + ".blocks", "--wirelength-weight", "0.5"},
       "--wirelength-weight: a weight above 0 needs the nets (--nets)"},
      {{"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--svg", "out.svg", "--svg-nets",
        "nosuch"},
       "--svg-nets: no block of the benchmark bears the name 'nosuch'"},
  };
  for (const auto& c : misplaced) {
    SCOPED_TRACE(c.reason);
    const program_output result = lab(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
}

// --svg-nets draws a line from each pin of the block or terminal it names to every other pin of
// its nets that has a place: a terminal without a position has none, and a terminal named
// without one, or an empty name, is a usage error.
TEST_F(LabBenchmarkTest, SvgNetsDrawsTheNetsOfABlockOrAPlacedTerminal) {
  const struct {
    std::string name;
    bool positions;  // with --pl
    std::size_t lines;
    std::string reason;  // of a usage error
  } cases[] = {
      // A star of each net: cpu's nets hold 4, 3, 3, 2 and 3 pins; without --pl, clk and rst
      // have no place.
      {"cpu", true, 15, ""},
      {"cpu", false, 13, ""},
      {"clk", true, 4, ""},  // the clock net: clk, pll, cpu and timer
      {"clk", false, 0,
       "--svg-nets: the terminal 'clk' has no position (give it with --pl), so its nets have "
       "nowhere to start"},
      {"", true, 0, "--svg-nets: the block's name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.name + "'" + (c.positions ? " with --pl" : ""));
    std::vector<std::string> arguments = {
        "--blocks", SMALL + ".blocks", "--nets",  SMALL + ".nets", "--seed",
        "7",        "--svg",           "run.svg", "--svg-nets",    c.name};
    if (c.positions) arguments.insert(arguments.end(), {"--pl", SMALL + ".pl"});
    std::filesystem::remove(work_dir() / "run.svg");
    const program_output result = lab(arguments);
    if (!c.reason.empty()) {
      EXPECT_EQ(result.status, 2);
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
      EXPECT_FALSE(std::filesystem::exists(work_dir() / "run.svg"));
      continue;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(occurrences(read_file(work_dir() / "run.svg"), "class=\"net\""), c.lines);
  }
}

// Found by a new user: a net of 30000 pins ended the lab with bad_alloc, the lines drawn being
// the named block's pins times the net's degree. A star draws one line per pin.
TEST_F(LabBenchmarkTest, SvgNetsDrawsOneLinePerPinWhateverTheDegree) {
  const char* const on[] = {"cpu", "fpu", "cache_l1"};
  for (const std::size_t degree : {std::size_t{3}, std::size_t{900}}) {
    SCOPED_TRACE(degree);
    std::string nets = "UCLA nets 1.0\nNumNets : 1\nNumPins : " + std::to_string(degree) +
                       "\nNetDegree : " + std::to_string(degree) + " wide\n";
    for (std::size_t k = 0; k < degree; ++k) nets += std::string(on[k % 3]) + " B\n";
    write_file(work_dir() / "wide.nets", nets);
    const program_output result = lab({"--blocks", SMALL + ".blocks", "--nets", "wide.nets",
                                       "--seed", "2", "--svg", "run.svg", "--svg-nets", "cpu"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Every line leaves the centre of the box that the pins' ends span.
    const std::string svg = read_file(work_dir() / "run.svg");
    std::vector<std::array<double, 4>> lines;
    const std::regex line(
        "<line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" y2=\"([-0-9.]+)\" "
        "class=\"net\"/>");
    for (auto at = std::sregex_iterator(svg.begin(), svg.end(), line); at != std::sregex_iterator();
         ++at) {
      lines.push_back(
          {std::stod((*at)[1]), std::stod((*at)[2]), std::stod((*at)[3]), std::stod((*at)[4])});
    }
    ASSERT_EQ(lines.size(), degree);
    double low_x = lines[0][2];
    double high_x = low_x;
    double low_y = lines[0][3];
    double high_y = low_y;
    for (const auto& each : lines) {
      EXPECT_EQ(each[0], lines[0][0]);
      EXPECT_EQ(each[1], lines[0][1]);
      low_x = std::min(low_x, each[2]);
      high_x = std::max(high_x, each[2]);
      low_y = std::min(low_y, each[3]);
      high_y = std::max(high_y, each[3]);
    }
    EXPECT_NEAR(lines[0][0], (low_x + high_x) / 2, 0.011);
    EXPECT_NEAR(lines[0][1], (low_y + high_y) / 2, 0.011);
  }
}

// Runs on the example within outlines that it can fit and cannot: the report names the
// outline; "Fits: yes" only where every block of the written placement lies inside it, and
// "Fits: no" with the sides of the floorplan as placed. Either way the run ran: status 0. The
// wirelength printed stays the one of the written placement, and the summary of the one start
// says whether it fits in its last column.
TEST_F(LabBenchmarkTest, AFixedOutlineIsReportedFromThePlacement) {
  const netlist blocks = read_small_example(true);
  const long double area = blocks.block_area();
  const struct {
    std::vector<std::string> options;
    long double width;  // the outline asked for
    long double height;
    bool fits;
  } cases[] = {
      {{"--whitespace", "25"}, std::sqrt(1.25L * area), std::sqrt(1.25L * area), true},
      {{"--whitespace", "30", "--outline-ratio", "2"},
       std::sqrt(1.3L * area / 2),
       2 * std::sqrt(1.3L * area / 2),
       true},
      {{"--outline", "400,60"}, 400, 60, true},
      {{"--outline", "111,111", "--wirelength-weight", "0"}, 111, 111, false},
      {{"--outline", "1e3,12.5"}, 1000, 12.5L, false},
      // An outline of one enormous side is a strip 50 high.
      // (The sides are read as doubles, and the report gives the one held in full.)
      {{"--outline", "1e25,50"}, static_cast<long double>(1e25), 50, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front() + " " + c.options[1]);
    std::vector<std::string> arguments = {"--blocks",    SMALL + ".blocks",
                                          "--nets",      SMALL + ".nets",
                                          "--pl",        SMALL + ".pl",
                                          "--seed",      "3",
                                          "--placement", "out.csv",
                                          "--svg",       "out.svg",
                                          "--starts",    "1",
                                          "--summary",   "summary.csv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const program_output result = lab(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    std::ostringstream outline;
    outline.imbue(full_numbers_locale());
    outline << c.width << " x " << c.height;
    EXPECT_EQ(value_after(result.out, "Outline: "), outline.str());

    const std::map<std::string, written_block> table =
        read_table(read_file(work_dir() / "out.csv"));
    long double width = 0;
    long double height = 0;
    std::vector<placed_block> placed;
    for (const auto& [name, at] : table) {
      width = std::max(width, at.x + at.width);
      height = std::max(height, at.y + at.height);
      placed.push_back({*blocks.find_block(name), at.x, at.y, at.width, at.height,
                        at.turned ? orientation::E : orientation::N});
    }
    const bool inside = width <= c.width && height <= c.height;
    EXPECT_EQ(inside, c.fits);
    std::ostringstream fits;
    fits.imbue(full_numbers_locale());
    if (inside) {
      fits << "yes";
    } else {
      fits << "no (" << width << " x " << height << ")";
    }
    EXPECT_EQ(value_after(result.out, "Fits: "), fits.str());
    const std::vector<std::string> summary = lines_of(read_file(work_dir() / "summary.csv"));
    ASSERT_EQ(summary.size(), 2U);
    EXPECT_EQ(summary[0], "seed,initial_cost,ending_cost,dead_space,wirelength,seconds,fits,cost");
    EXPECT_EQ(fields_of(summary[1])[6], c.fits ? "yes" : "no");
    std::ostringstream again;
    again.imbue(full_numbers_locale());
    again << half_perimeter_wirelength(blocks, placed).total;
    EXPECT_EQ(value_after(result.out, "Wirelength (HPWL): "), again.str());
  }
}

// A placement goes to a file of any name: as a Bookshelf placement to one ending in .pl, as the
// table to any other (/dev/null, a pipe), and in the format --placement-format names whatever
// the name.
TEST_F(LabBenchmarkTest, APlacementIsWrittenByItsExtensionOrItsFormat) {
  const std::vector<std::string> run = {"--blocks",    SMALL + ".blocks", "--pl",
                                        SMALL + ".pl", "--seed",          "1"};
  const struct {
    std::vector<std::string> options;
    const char* file;
    bool bookshelf;
  } cases[] = {
      {{"--placement", "out.pl"}, "out.pl", true},
      {{"--placement", "out.csv"}, "out.csv", false},
      {{"--placement", "out"}, "out", false},
      {{"--placement", "out.txt", "--placement-format", "pl"}, "out.txt", true},
      {{"--placement", "out.pl", "--placement-format", "csv"}, "out.pl", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const program_output result = lab(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string written = read_file(work_dir() / c.file);
    EXPECT_EQ(written.rfind(c.bookshelf ? "UCLA pl 1.0\n" : "name,x,y,", 0), 0U)
        << written.substr(0, 80);
    std::filesystem::remove(work_dir() / c.file);
  }
  const program_output discarded =
      lab({"--blocks", SMALL + ".blocks", "--seed", "1", "--placement", "/dev/null"});
  EXPECT_EQ(discarded.status, 0) << discarded.err;
}

// Any one of the three files may be standard input, named "-": the run is the one from the
// files, and its diagnostics name <stdin>. Two of them cannot both be.
TEST_F(LabBenchmarkTest, OneBenchmarkFileMayBeStandardInput) {
  const std::vector<std::string> files = {"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets",
                                          "--pl",     SMALL + ".pl",     "--seed", "2"};
  const program_output from_files = lab(files);
  ASSERT_EQ(from_files.status, 0) << from_files.err;
  for (const std::size_t option : {0U, 2U, 4U}) {
    SCOPED_TRACE(files[option]);
    std::vector<std::string> arguments = files;
    arguments[option + 1] = "-";
    const program_output piped = run(FLOORPLAN_LAB_EXE, arguments, read_file(files[option + 1]));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, from_files.out);
    EXPECT_EQ(piped.err, "");
  }
  const program_output broken =
      run(FLOORPLAN_LAB_EXE, {"--blocks", "-", "--seed", "2"}, "UCSC blocks 1.0\nx y\n");
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("<stdin>:2: error: block 'x': unknown block type 'y'"),
            std::string::npos)
      << broken.err;
  EXPECT_NE(broken.err.find("floorplan-lab: <stdin>: cannot use it"), std::string::npos);
  const program_output twice = lab({"--blocks", SMALL + ".blocks", "--nets", "-", "--pl", "-"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err,
            "floorplan-lab: only one of --blocks, --nets and --pl may read standard input (-); "
            "write ./- for a file of that name (see floorplan-lab --help)\n");
}

// An outline of less area than the blocks' (12271 in all) is refused before anything runs or
// is written; one of their area exactly is searched, however hopeless its shape.
TEST_F(LabBenchmarkTest, AnOutlineSmallerThanTheBlocksIsRefused) {
  const struct {
    const char* outline;
    int status;
    std::string err;
  } cases[] = {
      {"10,10", 1,
       "floorplan-lab: --outline: the outline 10 x 10 has an area of 100, less than the blocks' "
       "area of 12271: no floorplan fits in it\n"},
      {"12270.5,1", 1,
       "floorplan-lab: --outline: the outline 12270.5 x 1 has an area of 12270.5, less than the "
       "blocks' area of 12271: no floorplan fits in it\n"},
      {"12271,1", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outline);
    std::filesystem::remove(work_dir() / "out.pl");
    const program_output result =
        lab({"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl", SMALL + ".pl",
             "--seed", "1", "--outline", c.outline, "--placement", "out.pl"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(std::filesystem::exists(work_dir() / "out.pl"), c.status == 0);
    EXPECT_EQ(result.out.empty(), c.status != 0);
  }
}

// --aspect sets the bounds of the floorplan's aspect ratio or lifts them, and the report says
// when the Ending Cost holds the penalty of a floorplan beyond them: its ratio, the bounds and
// the penalty, the square of how far beyond it lies. Three blocks 1 wide and 1e6 high fill a
// floorplan side by side, far beyond the default bounds.
TEST_F(LabBenchmarkTest, AspectBoundsAreSetOrLiftedAndTheirPenaltyIsReported) {
  std::string tall = "UCSC blocks 1.0\nNumHardRectilinearBlocks : 3\n";
  for (const char* name : {"a", "b", "c"}) {
    tall += std::string(name) + " hardrectilinear 4 (0, 0) (0, 1000000) (1, 1000000) (1, 0)\n";
  }
  write_file(work_dir() / "tall.blocks", tall);
  // Either representation's search, and the compaction that ends it, judge by the bounds asked.
  const std::vector<std::vector<std::string>> ways = {
      {},
      {"--representation", "bstar"},
      {"--no-compact"},
      {"--representation", "bstar", "--no-compact"}};
  for (const std::vector<std::string>& way : ways) {
    std::string name;
    for (const std::string& word : way) name += word + " ";
    SCOPED_TRACE(name);
    const auto run = [&way](std::vector<std::string> arguments) {
      arguments.insert(arguments.end(), way.begin(), way.end());
      return arguments;
    };
    const program_output bounded = lab(run({"--blocks", "tall.blocks", "--seed", "1"}));
    const program_output lifted =
        lab(run({"--blocks", "tall.blocks", "--seed", "1", "--aspect", "none"}));
    const program_output wide =
        lab(run({"--blocks", "tall.blocks", "--seed", "1", "--aspect", "1e-7,1e7"}));
    for (const program_output* result : {&bounded, &lifted, &wide}) {
      ASSERT_EQ(result->status, 0) << result->err;
      EXPECT_EQ(value_after(result->out, "Aspect ratio: "), "");
    }
    EXPECT_NE(value_after(bounded.out, "Dead space: "), "0.00 %");
    for (const program_output* result : {&lifted, &wide}) {
      EXPECT_EQ(value_after(result->out, "Ending Cost: "), "3000000");
      EXPECT_EQ(value_after(result->out, "Dead space: "), "0.00 %");
    }
  }

  const program_output beyond =
      lab({"--blocks", SMALL + ".blocks", "--seed", "1", "--aspect", "100,100"});
  ASSERT_EQ(beyond.status, 0) << beyond.err;
  const std::string line = value_after(beyond.out, "Aspect ratio: ");
  const std::size_t comma = line.find(
      ", beyond the bounds 100 to 100: the Ending Cost is the area "
      "times a penalty of ");
  ASSERT_NE(comma, std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - 15), " (see --aspect)");
  const long double ratio = std::strtold(line.c_str(), nullptr);
  const long double penalty =
      std::strtold(line.c_str() + line.rfind(' ', line.size() - 16), nullptr);
  EXPECT_LT(ratio, 100);
  EXPECT_EQ(penalty, (100 / ratio) * (100 / ratio));
  const program_output within = lab({"--blocks", SMALL + ".blocks", "--seed", "1"});
  EXPECT_EQ(value_after(within.out, "Aspect ratio: "), "");
}

// The default weight is 0.5 with nets: a run with nets and no weight given is the one with
// --wirelength-weight 0.5, and weighing wirelength shortens it.
TEST_F(LabBenchmarkTest, NetsAreWeighedByDefault) {
  const std::vector<std::string> run = {"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets",
                                        "--pl",     SMALL + ".pl",     "--seed", "4"};
  std::vector<std::string> half = run;
  half.insert(half.end(), {"--wirelength-weight", "0.5"});
  std::vector<std::string> area_only = run;
  area_only.insert(area_only.end(), {"--wirelength-weight", "0"});
  const program_output by_default = lab(run);
  ASSERT_EQ(by_default.status, 0) << by_default.err;
  EXPECT_EQ(lab(half).out, by_default.out);
  const program_output plain = lab(area_only);
  const long double weighed =
      std::strtold(value_after(by_default.out, "Wirelength (HPWL): ").c_str(), nullptr);
  const long double unweighed =
      std::strtold(value_after(plain.out, "Wirelength (HPWL): ").c_str(), nullptr);
  EXPECT_LT(weighed, unweighed);
  EXPECT_EQ(by_default.out.find("Outline"), std::string::npos);
}

TEST_F(LabBenchmarkTest, TraceLeavesTopologiesOutUnlessAsked) {
  const std::vector<std::string> run = {"--blocks", SMALL + ".blocks", "--seed", "2", "--trace"};
  std::vector<std::string> plain = run;
  plain.emplace_back("plain.csv");
  std::vector<std::string> full = run;
  full.insert(full.end(), {"full.csv", "--trace-topology"});
  const program_output first = lab(plain);
  const program_output second = lab(full);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  const std::vector<std::string> plain_rows = lines_of(read_file(work_dir() / "plain.csv"));
  const std::vector<std::string> full_rows = lines_of(read_file(work_dir() / "full.csv"));
  ASSERT_EQ(plain_rows.size(), full_rows.size());
  ASSERT_GT(plain_rows.size(), 2U);
  EXPECT_NE(plain_rows[1].find(",,"), std::string::npos);
  EXPECT_NE(full_rows[1].find(" V"), std::string::npos);
}

// A trace of a run within an outline: the weighted columns, every fit a 0 or a 1, and the
// floorplan reported as fitting among the candidates that fit; the outline is roomy enough that
// no step packs into it.
TEST_F(LabBenchmarkTest, TraceOfAnOutlineRunTellsWirelengthAndFit) {
  const program_output result =
      lab({"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl", SMALL + ".pl",
           "--seed", "2", "--whitespace", "25", "--trace", "run.csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(value_after(result.out, "Fits: "), "yes");
  const std::vector<std::string> rows = lines_of(read_file(work_dir() / "run.csv"));
  ASSERT_GT(rows.size(), 2U);
  EXPECT_EQ(rows[0],
            "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area,wirelength,"
            "fits,packing");
  // The ending floorplan is a step's, its soft blocks sized after: its area as stepped at least
  // the ending one, and within a tenth of it.
  const long double ending =
      std::strtold(value_after(result.out, "Ending Cost: ").c_str(), nullptr);
  bool ending_seen = false;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string> fields = fields_of(rows[k]);
    ASSERT_EQ(fields.size(), 11U) << rows[k];
    ASSERT_EQ(fields[10], "0") << rows[k];
    const std::string& fit = fields[9];
    ASSERT_TRUE(fit == "0" || fit == "1" || fit.empty()) << rows[k];
    if (fit != "1") continue;
    const long double area = std::strtold(fields[7].c_str(), nullptr);
    ending_seen = ending_seen || (area >= ending * (1 - 1e-5L) && area <= ending * 1.1L);
  }
  EXPECT_TRUE(ending_seen);
}

// A run of no wirelength within an outline packs into it at every step: each row says so and
// measures nothing, and its costs are the area of the box holding the candidate and the outline
// over A0, the mean area of the first walk's floorplans, which spread far wider than the
// outline. The run ends at the step whose candidate, taken, fits: the outline's own area over
// A0, below 1 (the box's area itself would be the outline's, thousands).
TEST_F(LabBenchmarkTest, TraceOfAPackingRunTellsItsBoxOverA0) {
  const program_output result =
      lab({"--blocks", SMALL + ".blocks", "--nets", SMALL + ".nets", "--pl", SMALL + ".pl",
           "--seed", "2", "--whitespace", "10", "--wirelength-weight", "0", "--trace", "run.csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(value_after(result.out, "Fits: "), "yes");
  const std::vector<std::string> rows = lines_of(read_file(work_dir() / "run.csv"));
  ASSERT_GT(rows.size(), 2U);
  EXPECT_EQ(rows[0],
            "step,temperature,topology,cost,aspect_ratio,accepted,current_cost,area,fits,packing");
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string> fields = fields_of(rows[k]);
    ASSERT_EQ(fields.size(), 10U) << rows[k];
    ASSERT_EQ(fields[7] + fields[8] + fields[9], "1") << rows[k];
  }
  const std::vector<std::string> last = fields_of(rows.back());
  EXPECT_EQ(last[5], "1");
  const long double outline_over_a0 = std::strtold(last[6].c_str(), nullptr);
  EXPECT_GT(outline_over_a0, 0.1L);
  EXPECT_LT(outline_over_a0, 1);
  // The temperature, an area too, on the same scale: a few of those at the start.
  EXPECT_LT(std::strtold(fields_of(rows[1])[1].c_str(), nullptr), 10);
}

}  // namespace

}  // namespace floorplan
