/*
 * Checks what parse_lab_options makes of a command line, through tables of argument lists that one
 * test each walks. A row's arguments pass through the parsed helper, which lays them out as main
 * would receive them, and the lab_command that comes back is compared with the row. An accepted
 * line has run set, status 0 and its choices in settings; a refused one has status 2 and its
 * message in err; a request for help or the version has run unset, status 0 and its text in out.
 * The lines are parsed and nothing is annealed, so file names in the rows are plain text that has
 * to come back unchanged.
 */
#include "lab_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace floorplan {

namespace {

// Every field of `settings`, one "name=value" a line, so that a case that differs shows which.
std::string shown(const lab_settings& settings) {
  std::ostringstream text;
  // Generic, because the optional fields hold different types: a number for the seed, text for the
  // topology.
  const auto optional = [](const auto& value) {
    std::ostringstream shown_value;
    // Tests whether a value is present, not what it is: a seed of 0 prints as "0" and an unset
    // seed as "(none)", which keeps the row for --seed=0 distinct from the defaults.
    if (value) {
      shown_value << *value;
    } else {
      shown_value << "(none)";
    }
    return shown_value.str();
  };
  // Flags print as 0 or 1 and the search as the number of its enumerator. The outline goes through
  // std::to_string, which writes six decimals, so 10 by 20.5 appears as "10.000000,20.500000"; two
  // outlines that differ further down would look alike here.
  text << "seed=" << optional(settings.seed) << "\ninput=" << settings.input
       << "\ntrace=" << settings.trace << "\nplacement=" << settings.placement
       << "\nsvg=" << settings.svg << "\ntopology=" << optional(settings.topology)
       << "\nall_modules=" << settings.all_modules << "\nno_shuffle=" << settings.no_shuffle
       << "\nsearch=" << static_cast<int>(settings.search) << "\nblocks=" << settings.blocks
       << "\nnets=" << settings.nets << "\npositions=" << settings.positions
       << "\ntrace_topology=" << settings.trace_topology
       << "\nwirelength_weight=" << optional(settings.wirelength_weight) << "\noutline="
       << (settings.outline ? std::to_string(settings.outline->first) + "," +
                                  std::to_string(settings.outline->second)
                            : "(none)")
       << "\nwhitespace=" << optional(settings.whitespace)
       << "\noutline_ratio=" << settings.outline_ratio << "\nsvg_nets=" << settings.svg_nets
       << "\nstarts=" << settings.starts << "\njobs=" << settings.jobs
       << "\nsummary=" << settings.summary << "\n";
  return text.str();
}

// Parses `arguments` as if typed after the program's name. For {"--seed", "7"} argv holds four
// pointers, the name, the two arguments and a closing null, and the count passed is 3.
lab_command parsed(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"floorplan-lab"};
  // The pointers borrow the strings' own storage, so the loop must take each string by reference:
  // a copy would die at the end of its turn and leave its pointer dangling. The caller's vector
  // outlives the parse.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // The closing null is in the array but not in the count, as the language promises for main's
  // argv.
  return parse_lab_options("floorplan-lab", static_cast<int>(argv.size() - 1), argv.data());
}

// The brackets keep an empty argument and the spaces inside one visible in a failure: {"--trace",
// ""} becomes " [--trace] []". An empty list gives an empty string.
std::string arguments_of(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += " [" + argument + "]";
  return line;
}

// Command lines that run, and the settings each gives: the defaults with the changes named.
TEST(ParseLabOptionsTest, SetsWhatEachOptionAsksFor) {
  struct run_case {
    std::vector<std::string> arguments;
    // Applied to default settings to build the expected ones, so a row states its differences
    // alone and an empty function means that the defaults are expected.
    std::function<void(lab_settings&)> changes;
  };
  const run_case cases[] = {
      {{}, [](lab_settings&) {}},
      {{"--seed", "7"}, [](lab_settings& s) { s.seed = 7; }},
      {{"--seed=0"}, [](lab_settings& s) { s.seed = 0; }},
      {{"--seed", "4294967295"}, [](lab_settings& s) { s.seed = 4294967295U; }},
      {{"--seed", "007"}, [](lab_settings& s) { s.seed = 7; }},
      {{"--input", "-", "--trace", "t.csv", "--placement", "p.csv", "--svg", "s.svg"},
       [](lab_settings& s) {
         // A bare "-" is kept as typed. It is accepted for the input, while an output file of that
         // name has to be written "./-", as in the next row.
         s.input = "-";
         s.trace = "t.csv";
         s.placement = "p.csv";
         s.svg = "s.svg";
       }},
      {{"--trace", "./-"}, [](lab_settings& s) { s.trace = "./-"; }},
      {{"--topology", "ABHCV", "--no-shuffle"},
       [](lab_settings& s) {
         s.topology = "ABHCV";
         s.no_shuffle = true;
       }},
      {{"--all-modules", "--search", "thorough"},
       [](lab_settings& s) {
         s.all_modules = true;
         s.search = search_kind::thorough;
       }},
      {{"--search", "classic"}, [](lab_settings&) {}},
      {{"--blocks", "b.blocks", "--nets", "b.nets", "--pl", "b.pl"},
       [](lab_settings& s) {
         s.blocks = "b.blocks";
         s.nets = "b.nets";
         s.positions = "b.pl";
         s.search = search_kind::thorough;  // a benchmark runs the thorough search
       }},
      // The search a benchmark takes, by the option that names it.
      {{"--blocks", "b", "--representation", "bstar"},
       [](lab_settings& s) {
         s.blocks = "b";
         s.search = search_kind::bstar;
       }},
      {{"--blocks", "b", "--representation", "slicing"},
       [](lab_settings& s) {
         s.blocks = "b";
         // Slicing leads to the same search that --blocks selects unaided, whereas bstar in the
         // row above replaces it.
         s.search = search_kind::thorough;
       }},
      {{"--blocks", "b", "--multilevel"},
       [](lab_settings& s) {
         s.blocks = "b";
         s.multilevel = true;
         s.search = search_kind::multilevel;
       }},
      {{"--blocks", "b", "--search", "thorough", "--trace", "t", "--trace-topology"},
       [](lab_settings& s) {
         s.blocks = "b";
         // Naming the thorough search beside --blocks is allowed though it changes nothing; naming
         // the classic one there is refused. The row also gives --trace, without which
         // --trace-topology is refused.
         s.search = search_kind::thorough;
         s.trace = "t";
         s.trace_topology = true;
       }},
      {{"--blocks", "b", "--nets", "n", "--wirelength-weight", "0.25", "--outline", "10,20.5"},
       [](lab_settings& s) {
         s.blocks = "b";
         s.nets = "n";
         s.search = search_kind::thorough;
         s.wirelength_weight = 0.25;
         // One argument, split at its comma into the width and then the height.
         s.outline = std::make_pair(10.0, 20.5);
       }},
      {{"--blocks", "b", "--wirelength-weight", "0"},
       [](lab_settings& s) {
         s.blocks = "b";
         s.search = search_kind::thorough;
         s.wirelength_weight = 0;  // no nets: a weight of 0 is allowed
       }},
      {{"--blocks", "b", "--whitespace", "15", "--outline-ratio", "2"},
       [](lab_settings& s) {
         s.blocks = "b";
         s.search = search_kind::thorough;
         // Stored as the number typed, 15, not as the fraction 0.15. Its presence is also what
         // lets --outline-ratio through.
         s.whitespace = 15;
         s.outline_ratio = 2;
       }},
      {{"--blocks", "b", "--nets", "n", "--svg", "s.svg", "--svg-nets", "cpu"},
       [](lab_settings& s) {
         s.blocks = "b";
         s.nets = "n";
         s.search = search_kind::thorough;
         s.svg = "s.svg";
         s.svg_nets = "cpu";
       }},
      {{"--seed", "10", "--starts", "4", "--jobs", "2", "--summary", "s.csv"},
       [](lab_settings& s) {
         s.seed = 10;
         s.starts = 4;
         s.jobs = 2;
         s.summary = "s.csv";
       }},
      {{"--seed", "4294967294", "--starts", "2"},
       [](lab_settings& s) {
         // The highest range that fits for two starts: 4294967294 + 2 - 1 = 4294967295. From a
         // seed one higher, the same two starts are refused in the next test.
         s.seed = 4294967294U;
         s.starts = 2;  // the last seed is 4294967295
       }},
      {{"--starts", "1000000"}, [](lab_settings& s) { s.starts = 1000000; }},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(arguments_of(c.arguments));
    const lab_command command = parsed(c.arguments);
    // The message is streamed so that a row refused by mistake says why.
    EXPECT_TRUE(command.run) << command.err;
    EXPECT_EQ(command.status, 0);
    EXPECT_EQ(command.err, "");
    EXPECT_EQ(command.out, "");
    // The defaults come from lab_settings itself, so a changed default moves both sides of the
    // comparison. The row giving "--search classic" with no changes is what ties that default
    // down.
    lab_settings expected;
    c.changes(expected);
    // Compared as text, because GoogleTest prints a line by line difference for strings of several
    // lines.
    EXPECT_EQ(shown(command.settings), shown(expected));
  }
}

// Command lines refused, each with status 2 and the one line that names the fault.
TEST(ParseLabOptionsTest, RefusesAFaultyLineWithItsMessage) {
  struct error_case {
    std::vector<std::string> arguments;
    std::string fault;  // between "floorplan-lab: " and " (see floorplan-lab --help)"
  };
  // The upper end is 2^32 - 1; the rows try the first number beyond it, 4294967296, and much
  // longer ones.
  const std::string seed_range = "is not a whole number from 0 to 4294967295";
  // Messages are matched in full, so rewording one means changing its row. Some rows hold two
  // faults and fix which is told: --whitespace with --outline but no --blocks reports the clash,
  // not the missing --blocks, and an empty --svg-nets is told before the --nets and --svg it
  // lacks. A clash is worded alike in whichever order the two options come.
  const error_case cases[] = {
      {{"--seed", "-1"}, "--seed: '-1' " + seed_range},
      {{"--seed", "4294967296"}, "--seed: '4294967296' " + seed_range},
      {{"--seed", "12a"}, "--seed: '12a' " + seed_range},
      {{"--seed", "99999999999"}, "--seed: '99999999999' " + seed_range},
      // 2^64 + 1: read digit by digit into 64 bits it would wrap round to 1.
      {{"--seed", "18446744073709551617"}, "--seed: '18446744073709551617' " + seed_range},
      {{"--seed="}, "--seed: 1 required N missing"},
      {{"--topology="}, "--topology: 1 required EXPR missing"},
      {{"--seed", "1", "--seed", "2"}, "--seed is given more than once"},
      {{"--search", "thorough", "--search", "classic"}, "--search is given more than once"},
      {{"--trace=t", "--trace", "u"}, "--trace is given more than once"},
      {{"--all-modules", "--all-modules"}, "--all-modules is given more than once"},
      {{"--version=1"}, "--version takes no value"},
      {{"--compact=true"}, "--compact takes no value"},
      {{"--seed", "--trace"},
       "--seed needs a whole number N from 0 to 4294967295, but '--trace' is an option"},
      {{"--trace", "--seed"},
       "--trace needs a file name, but '--seed' is an option; for a file of that name, write "
       "./--seed"},
      {{"--svg-nets", ""}, "--svg-nets: the block's name is empty"},
      {{"--placement-format", "PL"}, "--placement-format: 'PL' is neither pl nor csv"},
      {{"--summary", "s.csv"}, "--summary requires --starts"},
      // The suggestions come from every option the line knows, CLI11's own among them.
      {{"--sumary", "s.csv"}, "unknown option '--sumary'; did you mean --summary?"},
      {{"--hlep"}, "unknown option '--hlep'; did you mean --help?"},
      {{"--verison"}, "unknown option '--verison'; did you mean --version?"},
      {{"--outline-rat", "2"}, "unknown option '--outline-rat'; did you mean --outline-ratio?"},
      {{"--sed", "3"}, "unknown option '--sed'; did you mean --seed?"},
      {{"-x"}, "unknown option '-x'"},
      {{"--svg", "x.svg", "extra"}, "'extra' is not an option; each option begins with --"},
      {{"--trace"}, "--trace needs a file name"},
      {{"--trace", ""}, "--trace: the file name is empty"},
      {{"--search", "fast"}, "--search: 'fast' is neither classic nor thorough"},
      {{"--topology", "ABHCV", "--all-modules"},
       "--topology and --all-modules each choose the starting topology; give one of them"},
      {{"--nets", "n.nets"}, "--nets needs --blocks"},
      {{"--outline", "1,2"}, "--outline needs --blocks"},
      {{"--trace-topology"}, "--trace-topology needs --blocks"},
      {{"--blocks", "b", "--search", "classic"},
       "--search classic cannot run a benchmark: the classic run is defined on one-character "
       "module names; --blocks runs the thorough search"},
      {{"--blocks", "b", "--input", "x"}, "--input does not go with --blocks"},
      {{"--blocks", "b", "--all-modules"}, "--all-modules does not go with --blocks"},
      {{"--blocks", "b", "--trace-topology"},
       "--trace-topology needs --trace: it writes each step's topology into the trace"},
      {{"--blocks", "b", "--wirelength-weight", "0.5"},
       "--wirelength-weight: a weight above 0 needs the nets (--nets)"},
      {{"--blocks", "b", "--nets", "n", "--wirelength-weight", "1.5"},
       "--wirelength-weight: '1.5' is not a number from 0 to 1"},
      {{"--blocks", "b", "--outline", "10"},
       "--outline: '10' is not W,H: it takes two values, the width and the height"},
      {{"--blocks", "b", "--outline", "10,20", "--whitespace", "5"},
       "--outline and --whitespace each set the outline; give one of them"},
      {{"--whitespace", "5", "--outline", "10,20"},
       "--outline and --whitespace each set the outline; give one of them"},
      {{"--blocks", "b", "--outline-ratio", "2"}, "--outline-ratio needs --whitespace"},
      {{"--blocks", "b", "--compact", "--no-compact"},
       "--no-compact and --compact each say whether the run ends with a compaction; give one of "
       "them"},
      {{"--no-compact"}, "--no-compact needs --blocks"},
      {{"--blocks", "b", "--representation", "x"}, "--representation: x not in {slicing,bstar}"},
      {{"--blocks", "b", "--nets", "n", "--svg-nets", "x"}, "--svg-nets needs --nets and --svg"},
      {{"--starts", "0"}, "--starts: '0' is not a whole number from 1 to 1000000"},
      {{"--starts", "1000001"}, "--starts: '1000001' is not a whole number from 1 to 1000000"},
      {{"--seed", "4294967295", "--starts", "2"},
       "--starts: the seeds from 4294967295 would run past 4294967295"},
      {{"--jobs", "2"}, "--jobs requires --starts or --multilevel"},
      {{"--starts", "2", "--jobs", "0"}, "--jobs: '0' is not a whole number from 1 to 1000000"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(arguments_of(c.arguments));
    const lab_command command = parsed(c.arguments);
    EXPECT_FALSE(command.run);
    EXPECT_EQ(command.status, 2);
    EXPECT_EQ(command.out, "");
    // The parser's message has no line end; the executable's standard error does end with one, so
    // it is added after parsing.
    EXPECT_EQ(command.err, "floorplan-lab: " + c.fault + " (see floorplan-lab --help)");
  }
}

// Asked for help or the version, the user gets it whatever else the line holds, faults too.
TEST(ParseLabOptionsTest, GivesTheHelpAndTheVersionWhateverElseTheLineHolds) {
  struct text_case {
    std::vector<std::string> arguments;
    // Says which text `out` holds; the checks below choose by it.
    std::string out_name;
  };
  // The last rows settle who wins: "--help" after --seed is a request for help, not a faulty seed,
  // and the version is given when both are asked for.
  const text_case cases[] = {
      {{"--help"}, "the help"},
      {{"-h"}, "the help"},
      {{"--seed", "x", "--help"}, "the help"},
      {{"stray", "-h"}, "the help"},
      {{"--version"}, "the version"},
      {{"stray", "--version"}, "the version"},
      // A fault that CLI11 itself would refuse, an option given twice, does not hide them.
      {{"--seed", "1", "--seed", "2", "--version"}, "the version"},
      {{"--seed", "1", "--seed", "2", "--help"}, "the help"},
      {{"--seed", "--help"}, "the help"},
      {{"--help", "--version"}, "the version"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(arguments_of(c.arguments));
    const lab_command command = parsed(c.arguments);
    EXPECT_FALSE(command.run);
    // Status 0 with run unset sets these apart from a refusal, which has run unset too but status
    // 2.
    EXPECT_EQ(command.status, 0);
    EXPECT_EQ(command.err, "");
    EXPECT_EQ(command.out_name, c.out_name);
    if (c.out_name == "the version") {
      // The literals join at compile time, so FLOORPLAN_VERSION must itself be a string literal.
      // Unlike err, this text carries its own line end.
      EXPECT_EQ(command.out, "floorplan-lab " FLOORPLAN_VERSION "\n");
    } else {
      // Searching backwards from position 0 can match at the very start alone, so this is a prefix
      // test; the rest of the help may be reworded freely apart from the pieces sought below.
      EXPECT_EQ(command.out.rfind("Anneals the slicing floorplan", 0), 0u) << command.out;
      // The line end and two spaces tie the match to the option's own entry, so a mention of
      // --seed in running text does not satisfy it.
      EXPECT_NE(command.out.find("\n  --seed N "), std::string::npos);
      EXPECT_NE(command.out.find("\n  --summary FILE Needs: --starts"), std::string::npos);
      // The defaults the help shows, a file name's and a choice's.
      EXPECT_NE(command.out.find("\n  --input FILE=input_file.txt\n"), std::string::npos);
      // Shows the choices in braces and then the default, which has to agree with the search that
      // an empty command line gets.
      EXPECT_NE(command.out.find("\n  --search SEARCH:{classic,thorough}=classic\n"),
                std::string::npos);
    }
  }
}

}  // namespace

}  // namespace floorplan
