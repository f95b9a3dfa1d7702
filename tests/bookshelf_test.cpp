/*
 * Feeds short texts to the readers of blocks, nets and placements, and compares both the resulting
 * netlist and the exact diagnostics. Nets and placements name blocks, so their tests start from a
 * netlist that already holds some. A refused file has to leave that netlist as it was, while a
 * warning lets the reading stand. The writer is then checked by its text, by reading its output
 * back, and by the placements it rejects; last, whole benchmarks are read from disk.
 */
#include "bookshelf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark.h"
#include "benchmark_support.h"
#include "bookshelf_placement.h"
#include "test_support.h"

namespace floorplan {

namespace {

const std::string BLOCKS_HEADER = "UCSC blocks 1.0\n";
const std::string NETS_HEADER = "UCLA nets 1.0\n";
const std::string PL_HEADER = "UCLA pl 1.0\n";

// What a reader returned together with all it wrote to its error stream, so that a test can check
// the counts of errors and warnings against the printed lines.
struct diagnosed {
  bookshelf_reading reading;
  std::string err;
};

// Reads `text` under the fixed file name "b.blocks", with which the expected messages begin. The
// blocks go into the caller's netlist, which may hold some already; that is how the refusal tests
// see that nothing changed.
diagnosed blocks_from(const std::string& text, netlist& into) {
  std::istringstream in(text);
  std::ostringstream err;
  const bookshelf_reading reading = read_blocks(in, into, err, "b.blocks");
  return {reading, err.str()};
}

// The nets counterpart of blocks_from. `into` must already hold the blocks that the pins name, or
// each such pin is refused as unknown.
diagnosed nets_from(const std::string& text, netlist& into) {
  std::istringstream in(text);
  std::ostringstream err;
  const bookshelf_reading reading = read_nets(in, into, err, "b.nets");
  return {reading, err.str()};
}

// Returns the reading itself, since it carries the positions of all blocks and not only the
// terminals' that the netlist keeps. `err` is overwritten, not appended to.
placement_reading placement_from(const std::string& text, netlist& into, std::string& err) {
  std::istringstream in(text);
  std::ostringstream diagnostics;
  placement_reading reading = read_placement(in, into, diagnostics, "b.pl");
  err = diagnostics.str();
  return reading;
}

// The lines of `err` that are errors, or warnings.
std::vector<std::string> lines_with(const std::string& err, const std::string& kind) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(err)) {
    // The colons on both sides tie the match to the severity field, as in "b.blocks:2: error:
    // block 'x'", so a message that merely mentions the word is not taken.
    if (line.find(": " + kind + ": ") != std::string::npos) found.push_back(line);
  }
  return found;
}

// The fields of a block as a reader should leave them. They are compared with exact equality, so
// the expected values must be written in long double.
struct expected_block {
  std::string name;
  block_kind kind;
  long double width, height, area, min_ratio, max_ratio;
};

void expect_blocks(const netlist& blocks, const std::vector<expected_block>& expected) {
  // A fatal assertion here leaves only this helper, not the calling test. It has to come before
  // the loop, which indexes `blocks` by the expected size.
  ASSERT_EQ(blocks.size(), expected.size());
  for (block_number i = 0; i < expected.size(); ++i) {
    const block& read = blocks[i];
    const expected_block& want = expected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(read.name, want.name);
    EXPECT_EQ(read.kind, want.kind);
    EXPECT_EQ(read.width, want.width);
    EXPECT_EQ(read.height, want.height);
    EXPECT_EQ(read.area, want.area);
    EXPECT_EQ(read.min_ratio, want.min_ratio);
    EXPECT_EQ(read.max_ratio, want.max_ratio);
    // The position in the file is the block's number, and the lookup by name has to agree with it.
    // With "bk1" and "Bk1" in one list this also shows that names differing in case stay apart.
    EXPECT_EQ(blocks.find_block(want.name), i);
  }
}

// A hard block has one ratio, height over width, as both bounds: 5/3 for the first and 0.5/2.5 =
// 0.2 for the second. A soft block has an area and bounds but no sides yet, and a terminal has
// zeros throughout.
const std::vector<expected_block> THREE_KINDS = {
    {"bk1", block_kind::hard, 3, 5, 15, 5.0L / 3, 5.0L / 3},
    {"Bk1", block_kind::hard, 2.5L, 0.5L, 1.25L, 0.2L, 0.2L},
    {"sb_7", block_kind::soft, 0, 0, 12, 0.25L, 4},
    {"p1", block_kind::terminal, 0, 0, 0, 0, 0},
};

// Corners in any order and any spacing, comments (on lines of their own and at the ends of
// lines), blank lines, CR LF and CR alone, a byte order mark, the header spelled UCLA and
// counts anywhere before the blocks read the same.
TEST(ReadBlocksTest, ReadsEachKindAsWrittenInAnyLayout) {
  // These agree with the four blocks below, one soft, two hard and one terminal, so that no count
  // warning disturbs the check for empty diagnostics.
  const std::string counts =
      "NumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 2\nNumTerminals : 1\n";
  // The sides come from the extent of the corners, not from where they lie: in the third layout
  // bk1 runs from (-1, -2) to (2, 3) and is still 3 by 5. The second varies the numbers too, with
  // 15e-1 for 1.5, 1.2e1 for 12 and a corner without its comma. The third ends without a line
  // break, and the fourth breaks its lines with CR alone.
  const std::vector<std::string> layouts = {
      BLOCKS_HEADER + counts +
          "bk1 hardrectilinear 4 (0, 0) (0, 5) (3, 5) (3, 0)\n"
          "Bk1 hardrectilinear 4 (1, 1) (1, 1.5) (3.5, 1.5) (3.5, 1)\n"
          "sb_7 softrectangular 12 0.25 4\np1 terminal\n",
      "\xef\xbb\xbf" + BLOCKS_HEADER + "# a comment\n\n" + counts +
          "  # an indented comment\n"
          "bk1 hardrectilinear 4 (3,5) (0,0) (3,0) (0,5)\r\n"
          "\tBk1  hardrectilinear\t4 ( 1 , 1.5 ) (3.5 1) (1,1)(+3.5,15e-1)\r\n"
          "sb_7 softrectangular 1.2e1 .25 4.0\r\n\r\np1   terminal   \r\n",
      BLOCKS_HEADER + "bk1 hardrectilinear 4 (-1, -2) (-1, 3) (2, 3) (2, -2)\n" +
          "NumSoftRectangularBlocks:1\nNumHardRectilinearBlocks :2\nNumTerminals: 1\n" +
          "Bk1 hardrectilinear 4 (-2.5, 0) (-2.5, 0.5) (0, 0.5) (0, 0)\n"
          "sb_7 softrectangular 12 0.25 4\np1 terminal",
      "UCLA blocks 1.0 # written elsewhere\r# a comment\r" + counts +
          "bk1 hardrectilinear 4 (0, 0) (0, 5) (3, 5) (3, 0) # the first\r"
          "Bk1 hardrectilinear 4 (1, 1) (1, 1.5) (3.5, 1.5) (3.5, 1)\t#glued\r\r"
          "sb_7 softrectangular 12 0.25 4 #\rp1 terminal\t# a pad\r",
  };
  for (const std::string& text : layouts) {
    SCOPED_TRACE(text);
    netlist blocks;
    const diagnosed result = blocks_from(text, blocks);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.reading.ok());
    expect_blocks(blocks, THREE_KINDS);
    EXPECT_TRUE(blocks.nets.empty());
  }
}

struct refused_case {
  std::string label;
  std::string lines;  // after the header
  std::string error;  // the first error line
};

// Each case's file is refused with its error, and the benchmark keeps what it held.
void expect_blocks_refused(const std::vector<refused_case>& cases) {
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.label);
    netlist blocks;
    // The block held beforehand shows that a refusal neither clears the netlist nor leaves in it
    // the good blocks read ahead of the faulty line.
    blocks.add_block(hard_block("kept", 1, 1));
    const diagnosed result = blocks_from(BLOCKS_HEADER + c.lines, blocks);
    // Only error lines are compared, so these cases need not supply the counts whose absence draws
    // warnings. The list must have exactly one entry: a fault may not set off further errors.
    EXPECT_EQ(lines_with(result.err, "error"), std::vector<std::string>{c.error});
    EXPECT_EQ(result.reading.errors, 1U);
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0].name, "kept");
  }
}

void expect_nets_refused(const std::vector<refused_case>& cases) {
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.label);
    netlist blocks = small_blocks();
    // A net without pins is enough as a marker: it must be the sole net left after the refusal,
    // even where the faulty text opened nets of its own.
    blocks.nets.push_back({"kept", {}});
    const diagnosed result = nets_from(NETS_HEADER + c.lines, blocks);
    const std::vector<std::string> errors = lines_with(result.err, "error");
    ASSERT_FALSE(errors.empty());
    // Unlike for blocks, only the first error has to match; later lines of the same text may add
    // errors of their own without failing the case.
    EXPECT_EQ(errors.front(), c.error);
    EXPECT_FALSE(result.reading.ok());
    ASSERT_EQ(blocks.nets.size(), 1U);
    EXPECT_EQ(blocks.nets[0].name, "kept");
  }
}

// Every way a block file can leave its content in doubt is an error naming the file and the
// line, and the benchmark keeps what it held.
TEST(ReadBlocksTest, RefusesWhatCannotBeReadForSure) {
  const std::string good = "ok hardrectilinear 4 (0, 0) (0, 1) (1, 1) (1, 0)\n";
  // Each case breaks one rule, and the message must quote the offending word or number. For
  // corners it gives both the declared count and the number found: a count of 4 with three corners
  // reads "says 4 and 3 follow". In the last case the control character must appear escaped, as
  // \x01, so that the diagnostics stay printable.
  const std::vector<refused_case> cases = {
      {"unknown type", "x hardrectangle 4 (0, 0) (0, 1) (1, 1) (1, 0)\n",
       "b.blocks:2: error: block 'x': unknown block type 'hardrectangle' (hardrectilinear, "
       "softrectangular or terminal)"},
      {"no type", good + "x\n", "b.blocks:3: error: block 'x': no block type follows its name"},
      {"more than four corners", "L hardrectilinear 6 (0, 0) (0, 2) (1, 2) (1, 1) (2, 1) (2, 0)\n",
       "b.blocks:2: error: block 'L': rectilinear blocks of more than four corners are refused "
       "(this one has 6); give it as a rectangle"},
      {"fewer corners", "x hardrectilinear 3 (0, 0) (0, 1) (1, 1)\n",
       "b.blocks:2: error: block 'x': a hard block has 4 corners; its count says 3 and 3 follow"},
      {"a corner missing", "x hardrectilinear 4 (0, 0) (0, 1) (1, 1)\n",
       "b.blocks:2: error: block 'x': a hard block has 4 corners; its count says 4 and 3 follow"},
      {"one corner", "x hardrectilinear 4 (0, 0)\n",
       "b.blocks:2: error: block 'x': a hard block has 4 corners; its count says 4 and 1 follows"},
      {"no count", "x hardrectilinear (0, 0) (0, 1) (1, 1) (1, 0)\n",
       "b.blocks:2: error: block 'x': the number of its corners must follow 'hardrectilinear'"},
      {"not a rectangle", "x hardrectilinear 4 (0, 0) (0, 2) (3, 3) (3, 0)\n",
       "b.blocks:2: error: block 'x': its corners are not those of a rectangle"},
      {"zero width", "x hardrectilinear 4 (1, 0) (1, 2) (1, 2) (1, 0)\n",
       "b.blocks:2: error: block 'x': its sides 0 and 2 are not positive finite lengths"},
      {"corner not a number", "x hardrectilinear 4 (0, 0) (0, 1) (1, 1y) (1, 0)\n",
       "b.blocks:2: error: block 'x': a corner's y '1y' is not a number"},
      {"unclosed corner", "x hardrectilinear 4 (0, 0) (0, 1) (1, 1) (1, 0\n",
       "b.blocks:2: error: block 'x': its corners must be written '(x, y)'"},
      {"negative area", "s softrectangular -4 0.5 2\n",
       "b.blocks:2: error: block 's': its area '-4' is not a positive finite number"},
      {"zero ratio", "s softrectangular 4 0 2\n",
       "b.blocks:2: error: block 's': its least ratio '0' is not a positive finite number"},
      {"nan ratio", "s softrectangular 4 0.5 nan\n",
       "b.blocks:2: error: block 's': its greatest ratio 'nan' is not a positive finite number"},
      {"bounds crossed", "s softrectangular 4 2 0.5\n",
       "b.blocks:2: error: block 's': its least ratio 2 exceeds its greatest 0.5"},
      {"bound missing", "s softrectangular 4 0.5\n",
       "b.blocks:2: error: block 's': a soft block takes its area and its least and greatest "
       "height over width"},
      {"terminal with a size", "p terminal 0 0\n",
       "b.blocks:2: error: block 'p': nothing may follow 'terminal'"},
      {"name taken", good + "p terminal\nok softrectangular 4 0.5 2\n",
       "b.blocks:4: error: block 'ok': the name is taken by the block on line 2"},
      {"count not a number", good + "NumTerminals : many\n",
       "b.blocks:3: error: NumTerminals needs one count: 'NumTerminals : N'"},
      {"count without colon", "NumTerminals 0\n" + good,
       "b.blocks:2: error: NumTerminals needs one count: 'NumTerminals : N'"},
      {"count twice", "NumTerminals : 0\n" + good + "NumTerminals : 0\n",
       "b.blocks:4: error: NumTerminals is given twice (first on line 2)"},
      {"name of control characters", "a\x01z terminal x\n",
       "b.blocks:2: error: block 'a\\x01z': nothing may follow 'terminal'"},
  };
  expect_blocks_refused(cases);
}

// Numbers beyond the range of the extended long double, or that are not finite, and sizes
// that overflow or underflow only once multiplied out.
TEST(BookshelfRangeTest, RefusesNumbersBeyondTheRange) {
  // These cases need a long double that reaches about 1e4932. There a side of 1e3000 reads well,
  // but the area of 1e6000 does not fit; likewise 1e4000 and 1e-4000 are both readable, while
  // their quotient, 1e8000, is not. 1e5000 fails as soon as it is read, and inf parses as a number
  // but is refused as not finite.
  expect_blocks_refused({
      {"area beyond the range",
       "x hardrectilinear 4 (0, 0) (0, 1e3000) (1e3000, 1e3000) (1e3000, 0)\n",
       "b.blocks:2: error: block 'x': its area inf is not a positive finite number"},
      {"soft sides beyond the range", "s softrectangular 1e4000 1e-4000 1\n",
       "b.blocks:2: error: block 's': at a ratio of 1e-4000 its sides inf and 0 are not positive "
       "finite lengths"},
      {"corner out of range", "x hardrectilinear 4 (0, 0) (0, 1) (1e5000, 1) (1e5000, 0)\n",
       "b.blocks:2: error: block 'x': a corner's x '1e5000' is out of range"},
      {"corner not finite", "x hardrectilinear 4 (0, 0) (0, inf) (1, inf) (1, 0)\n",
       "b.blocks:2: error: block 'x': a corner's y 'inf' is not a finite number"},
  });
  // The nets reader applies the same rule of finiteness to pin offsets. The x offset in front, %0,
  // is fine, so the error has to name y.
  expect_nets_refused({
      {"offset not finite", "NetDegree : 2\na B\nb B : %0 -inf\n",
       "b.nets:4: error: pin on 'b': its y offset '-inf' is not a finite number"},
  });
}

// A file that is empty or begins with another kind's header is no blocks file: one error,
// nothing read. One whose first line is no header at all is read from that line, with a
// warning.
TEST(ReadBlocksTest, ReadsAFileWithoutItsHeaderWithAWarning) {
  // The header is looked for on the first line that is neither blank nor a comment, and messages
  // about it carry that line's number: 2 when a comment or a blank line precedes it. Another
  // version of the header counts as a wrong header, not as a missing one. In the last case
  // NumTerminals agrees with the one terminal, so only the two absent counts are reported, at the
  // line where the content begins.
  const struct {
    std::string text;
    std::string err;
    std::size_t blocks;
  } cases[] = {
      {"", "b.blocks:1: error: expected the header 'UCSC blocks 1.0'; this is not a blocks file\n",
       0},
      {"# only a comment\n",
       "b.blocks:1: error: expected the header 'UCSC blocks 1.0'; this is not a blocks file\n", 0},
      {"\nUCLA nets 1.0\nNumNets : 0\n",
       "b.blocks:2: error: expected the header 'UCSC blocks 1.0'; this is not a blocks file\n", 0},
      {"UCSC blocks 2.0\n",
       "b.blocks:1: error: expected the header 'UCSC blocks 1.0'; this is not a blocks file\n", 0},
      {"# no header\nNumTerminals : 1\nbk1 terminal\n",
       "b.blocks:2: warning: the file does not begin with the header 'UCSC blocks 1.0'; it is read "
       "as a blocks file\n"
       "b.blocks:2: warning: the file gives no NumSoftRectangularBlocks count; 0 soft rectangular "
       "blocks follow\n"
       "b.blocks:2: warning: the file gives no NumHardRectilinearBlocks count; 0 hard rectilinear "
       "blocks follow\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    netlist blocks;
    EXPECT_EQ(blocks_from(c.text, blocks).err, c.err);
    EXPECT_EQ(blocks.size(), c.blocks);
  }
}

// The nets and the placement files take their headers and go without them as the blocks do.
TEST(ReadNetsTest, TakesEitherHeaderAndGoesWithoutOne) {
  const struct {
    std::string nets;
    std::string pl;
    std::string err;
  } cases[] = {
      {"UCSC nets 1.0\nNetDegree : 1\na B\n", "UCSC pl 1.0\np 1 2\n",
       "b.nets:1: warning: the file gives no NumNets count; 1 net follows\n"
       "b.nets:1: warning: the file gives no NumPins count; 1 pin follows\n"},
      {"NetDegree : 1\na B\n", "p 1 2\r\n",
       "b.nets:1: warning: the file does not begin with the header 'UCLA nets 1.0'; it is read as "
       "a nets file\n"
       "b.nets:1: warning: the file gives no NumNets count; 1 net follows\n"
       "b.nets:1: warning: the file gives no NumPins count; 1 pin follows\n"
       "b.pl:1: warning: the file does not begin with the header 'UCLA pl 1.0'; it is read as a "
       "placement file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nets);
    netlist blocks = small_blocks();
    // Both files are read into one netlist, each looking up the blocks added beforehand, and their
    // diagnostics are joined in this order for the comparison.
    const diagnosed nets = nets_from(c.nets, blocks);
    std::string pl_err;
    const placement_reading read = placement_from(c.pl, blocks, pl_err);
    EXPECT_EQ(nets.err + pl_err, c.err);
    ASSERT_EQ(blocks.nets.size(), 1U);
    ASSERT_TRUE(read.ok());
    // Block 3 is p, after a, b and s. Its position comes from the line "p 1 2", which shows that a
    // first line that is no header is read as data and not skipped.
    ASSERT_TRUE(blocks[3].position.has_value());
    EXPECT_EQ(blocks[3].position->y, 2);
  }
}

// A count that disagrees is only a warning: the blocks are read as they come, and the warning
// says how many came (a file cut short shows here).
TEST(ReadBlocksTest, WarnsAboutCountsThatDisagree) {
  // Two hard blocks, one soft and one terminal, against which the counts of each case are set.
  const std::string blocks_text =
      "a hardrectilinear 4 (0, 0) (0, 1) (1, 1) (1, 0)\n"
      "b hardrectilinear 4 (0, 0) (0, 1) (1, 1) (1, 0)\n"
      "s softrectangular 1 1 1\nt terminal\n";
  // A wrong count is reported at its own line, from 2 on in the order written; a missing one has
  // no line and is reported at the header's. The wording follows the number found: "1 terminal
  // follows" but "2 hard rectilinear blocks follow".
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"NumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 2\nNumTerminals : 1\n", {}},
      {"NumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 3\nNumTerminals : 1\n",
       {"b.blocks:3: warning: NumHardRectilinearBlocks says 3, but 2 hard rectilinear blocks "
        "follow"}},
      {"NumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 2\nNumTerminals : 2\n",
       {"b.blocks:2: warning: NumSoftRectangularBlocks says 0, but 1 soft rectangular block "
        "follows",
        "b.blocks:4: warning: NumTerminals says 2, but 1 terminal follows"}},
      {"NumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 2\n",
       {"b.blocks:1: warning: the file gives no NumTerminals count; 1 terminal follows"}},
  };
  for (const auto& [counts, warnings] : cases) {
    SCOPED_TRACE(counts);
    netlist blocks;
    const diagnosed result = blocks_from(BLOCKS_HEADER + counts + blocks_text, blocks);
    EXPECT_EQ(lines_of(result.err), warnings);
    // The tally in the result must match the printed lines, one for each warning.
    EXPECT_EQ(result.reading.warnings, warnings.size());
    EXPECT_TRUE(result.reading.ok());
    EXPECT_EQ(blocks.size(), 4U);
  }
}

// No limit on the number of blocks, and the names keep their numbers.
TEST(ReadBlocksTest, ReadsThousandsOfBlocksInFileOrder) {
  std::string text = BLOCKS_HEADER + "NumHardRectilinearBlocks : 3000\n";
  // Names run down while numbers run up: m2999 is block 0 and m0 is block 2999. A reader that
  // ordered blocks by name would fail here. Each width is the name's number plus one, so block
  // 2999 is 1 wide.
  for (int i = 2999; i >= 0; --i) {
    text += "m" + std::to_string(i) + " hardrectilinear 4 (0, 0) (0, 2) (" + std::to_string(i + 1) +
            ", 2) (" + std::to_string(i + 1) + ", 0)\n";
  }
  netlist blocks;
  const diagnosed result = blocks_from(text, blocks);
  EXPECT_EQ(result.err,
            "b.blocks:1: warning: the file gives no NumSoftRectangularBlocks count; "
            "0 soft rectangular blocks follow\n"
            "b.blocks:1: warning: the file gives no NumTerminals count; 0 terminals "
            "follow\n");
  ASSERT_EQ(blocks.size(), 3000U);
  EXPECT_EQ(blocks[0].name, "m2999");
  EXPECT_EQ(blocks[2999].width, 1);
  EXPECT_EQ(blocks.find_block("m0"), 2999U);
}

TEST(ReadBlocksTest, ReportsAStreamThatFails) {
  // On Linux a directory can be opened as an input stream, and only reading from it fails. The
  // expected text, "Is a directory", is the system's own message for that error, so the test
  // depends on the platform.
  std::ifstream directory(".");
  netlist blocks;
  std::ostringstream err;
  const bookshelf_reading reading = read_blocks(directory, blocks, err, "dir.blocks");
  EXPECT_FALSE(reading.ok());
  EXPECT_EQ(err.str(), "dir.blocks:1: error: the file could not be read: Is a directory\n");
}

// A pin's offset is held in two parts, `offset` in lengths and `percent` in shares of the side.
// Along each axis the part that the file did not use stays zero.
struct expected_pin {
  block_number block;
  pin_direction direction;
  point offset, percent;
};

void expect_pins(const net& read, const std::vector<expected_pin>& expected) {
  // The loop indexes the pins that were read by the expected size, so a differing number must stop
  // the helper first.
  ASSERT_EQ(read.pins.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.pins[i].block, expected[i].block);
    EXPECT_EQ(read.pins[i].direction, expected[i].direction);
    EXPECT_EQ(read.pins[i].offset.x, expected[i].offset.x);
    EXPECT_EQ(read.pins[i].offset.y, expected[i].offset.y);
    EXPECT_EQ(read.pins[i].percent.x, expected[i].percent.x);
    EXPECT_EQ(read.pins[i].percent.y, expected[i].percent.y);
  }
}

// An offset without '%' is a length from the block's centre, with '%' a share of its side;
// a line may give one of each.
TEST(ReadNetsTest, ReadsPinsWithAndWithoutOffsets) {
  netlist blocks = small_blocks();
  // The counts agree with the text, two nets of three pins each, so nothing may be reported. The
  // colon may stand apart, touch the offset or touch the direction, and the second net has no
  // name, which must read as an empty one.
  const diagnosed result = nets_from(NETS_HEADER +
                                         "# two nets\nNumNets : 2\nNumPins : 6\n\n"
                                         "NetDegree : 3 clock\n"
                                         "a I\n"
                                         "b O : %-50 %12.5\r\n"
                                         "p B :%0 %50\n"
                                         "NetDegree:3\n"
                                         "  s B : 1.25 -2\n"
                                         "a B: %50.0 %-0.5\n"
                                         "b B : 3 %-50\n",
                                     blocks);
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(blocks.nets.size(), 2U);
  EXPECT_EQ(blocks.nets[0].name, "clock");
  EXPECT_EQ(blocks.nets[1].name, "");
  // Blocks are numbered in the order small_blocks adds them: a is 0, b is 1, s is 2 and p is 3.
  // The pin on a gives no offset and so lies at the centre, with zeros in both parts.
  expect_pins(blocks.nets[0], {{0, pin_direction::input, {0, 0}, {0, 0}},
                               {1, pin_direction::output, {0, 0}, {-50, 12.5L}},
                               {3, pin_direction::bidirectional, {0, 0}, {0, 50}}});
  // The last pin mixes the two forms: "3 %-50" becomes a length of 3 along x and a share of -50
  // along y, with zeros in the other two places.
  expect_pins(blocks.nets[1], {{2, pin_direction::bidirectional, {1.25L, -2}, {0, 0}},
                               {0, pin_direction::bidirectional, {0, 0}, {50, -0.5L}},
                               {1, pin_direction::bidirectional, {3, 0}, {0, -50}}});
}

TEST(ReadNetsTest, RefusesPinsThatCannotBeReadForSure) {
  const std::vector<refused_case> cases = {
      {"unknown block", "NetDegree : 2\na B\nz B\n",
       "b.nets:4: error: pin on 'z': the benchmark has no block of that name"},
      {"names differ in case", "NetDegree : 2\na B\nA B\n",
       "b.nets:4: error: pin on 'A': the benchmark has no block of that name"},
      {"unknown direction", "NetDegree : 2\na B\nb X\n",
       "b.nets:4: error: pin on 'b': unknown pin direction 'X' (I, O or B)"},
      {"no direction", "NetDegree : 2\na B\nb\n",
       "b.nets:4: error: pin on 'b': a pin line is 'NAME DIRECTION', optionally followed by ': "
       "DX DY'"},
      {"one offset", "NetDegree : 2\na B\nb B : %10\n",
       "b.nets:4: error: pin on 'b': a pin line is 'NAME DIRECTION', optionally followed by ': "
       "DX DY'"},
      {"offset not a number", "NetDegree : 2\na B\nb B : %1O %0\n",
       "b.nets:4: error: pin on 'b': its x offset '1O' is not a number"},
      {"net cut short by the next", "NetDegree : 3\na B\nb B\nNetDegree : 1\na B\n",
       "b.nets:2: error: the net has NetDegree 3, but 2 pins follow"},
      {"net cut short by the end", "NetDegree : 1\na B\nNetDegree : 2 last\nb I\n",
       "b.nets:4: error: the net has NetDegree 2, but 1 pin follows"},
      {"pin beyond the degree", "NetDegree : 1\na B\nb B\n",
       "b.nets:4: error: pin on 'b': it lies beyond the pins of the net on line 2"},
      {"pin before any net", "NumNets : 1\na B\nNetDegree : 1\na B\n",
       "b.nets:3: error: pin on 'a': no NetDegree line opens a net before it"},
      {"degree not a number", "NetDegree : two\na B\n",
       "b.nets:2: error: NetDegree needs one count: 'NetDegree : K', optionally followed by the "
       "net's name"},
  };
  expect_nets_refused(cases);
}

// A warning gives the offset as read and the most it may be. a is 4 x 2 and b 6 x 2; s, of
// area 9 and ratios 0.5 to 2, is at most sqrt(18) wide and high.
TEST(ReadNetsTest, WarnsAboutCountsAndPinsBeyondTheEdges) {
  netlist blocks = small_blocks();
  // The limit is half the side: 50 for a share, 3 for b, which is 6 wide, and sqrt(18) / 2 =
  // 2.12132 for s. So on s 2.2 draws a warning and 2.1 does not, and the %50 on a lies on the edge
  // and passes.
  const diagnosed result = nets_from(NETS_HEADER +
                                         "NumNets : 3\nNumPins : 6\nNetDegree : 5\n"
                                         "a B : %50 %-50.5\nb B\nb O : -3.5 1\n"
                                         "s I : 2.2 %10\ns I : 2.1 -2.1\n",
                                     blocks);
  // The line numbers are not ascending: pins are judged as they are read, while NumNets and
  // NumPins can be compared only after the last net, so their warnings come at the end.
  EXPECT_EQ(lines_of(result.err),
            (std::vector<std::string>{
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): each line spans two literals
                "b.nets:5: warning: pin on 'a': its y offset %-50.5 lies beyond the block's "
                "edges (at most 50 % of its side from its centre)",
                "b.nets:7: warning: pin on 'b': its x offset -3.5 lies beyond the block's edges "
                "(at most 3 from its centre)",
                "b.nets:8: warning: pin on 's': its x offset 2.2 lies beyond the block's edges "
                "(at most 2.12132 from its centre)",
                "b.nets:2: warning: NumNets says 3, but 1 net follows",
                "b.nets:3: warning: NumPins says 6, but 5 pins follow"}));
  EXPECT_TRUE(result.reading.ok());
  ASSERT_EQ(blocks.nets.size(), 1U);
  // The offset that drew the warning is kept as written, not pulled back to the edge.
  EXPECT_EQ(blocks.nets[0].pins[0].percent.y, -50.5L);
}

TEST(ReadPlacementTest, ReadsCornersAndOrientations) {
  netlist blocks = small_blocks();
  std::string err;
  const placement_reading read = placement_from(PL_HEADER +
                                                    "# where they lie\n"
                                                    "a 0 0\n"
                                                    "b 4.5 -1e-3 : E\n"
                                                    "s 1 2 : FW /FIXED\r\n"
                                                    "p 10 20 : N\n",
                                                blocks, err);
  EXPECT_EQ(err, "");
  ASSERT_TRUE(read.ok());
  // There is one entry for each block of the netlist, indexed by block number, and not one for
  // each line of the file. The entry for q, which the file does not mention, is empty.
  ASSERT_EQ(read.positions.size(), 5U);
  // A line without an orientation means N, and `fixed` follows the /FIXED mark alone: p is a
  // terminal but, lacking the mark, does not read as fixed.
  const struct {
    long double x, y;
    orientation facing;
    bool fixed;
  } expected[] = {{0, 0, orientation::N, false},
                  {4.5L, -1e-3L, orientation::E, false},
                  {1, 2, orientation::FW, true},
                  {10, 20, orientation::N, false}};
  for (block_number i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(read.positions[i]);
    EXPECT_EQ(read.positions[i]->x, expected[i].x);
    EXPECT_EQ(read.positions[i]->y, expected[i].y);
    EXPECT_EQ(read.positions[i]->facing, expected[i].facing);
    EXPECT_EQ(read.positions[i]->fixed, expected[i].fixed);
  }
  EXPECT_FALSE(read.positions[4]);
  // Only terminals keep their positions in the benchmark.
  ASSERT_TRUE(blocks[3].position);
  EXPECT_EQ(blocks[3].position->x, 10);
  EXPECT_EQ(blocks[3].position->y, 20);
  EXPECT_FALSE(blocks[4].position);
  // Block a was placed at (0, 0) in the file; that position is found in the result of the reading
  // alone.
  EXPECT_FALSE(blocks[0].position);
}

TEST(ReadPlacementTest, RefusesPositionsThatCannotBeReadForSure) {
  // The file is refused as a whole, whichever line is at fault. In the first two cases "p 0 0" is
  // valid and comes first, so p would have a position if lines took effect as they were read.
  const std::vector<refused_case> cases = {
      {"unknown block", "p 0 0\nz 1 1\n",
       "b.pl:3: error: block 'z': the benchmark has no block of that name"},
      {"placed twice", "p 0 0\nq 1 1\np 2 2\n",
       "b.pl:4: error: block 'p': it is placed on line 2 already"},
      {"y missing", "p 0\n",
       "b.pl:2: error: block 'p': a placement line is 'NAME X Y', optionally followed by ': N'"},
      {"x not a number", "p zero 0\n", "b.pl:2: error: block 'p': its x 'zero' is not a number"},
      {"two signs", "p +-1 0\n", "b.pl:2: error: block 'p': its x '+-1' is not a number"},
      {"y not finite", "p 0 nan\n", "b.pl:2: error: block 'p': its y 'nan' is not a finite number"},
      {"unknown orientation", "p 0 0 : R90\n",
       "b.pl:2: error: block 'p': its orientation must follow ':' (N, S, E, W, FN, FS, FE or FW)"},
      {"colon alone", "p 0 0 :\n",
       "b.pl:2: error: block 'p': its orientation must follow ':' (N, S, E, W, FN, FS, FE or FW)"},
      {"more after", "p 0 0 : N /FIXED 7\n",
       "b.pl:2: error: block 'p': unexpected '7' after its position"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.label);
    netlist blocks = small_blocks();
    std::string err;
    const placement_reading read = placement_from(PL_HEADER + c.lines, blocks, err);
    EXPECT_EQ(lines_with(err, "error"), std::vector<std::string>{c.error});
    EXPECT_FALSE(read.ok());
    // After a refusal the list is empty, not filled with empty entries, so callers must check ok()
    // before indexing it by block number.
    EXPECT_TRUE(read.positions.empty());
    EXPECT_FALSE(blocks[3].position);
  }
}

TEST(BookshelfPlacementTest, WritesBlocksAndKnownTerminalsInNumberOrder) {
  netlist blocks = small_blocks();
  // p gets a position and q gets none, so the output has a line for p and leaves q out.
  blocks.set_position(3, {-2.5L, 40});
  std::ostringstream out;
  // Handed over in the order 2, 0, 1 and expected back as a, b, s. The turned b carries its sides
  // as placed, 2 by 6, but only its corner and orientation are written. The value 0.1 must come
  // out in that short form and not with a tail of digits.
  write_bookshelf_placement(blocks,
                            {{2, 4, 0, 3, 3, orientation::N},
                             {0, 0, 0, 4, 2, orientation::N},
                             {1, 0.1L, 2, 2, 6, orientation::E}},
                            out);
  EXPECT_EQ(out.str(),
            "UCLA pl 1.0\n\n"
            "a 0 0 : N\n"
            "b 0.1 2 : E\n"
            "s 4 0 : N\n"
            "p -2.5 40 : N /FIXED\n");
}

// What the writer writes, the reader reads back to the same corners and orientations, to the
// last bit, and with the terminals' positions.
TEST(BookshelfPlacementTest, ReadsBackToTheSamePlacement) {
  netlist blocks = small_blocks();
  blocks.set_position(4, {1.0L / 3, 1e-30L});
  // Values that lose bits if too few digits are written: a repeating fraction, a large number with
  // a small fraction, and one with many significant digits. Minus zero compares equal to zero, so
  // its sign is not checked.
  const std::vector<placed_block> placed = {
      place_hard_block(blocks, 1, 2.0L / 3, 1e6L + 0.125L, orientation::E),
      place_hard_block(blocks, 0, -0.0L, 7.1L, orientation::N),
      {2, 1e-7L, 123456789.123456789L, 3, 3, orientation::FS},
  };
  std::ostringstream out;
  write_bookshelf_placement(blocks, placed, out);

  // A fresh netlist, in which no terminal has a position, so what is found in it afterwards can
  // only have come from the written text.
  netlist again = small_blocks();
  std::string err;
  const placement_reading read = placement_from(out.str(), again, err);
  EXPECT_EQ(err, "");
  ASSERT_TRUE(read.ok());
  for (const placed_block& each : placed) {
    SCOPED_TRACE(each.block);
    ASSERT_TRUE(read.positions[each.block]);
    EXPECT_EQ(read.positions[each.block]->x, each.x);
    EXPECT_EQ(read.positions[each.block]->y, each.y);
    EXPECT_EQ(read.positions[each.block]->facing, each.facing);
  }
  // p had no position when the placement was written, so it has no line and its entry stays empty;
  // q, which had one, comes back in both the reading and the netlist.
  EXPECT_FALSE(read.positions[3]);
  ASSERT_TRUE(again[4].position);
  ASSERT_TRUE(read.positions[4]);
  EXPECT_TRUE(read.positions[4]->fixed);  // a terminal is fixed, the blocks are not
  EXPECT_FALSE(read.positions[0]->fixed);
  EXPECT_EQ(again[4].position->x, 1.0L / 3);
  EXPECT_EQ(again[4].position->y, 1e-30L);
}

TEST(BookshelfPlacementTest, RefusesAPlacementThatIsNoFloorplan) {
  const netlist blocks = small_blocks();
  // In the first case the first entry is sound and only the second repeats it. The last takes 5,
  // the first number past the five blocks, which are numbered 0 to 4.
  const struct {
    std::vector<placed_block> placed;
    std::string message;
  } cases[] = {
      {{{0, 0, 0, 4, 2, orientation::N}, {0, 5, 0, 4, 2, orientation::N}},
       "placement: block a is placed twice"},
      {{{3, 0, 0, 0, 0, orientation::N}},
       "placement: terminal p is placed; terminals lie at their given positions"},
      {{{5, 0, 0, 1, 1, orientation::N}}, "placement: block number 5 is not in the benchmark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::ostringstream out;
    try {
      write_bookshelf_placement(blocks, c.placed, out);
      // Reached only if the writer accepted the placement; without this line such a case could
      // pass unnoticed.
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    // The whole placement has to be checked before anything is written. A writer that printed
    // block a and only then met its duplicate would leave half a file and fail here.
    EXPECT_EQ(out.str(), "");
  }
}

// The example benchmark and the benchmark sets read without a word.
TEST(BookshelfFilesTest, ExamplesAndSetsReadCleanly) {
  // The paths start at the source directory, so the working directory does not matter. `blocks`
  // includes the terminals: 61 for hard49 is 49 blocks and 12 terminals, and 348 for hard300 is
  // 300 and 48.
  const struct {
    std::string path;
    std::size_t blocks, terminals, nets;
  } cases[] = {
      {FLOORPLAN_SOURCE_DIR "/examples/small", 16, 4, 8},
      {FLOORPLAN_SOURCE_DIR "/bench/sets/hard49", 61, 12, 60},
      {FLOORPLAN_SOURCE_DIR "/bench/sets/hard100", 124, 24, 120},
      {FLOORPLAN_SOURCE_DIR "/bench/sets/hard300", 348, 48, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    netlist blocks;
    std::ostringstream err;
    std::ifstream blocks_file(c.path + ".blocks");
    std::ifstream nets_file(c.path + ".nets");
    std::ifstream pl_file(c.path + ".pl");
    // The blocks have to be read first, because the nets and the placement refer to them by name.
    // All three share one error stream, so a single warning from any of them fails the case.
    EXPECT_TRUE(read_blocks(blocks_file, blocks, err, "blocks").ok());
    EXPECT_TRUE(read_nets(nets_file, blocks, err, "nets").ok());
    EXPECT_TRUE(read_placement(pl_file, blocks, err, "pl").ok());
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(blocks.size(), c.blocks);
    EXPECT_EQ(blocks.count(block_kind::terminal), c.terminals);
    EXPECT_EQ(blocks.nets.size(), c.nets);
    for (const block& each : blocks.blocks()) {
      // Demands a position of terminals only; other blocks pass whether or not they have one.
      EXPECT_TRUE(each.kind != block_kind::terminal || each.position) << each.name;
    }
  }
}

}  // namespace

}  // namespace floorplan
