#include "lab_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "console.h"
#include "lab.h"

#ifndef FLOORPLAN_VERSION
// What --version shows when the build defines no version.
#define FLOORPLAN_VERSION "unknown"
#endif

namespace floorplan {

namespace {

// A seed as a plain decimal number that fits 32 bits; CLI11 alone would also take "0x10".
std::optional<std::uint32_t> decimal_seed(const std::string& text) {
  // 4294967295 has ten digits, and even 9999999999 fits 64 bits, so the sum below cannot overflow
  // before the range is tested. Leading zeros count towards the ten: an eleven-digit "00000000007"
  // is refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    // Signs, spaces and points fail here as well as letters, so "+5" and "5.0" are no seeds.
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// A count as a plain decimal number from 1 to MAX_COUNT.
constexpr int MAX_COUNT = 1000000;
std::optional<int> decimal_count(const std::string& text) {
  const std::optional<std::uint32_t> value = decimal_seed(text);
  // The range is tested while the value is still unsigned; a value up to MAX_COUNT then fits an
  // int.
  if (!value || *value < 1 || *value > static_cast<std::uint32_t>(MAX_COUNT)) return std::nullopt;
  return static_cast<int>(*value);
}

// A number as a decimal fraction, with an exponent or not, the whole text and nothing else;
// "inf" and "nan" come back as they read, for the caller to refuse with its reason.
std::optional<double> decimal_number(const std::string& text) {
  // strtod would skip leading space and read hexadecimal such as 0x10, so both are refused
  // beforehand. An empty text must be refused here too: strtod would stop where it began, which is
  // also the end, and the test below would pass it as 0.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0 ||
      text.find_first_of("xX") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Reading must stop at the very end: "12abc" stops after the 2 and is refused. A number too
  // large, such as 1e999, comes back infinite and is left to the caller.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Why `text` is not a number of the kind `what` says that `allowed` accepts; empty when it is.
template <typename predicate>
std::string number_fault(const std::string& option, const std::string& text, const char* what,
                         const predicate& allowed, double& value) {
  const std::optional<double> number = decimal_number(text);
  if (!number) return option + ": '" + text + "' is not a number";
  // Tested before `allowed`, because infinity would pass a test such as "above 0".
  if (!std::isfinite(*number)) return option + ": '" + text + "' is not finite";
  if (!allowed(*number)) return option + ": '" + text + "' is not " + what;
  // Written only when the number is accepted, so on a fault the caller's variable keeps what it
  // held.
  value = *number;
  return "";
}

// Reads the two numbers "A,B" of `option` into `values`, each a number that `allowed` takes
// (described as `what`); why not, when it cannot.
template <typename predicate>
std::string pair_fault(const std::string& option, const std::string& text, const char* form,
                       const char* what, const predicate& allowed, double (&values)[2]) {
  if (std::count(text.begin(), text.end(), ',') != 1) {
    return option + ": '" + text + "' is not " + form;
  }
  const std::size_t comma = text.find(',');
  const std::string texts[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (int k = 0; k < 2; ++k) {
    std::string fault = number_fault(option, texts[k], what, allowed, values[k]);
    if (!fault.empty()) return fault;
  }
  return "";
}

// Why the value of --aspect does not make bounds; empty when it does.
std::string aspect_fault(const std::string& text, lab_settings& settings) {
  if (text == "none") {
    settings.aspect_unbounded = true;
    return "";
  }
  double bounds[2] = {0, 0};
  std::string fault = pair_fault(
      "--aspect", text, "LOW,HIGH (or none): it takes two values, the least and the greatest",
      "a positive ratio", [](double r) { return r > 0; }, bounds);
  if (!fault.empty()) return fault;
  if (bounds[0] > bounds[1]) {
    return "--aspect: '" + text + "' is not LOW,HIGH: its least ratio exceeds its greatest";
  }
  settings.aspect = std::make_pair(bounds[0], bounds[1]);
  return "";
}

// Why the values of the cost and outline options do not make a run; empty when they do.
std::string cost_fault(const CLI::App& app, const std::string& weight, const std::string& outline,
                       const std::string& whitespace, const std::string& ratio,
                       lab_settings& settings) {
  std::string fault;
  double value = 0;
  if (app.count("--wirelength-weight") > 0) {
    fault = number_fault(
        "--wirelength-weight", weight, "a number from 0 to 1",
        [](double w) { return w >= 0 && w <= 1; }, value);
    if (!fault.empty()) return fault;
    if (value > 0 && settings.nets.empty()) {
      return "--wirelength-weight: a weight above 0 needs the nets (--nets)";
    }
    settings.wirelength_weight = value;
  }
  if (app.count("--outline") > 0) {
    double sides[2] = {0, 0};
    fault = pair_fault(
        "--outline", outline, "W,H: it takes two values, the width and the height",
        "a positive side", [](double side) { return side > 0; }, sides);
    if (!fault.empty()) return fault;
    settings.outline = std::make_pair(sides[0], sides[1]);
  }
  if (app.count("--whitespace") > 0) {
    fault = number_fault(
        "--whitespace", whitespace, "a percentage of 0 or more", [](double p) { return p >= 0; },
        value);
    if (!fault.empty()) return fault;
    settings.whitespace = value;
  }
  if (app.count("--outline-ratio") > 0) {
    if (!settings.whitespace) return "--outline-ratio needs --whitespace";
    fault = number_fault(
        "--outline-ratio", ratio, "a positive ratio", [](double r) { return r > 0; },
        settings.outline_ratio);
  }
  return fault;
}

lab_command usage_error(const std::string& program, const std::string& what) {
  lab_command command;
  command.status = 2;
  // The phrase may quote what the user typed, so it goes through printable before it reaches a
  // terminal.
  command.err = program + ": " + printable(what) + " (see " + program + " --help)";
  return command;
}

// One option of the lab, the single place it is declared: the CLI11 option, its help, the
// checks of the words that give it and the suggestion for a misspelling all come from here.
struct option_row {
  std::string name;
  std::string type_name;  // the value as the help names it; empty for a flag
  std::string value;      // what a user must give, as a message names it
  std::string help;
  std::string lab_settings::*text = nullptr;  // where the value goes; null: to the checks
  bool lab_settings::*flag = nullptr;
  std::string empty_name;  // a value that may not be empty: what it names ("the file name")
  bool file = false;       // the value names a file
  std::vector<std::string> choices;
  bool choices_in_help = false;   // the help lists the choices, and CLI11 refuses others
  bool choices_in_words = false;  // the words' check refuses others, "neither ... nor ..."
  std::string default_text;       // shown in the help
  std::string needs;              // an option this one needs, as the help says
  std::string excludes;           // an option given with this one refused ...
  std::string shared_role;        // ... because both do this
  bool excludes_in_help = false;  // the help says so, and CLI11 refuses the two too
  bool benchmark_only = false;    // needs --blocks
  bool module_file_only = false;  // does not go with --blocks

  option_row& into(std::string lab_settings::*field) {
    text = field;
    return *this;
  }
  option_row& naming_a_file() {
    file = true;
    return never_empty("the file name");
  }
  option_row& never_empty(std::string what) {
    empty_name = std::move(what);
    return *this;
  }
  // REQUIRES: two names.
  option_row& one_of(std::vector<std::string> names, bool in_help, bool in_words) {
    choices = std::move(names);
    value = choices[0] + " or " + choices[1];
    choices_in_help = in_help;
    choices_in_words = in_words;
    return *this;
  }
  option_row& defaulting_to(std::string text_shown) {
    default_text = std::move(text_shown);
    return *this;
  }
  option_row& needing(std::string option) {
    needs = std::move(option);
    return *this;
  }
  option_row& excluding(std::string option, std::string role, bool in_help) {
    excludes = std::move(option);
    shared_role = std::move(role);
    excludes_in_help = in_help;
    return *this;
  }
  option_row& for_benchmarks() {
    benchmark_only = true;
    return *this;
  }
  option_row& for_module_files() {
    module_file_only = true;
    return *this;
  }
};

// An option that takes a value, written TYPE_NAME in the help.
option_row valued(std::string name, std::string type_name, std::string value, std::string help) {
  option_row row;
  row.name = std::move(name);
  row.type_name = std::move(type_name);
  row.value = std::move(value);
  row.help = std::move(help);
  return row;
}

// An option whose value names a file, never an empty one.
option_row file_option(std::string name, std::string lab_settings::*field, std::string help) {
  return valued(std::move(name), "FILE", "a file name", std::move(help))
      .into(field)
      .naming_a_file();
}

// An option that takes no value and sets `field`.
option_row flag(std::string name, bool lab_settings::*field, std::string help) {
  option_row row;
  row.name = std::move(name);
  row.help = std::move(help);
  row.flag = field;
  return row;
}

// The lab's options in the order of the help.
const std::vector<option_row> OPTION_ROWS = {
    valued("--seed", "N", "a whole number N from 0 to 4294967295",
           "seed the generator with N (0 to 4294967295) instead of the clock; the report is "
           "then what floorplan prints when the clock reads N seconds"),
    file_option("--input", &lab_settings::input,
                "read the modules from FILE; - reads standard input")
        .defaulting_to(INPUT_FILE_NAME)
        .for_module_files(),
    file_option("--trace", &lab_settings::trace,
                "write one CSV row for each annealing step to FILE (default: none)"),
    file_option("--placement", &lab_settings::placement,
                "write where the ending floorplan puts each module, as CSV, to FILE (default: "
                "none); with --blocks, a FILE ending in .pl is written as a Bookshelf "
                "placement and any other (.csv, /dev/null, a pipe) as CSV"),
    valued("--placement-format", "FORMAT", "",
           "with --blocks and --placement: write FILE as pl (a Bookshelf placement) or csv, "
           "whatever its name")
        .into(&lab_settings::placement_format)
        .one_of({"pl", "csv"}, false, true)
        .for_benchmarks(),
    file_option("--svg", &lab_settings::svg,
                "draw the initial and the ending floorplan and the course of the run as an SVG "
                "picture in FILE (default: none)"),
    file_option("--html", &lab_settings::html,
                "write a page to explore the floorplans, their nets and the course of the run "
                "(and the starts) to FILE, one HTML file that needs nothing else (default: "
                "none)"),
    valued("--topology", "EXPR", "a postfix expression",
           "start from the postfix expression EXPR over 3 to 35 distinct module names of the "
           "input (default: the built-in topology of twenty names); with --blocks, every "
           "block's name once, separated by spaces, H and V as cuts"),
    flag("--all-modules", &lab_settings::all_modules,
         "start from every module of the input in file order, side by side")
        .excluding("--topology", "choose the starting topology", true)
        .for_module_files(),
    file_option("--blocks", &lab_settings::blocks,
                "floorplan the benchmark of the Bookshelf blocks file FILE with the thorough "
                "search, instead of a module file; - reads standard input (so may one of "
                "--blocks, --nets and --pl)"),
    file_option("--nets", &lab_settings::nets,
                "with --blocks: the benchmark's nets file; the report adds their wirelength")
        .for_benchmarks(),
    file_option("--pl", &lab_settings::positions,
                "with --blocks: a placement file giving the terminals' positions")
        .for_benchmarks(),
    valued("--wirelength-weight", "W", "a number W from 0 to 1",
           "with --blocks: minimise (1-W) area/A0 + W HPWL/L0, A0 and L0 the means of the first "
           "random walk (default: 0.5 with --nets, else 0)")
        .for_benchmarks(),
    valued("--outline", "W,H", "the sides W,H",
           "with --blocks: fit the floorplan in a W by H outline; the report says whether it "
           "fits")
        .for_benchmarks(),
    valued("--whitespace", "P", "a percentage P",
           "with --blocks: the outline's area is the blocks' (1 + P/100) times")
        .excluding("--outline", "set the outline", false)
        .for_benchmarks(),
    valued("--outline-ratio", "R", "a ratio R",
           "with --whitespace: the outline's height over its width (default: 1)")
        .for_benchmarks(),
    valued("--aspect", "LOW,HIGH", "the bounds LOW,HIGH or none",
           "with --blocks: keep the floorplan's aspect ratio (width over height) from LOW to "
           "HIGH, a floorplan beyond them costing its area times a penalty (default: 0.5,2); "
           "none: no bounds")
        .for_benchmarks(),
    valued("--svg-nets", "NAME", "the name of a block or a terminal",
           "with --blocks, --nets and --svg: draw the nets of the block NAME (or of the "
           "terminal NAME, placed by --pl)")
        .into(&lab_settings::svg_nets)
        .never_empty("the block's name")
        .for_benchmarks(),
    flag("--trace-topology", &lab_settings::trace_topology,
         "with --blocks and --trace: write each step's topology too (large)")
        .for_benchmarks(),
    flag("--multilevel", &lab_settings::multilevel,
         "with --blocks: a benchmark of more than 300 blocks is clustered, its clusters "
         "floorplanned as soft blocks, then each cluster's blocks inside its region")
        .for_benchmarks(),
    flag("--no-shuffle", &lab_settings::no_shuffle,
         "start from the topology as given (an earlier run's Ending Topology, say) instead of "
         "shuffling it first; every other draw of the run is the same"),
    valued("--representation", "REPR", "",
           "with --blocks: slicing: floorplans of cuts; bstar: B*-trees, packed left and down, "
           "which reach floorplans no cuts make, annealed from the slicing search's floorplan")
        .one_of({"slicing", "bstar"}, true, false)
        .defaulting_to("slicing")
        .for_benchmarks(),
    flag("--no-compact", &lab_settings::no_compact,
         "with --blocks: end with the floorplan as the search ends it (by default its blocks "
         "are then pushed left and down, and right and up, where that costs no more)")
        .for_benchmarks(),
    flag("--compact", &lab_settings::compact_given, "with --blocks: the default (see --no-compact)")
        .excluding("--no-compact", "say whether the run ends with a compaction", false)
        .for_benchmarks(),
    valued("--search", "SEARCH", "",
           "classic: the classic run, the one floorplan makes; thorough: shape curves, a "
           "schedule set by the modules, and the best floorplan seen")
        .one_of({"classic", "thorough"}, true, true)
        .defaulting_to("classic"),
    valued("--starts", "K", "a whole number K from 1 to 1000000",
           "make K runs, from the seeds N to N+K-1, and report the one of least ending cost (a "
           "benchmark's: fits first, then the cost its search minimised; ties: the lower "
           "seed); every output file is of that run"),
    valued("--jobs", "N", "a whole number N from 1 to 1000000",
           "run the starts, or with --multilevel the clusters, on N threads (default: the "
           "number of cores, or the number of starts if fewer); the outcome is the same "
           "whatever N"),
    file_option("--summary", &lab_settings::summary,
                "write one CSV row for each start to FILE (default: none)")
        .needing("--starts"),
};

// The row of the option `name` names, or null: CLI11's own --help and --version, both flags.
const option_row* row_named(const std::string& name) {
  for (const option_row& row : OPTION_ROWS) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Every name `option` is written by on the command line, "--seed" or "-h".
std::vector<std::string> names_of(const CLI::Option& option) {
  std::vector<std::string> names;
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  return names;
}

// The option `name` names among `app`'s, or null.
const CLI::Option* option_named(const CLI::App& app, const std::string& name) {
  for (const CLI::Option* option : app.get_options()) {
    const std::vector<std::string> names = names_of(*option);
    if (std::find(names.begin(), names.end(), name) != names.end()) return option;
  }
  return nullptr;
}

// The number of single-character edits that turn `from` into `to`.
std::size_t edit_distance(const std::string& from, const std::string& to) {
  // One row of the usual table is enough: after round i, row[k] is the distance from the first i
  // characters of `from` to the first k of `to`. From "ab" to "b" the row goes 0 1, then 1 1, then
  // 2 1, and the answer is 1.
  std::vector<std::size_t> row(to.size() + 1);
  // From an empty text, k characters take k insertions.
  for (std::size_t k = 0; k <= to.size(); ++k) row[k] = k;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    // Holds the value up and to the left, which the row itself has already overwritten by the time
    // it is needed.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t k = 1; k <= to.size(); ++k) {
      const std::size_t above = row[k];
      // The three choices are to drop a character of `from`, to insert one of `to`, and to replace
      // one, which costs nothing when the two are equal.
      row[k] =
          std::min({row[k] + 1, row[k - 1] + 1, diagonal + (from[i - 1] == to[k - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[to.size()];
}

// The option of `app` that `unknown` most likely misspells: one it begins, or the nearest
// within two edits. Nothing when none is near.
std::optional<std::string> nearest_option(const CLI::App& app, const std::string& unknown) {
  std::optional<std::string> nearest;
  std::size_t least = 3;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : names_of(*option)) {
      if (name.size() < 3) continue;
      if (unknown.size() > 3 && name.rfind(unknown, 0) == 0) return name;
      // Every edit changes the length by one at most: a word much longer or shorter than the
      // name cannot come nearer than the nearest so far, however long it is.
      const std::size_t length_apart = unknown.size() > name.size() ? unknown.size() - name.size()
                                                                    : name.size() - unknown.size();
      if (length_apart >= least) continue;
      const std::size_t distance = edit_distance(unknown, name);
      if (distance < least) {
        least = distance;
        nearest = name;
      }
    }
  }
  return nearest;
}

std::string unknown_option(const CLI::App& app, const std::string& word) {
  std::string message = "unknown option '" + word + "'";
  if (const auto nearest = nearest_option(app, word)) message += "; did you mean " + *nearest + "?";
  return message;
}

// Why the value `value` of the option of `row` is not one it takes; empty when it is.
std::string value_fault(const option_row& row, const std::string& value) {
  if (!row.empty_name.empty() && value.empty())
    return row.name + ": " + row.empty_name + " is empty";
  if (row.choices_in_words &&
      std::find(row.choices.begin(), row.choices.end(), value) == row.choices.end()) {
    return row.name + ": '" + value + "' is neither " + row.choices[0] + " nor " + row.choices[1];
  }
  return "";
}

// Why the words of the command line do not make a run, in one plain phrase: an unknown option,
// a word that is no option, an option given twice, a flag given a value, an option missing
// its value (a word that begins with "--" is never taken as one), a value its option refuses,
// two options that do the same. Nothing when each word is in its place.
std::optional<std::string> command_line_fault(const CLI::App& app, int argc,
                                              const char* const* argv) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.size() < 2 || word[0] != '-') {
      return "'" + word + "' is not an option; each option begins with --";
    }
    const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const CLI::Option* const option = option_named(app, name);
    if (option == nullptr) return unknown_option(app, name);
    const std::string canonical = names_of(*option).front();
    if (!given.insert(canonical).second) return canonical + " is given more than once";
    const option_row* const row = row_named(canonical);
    if (row == nullptr || row->type_name.empty()) {
      if (equals != std::string::npos) return name + " takes no value";
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 == argc) {
      return name + " needs " + row->value;
    } else {
      value = argv[++i];
      if (value.rfind("--", 0) == 0) {
        std::string message = name + " needs " + row->value;
        message += ", but '" + value + "' is an option";
        if (row->file) message += "; for a file of that name, write ./" + value;
        return message;
      }
    }
    std::string fault = value_fault(*row, value);
    if (!fault.empty()) return fault;
  }
  for (const option_row& row : OPTION_ROWS) {
    if (!row.excludes.empty() && given.count(row.excludes) > 0 && given.count(row.name) > 0) {
      return row.excludes + " and " + row.name + " each " + row.shared_role + "; give one of them";
    }
  }
  return std::nullopt;
}

// Declares the options of the rows in `app`: a row's value goes to its field of `settings`, or
// else to `texts` under its name, for the checks that read it.
void declare_options(CLI::App& app, lab_settings& settings,
                     std::map<std::string, std::string>& texts) {
  std::map<std::string, CLI::Option*> declared;
  for (const option_row& row : OPTION_ROWS) {
    CLI::Option* option = nullptr;
    if (row.flag != nullptr) {
      option = app.add_flag(row.name, settings.*row.flag, row.help)->disable_flag_override();
    } else {
      std::string& value = row.text != nullptr ? settings.*row.text : texts[row.name];
      if (row.text == nullptr) value = row.default_text;
      option = app.add_option(row.name, value, row.help)->type_name(row.type_name);
      if (row.choices_in_help) option->check(CLI::IsMember(row.choices));
      if (!row.default_text.empty()) option->capture_default_str();
    }
    if (!row.needs.empty()) option->needs(declared.at(row.needs));
    if (row.excludes_in_help) option->excludes(declared.at(row.excludes));
    declared[row.name] = option;
  }
}

// Why the seed, the starts and the jobs of the line do not make a run; empty when they do.
std::string count_fault(const CLI::App& app, const std::map<std::string, std::string>& texts,
                        lab_settings& settings) {
  if (app.count("--seed") > 0) {
    const std::string& text = texts.at("--seed");
    settings.seed = decimal_seed(text);
    if (!settings.seed) return "--seed: '" + text + "' is not a whole number from 0 to 4294967295";
  }
  if (app.count("--starts") > 0) {
    const std::string& text = texts.at("--starts");
    const std::optional<int> starts = decimal_count(text);
    if (!starts) {
      return "--starts: '" + text + "' is not a whole number from 1 to " +
             std::to_string(MAX_COUNT);
    }
    settings.starts = *starts;
    if (settings.seed && *settings.seed > std::numeric_limits<std::uint32_t>::max() -
                                              static_cast<std::uint32_t>(*starts - 1)) {
      return "--starts: the seeds from " + std::to_string(*settings.seed) +
             " would run past 4294967295";
    }
  }
  if (app.count("--jobs") > 0 && app.count("--starts") == 0 && !settings.multilevel) {
    return "--jobs requires --starts or --multilevel";
  }
  if (app.count("--jobs") > 0) {
    const std::string& text = texts.at("--jobs");
    const std::optional<int> jobs = decimal_count(text);
    if (!jobs) {
      return "--jobs: '" + text + "' is not a whole number from 1 to " + std::to_string(MAX_COUNT);
    }
    settings.jobs = *jobs;
  }
  return "";
}

// Why the options of a benchmark run do not go together; empty when they do.
std::string benchmark_fault(const CLI::App& app, const std::map<std::string, std::string>& texts,
                            lab_settings& settings) {
  if (app.count("--search") > 0 && settings.search != search_kind::thorough) {
    return "--search classic cannot run a benchmark: the classic run is defined on "
           "one-character module names; --blocks runs the thorough search";
  }
  for (const option_row& row : OPTION_ROWS) {
    if (row.module_file_only && app.count(row.name) > 0) {
      return row.name + " does not go with --blocks";
    }
  }
  settings.search = search_kind::thorough;
  const int from_standard_input = (settings.blocks == "-" ? 1 : 0) +
                                  (settings.nets == "-" ? 1 : 0) +
                                  (settings.positions == "-" ? 1 : 0);
  if (from_standard_input > 1) {
    return "only one of --blocks, --nets and --pl may read standard input (-); write ./- for a "
           "file of that name";
  }
  if (!settings.placement_format.empty() && settings.placement.empty()) {
    return "--placement-format needs --placement";
  }
  const bool bstar = texts.at("--representation") == "bstar";
  if (bstar && (settings.topology || settings.no_shuffle)) {
    return std::string(settings.topology ? "--topology" : "--no-shuffle") +
           " does not go with --representation bstar: a B*-tree search starts from a tree of "
           "its own";
  }
  if (bstar && settings.multilevel) {
    return "--multilevel does not go with --representation bstar: its clusters are "
           "floorplanned by slicing";
  }
  if (bstar) settings.search = search_kind::bstar;
  if (settings.multilevel) settings.search = search_kind::multilevel;
  if (settings.trace_topology && settings.trace.empty()) {
    return "--trace-topology needs --trace: it writes each step's topology into the trace";
  }
  std::string fault = cost_fault(app, texts.at("--wirelength-weight"), texts.at("--outline"),
                                 texts.at("--whitespace"), texts.at("--outline-ratio"), settings);
  if (fault.empty() && app.count("--aspect") > 0) {
    fault = aspect_fault(texts.at("--aspect"), settings);
  }
  if (!fault.empty()) return fault;
  if (!settings.svg_nets.empty() && (settings.nets.empty() || settings.svg.empty())) {
    return "--svg-nets needs --nets and --svg";
  }
  return "";
}

// The run the parsed line asks for, or the usage error of the first of its values or
// combinations that does not make one.
lab_command checked_settings(const std::string& program, const CLI::App& app,
                             const std::map<std::string, std::string>& texts,
                             lab_settings& settings) {
  std::string fault = count_fault(app, texts, settings);
  if (!fault.empty()) return usage_error(program, fault);
  if (app.count("--topology") > 0) settings.topology = texts.at("--topology");
  if (texts.at("--search") == "thorough") settings.search = search_kind::thorough;
  if (settings.blocks.empty()) {
    for (const option_row& row : OPTION_ROWS) {
      if (row.benchmark_only && app.count(row.name) > 0) {
        return usage_error(program, row.name + " needs --blocks");
      }
    }
  } else {
    fault = benchmark_fault(app, texts, settings);
    if (!fault.empty()) return usage_error(program, fault);
  }
  lab_command command;
  command.run = true;
  command.settings = settings;
  return command;
}

// The words of the command line that ask for the help or the version, after argv[0].
std::vector<const char*> text_requests(int argc, const char* const* argv) {
  std::vector<const char*> words = {argv[0]};
  std::copy_if(argv + 1, argv + argc, std::back_inserter(words), [](const char* word) {
    const std::string text = word;
    return text == "--help" || text == "-h" || text == "--version";
  });
  return words;
}

// `word` as a POSIX shell reads it back: as it is when it holds no character the shell would
// take otherwise, else in single quotes.
std::string shell_word(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::strchr("_./:=+,-@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `value` in the fewest digits that read back as the same double: an option's value as given.
std::string shortest_number(double value) {
  std::array<char, 32> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), written.ptr};
}

}  // namespace

std::string repeat_command(const lab_settings& settings, std::uint32_t seed) {
  std::string command = std::string(LAB_NAME) + " --seed " + std::to_string(seed);
  if (!settings.blocks.empty()) {
    // A benchmark's search is always the thorough one.
    command += " --blocks " + shell_word(settings.blocks);
    if (!settings.nets.empty()) command += " --nets " + shell_word(settings.nets);
    if (!settings.positions.empty()) command += " --pl " + shell_word(settings.positions);
  } else {
    if (settings.input != INPUT_FILE_NAME) command += " --input " + shell_word(settings.input);
    if (settings.search == search_kind::thorough) command += " --search thorough";
  }
  if (settings.topology) command += " --topology " + shell_word(*settings.topology);
  if (settings.all_modules) command += " --all-modules";
  if (settings.no_shuffle) command += " --no-shuffle";
  if (settings.search == search_kind::bstar) command += " --representation bstar";
  if (settings.no_compact) command += " --no-compact";
  if (settings.search == search_kind::multilevel) command += " --multilevel";
  if (settings.starts > 0) command += " --starts " + std::to_string(settings.starts);
  if (settings.wirelength_weight) {
    command += " --wirelength-weight " + shortest_number(*settings.wirelength_weight);
  }
  if (settings.outline) {
    command += " --outline " + shortest_number(settings.outline->first) + "," +
               shortest_number(settings.outline->second);
  }
  if (settings.aspect) {
    command += " --aspect " + shortest_number(settings.aspect->first) + "," +
               shortest_number(settings.aspect->second);
  }
  if (settings.aspect_unbounded) command += " --aspect none";
  if (settings.whitespace) {
    command += " --whitespace " + shortest_number(*settings.whitespace);
    if (settings.outline_ratio != 1) {
      command += " --outline-ratio " + shortest_number(settings.outline_ratio);
    }
  }
  return command;
}

lab_command parse_lab_options(const std::string& program, int argc, const char* const* argv) {
  CLI::App app{
      "Anneals the slicing floorplan of a module file, as floorplan does, with the controls to "
      "repeat, trace and redirect a run.",
      program};
  app.get_formatter()->column_width(24);
  lab_settings settings;
  std::map<std::string, std::string> texts;
  declare_options(app, settings, texts);
  app.set_version_flag("--version", program + " " + FLOORPLAN_VERSION);
  app.footer(
      "The report goes to standard output, so no FILE of --trace, --placement or --svg may be "
      "- (write ./- for a file of that name), the input file or standard output itself. Each "
      "is written whole or not at all: an existing file is replaced only once its successor is "
      "complete.");

  // Asked for help or the version, a user gets it, whatever else the line holds: CLI11 reads
  // those words alone. Otherwise a line with a fault is refused before CLI11 reads it.
  std::vector<const char*> words = text_requests(argc, argv);
  if (words.size() == 1) {
    if (const auto fault = command_line_fault(app, argc, argv)) return usage_error(program, *fault);
    words.assign(argv, argv + argc);
  }
  try {
    app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    lab_command command;
    command.out = app.help();
    command.out_name = "the help";
    return command;
  } catch (const CLI::CallForVersion& version) {
    lab_command command;
    command.out = std::string(version.what()) + "\n";
    command.out_name = "the version";
    return command;
  } catch (const CLI::ParseError& error) {
    return usage_error(program, error.what());
  }
  return checked_settings(program, app, texts, settings);
}

}  // namespace floorplan
