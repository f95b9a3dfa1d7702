#include "lab_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "console.h"

#ifndef FLOORPLAN_VERSION
#define FLOORPLAN_VERSION "unknown"
#endif

namespace {

// A seed as a plain decimal number that fits 32 bits; CLI11 alone would also take "0x10".
std::optional<std::uint32_t> decimal_seed(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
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
  if (!value || *value < 1 || *value > static_cast<std::uint32_t>(MAX_COUNT)) return std::nullopt;
  return static_cast<int>(*value);
}

// A number as a decimal fraction, with an exponent or not, the whole text and nothing else;
// "inf" and "nan" come back as they read, for the caller to refuse with its reason.
std::optional<double> decimal_number(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0 ||
      text.find_first_of("xX") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Why `text` is not a number of the kind `what` says that `allowed` accepts; empty when it is.
template <typename predicate>
std::string number_fault(const std::string& option, const std::string& text, const char* what,
                         const predicate& allowed, double& value) {
  const std::optional<double> number = decimal_number(text);
  if (!number) return option + ": '" + text + "' is not a number";
  if (!std::isfinite(*number)) return option + ": '" + text + "' is not finite";
  if (!allowed(*number)) return option + ": '" + text + "' is not " + what;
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
  command.err = program + ": " + printable(what) + " (see " + program + " --help)";
  return command;
}

// An option of the command line: its name and what its value is, or none for a flag.
struct option_form {
  const char* name;
  const char* value;  // what a user must give, as a message names it; null for a flag
  bool file;          // the value names a file
};

const option_form OPTION_FORMS[] = {
    {"--seed", "a whole number N from 0 to 4294967295", false},
    {"--input", "a file name", true},
    {"--trace", "a file name", true},
    {"--placement", "a file name", true},
    {"--placement-format", "pl or csv", false},
    {"--svg", "a file name", true},
    {"--html", "a file name", true},
    {"--topology", "a postfix expression", false},
    {"--search", "classic or thorough", false},
    {"--starts", "a whole number K from 1 to 1000000", false},
    {"--jobs", "a whole number N from 1 to 1000000", false},
    {"--summary", "a file name", true},
    {"--blocks", "a file name", true},
    {"--nets", "a file name", true},
    {"--pl", "a file name", true},
    {"--wirelength-weight", "a number W from 0 to 1", false},
    {"--outline", "the sides W,H", false},
    {"--whitespace", "a percentage P", false},
    {"--outline-ratio", "a ratio R", false},
    {"--aspect", "the bounds LOW,HIGH or none", false},
    {"--svg-nets", "the name of a block or a terminal", false},
    {"--representation", "slicing or bstar", false},
    {"--compact", nullptr, false},
    {"--all-modules", nullptr, false},
    {"--no-shuffle", nullptr, false},
    {"--trace-topology", nullptr, false},
    {"--multilevel", nullptr, false},
    {"--version", nullptr, false},
    {"--help", nullptr, false},
    {"-h", nullptr, false},
};

// The number of single-character edits that turn `from` into `to`.
std::size_t edit_distance(const std::string& from, const std::string& to) {
  std::vector<std::size_t> row(to.size() + 1);
  for (std::size_t k = 0; k <= to.size(); ++k) row[k] = k;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t k = 1; k <= to.size(); ++k) {
      const std::size_t above = row[k];
      row[k] =
          std::min({row[k] + 1, row[k - 1] + 1, diagonal + (from[i - 1] == to[k - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[to.size()];
}

// The option that `unknown` most likely misspells: one it begins, or the nearest within two
// edits. Nothing when none is near.
std::optional<std::string> nearest_option(const std::string& unknown) {
  std::optional<std::string> nearest;
  std::size_t least = 3;
  for (const option_form& form : OPTION_FORMS) {
    const std::string name = form.name;
    if (name.size() < 3) continue;
    if (unknown.size() > 3 && name.rfind(unknown, 0) == 0) return name;
    // Every edit changes the length by one at most: a word much longer or shorter than the
    // name cannot come nearer than the nearest so far, however long it is.
    const std::size_t length_apart =
        unknown.size() > name.size() ? unknown.size() - name.size() : name.size() - unknown.size();
    if (length_apart >= least) continue;
    const std::size_t distance = edit_distance(unknown, name);
    if (distance < least) {
      least = distance;
      nearest = name;
    }
  }
  return nearest;
}

std::string unknown_option(const std::string& word) {
  std::string message = "unknown option '" + word + "'";
  if (const auto nearest = nearest_option(word)) message += "; did you mean " + *nearest + "?";
  return message;
}

// Why the words of the command line do not make a run, in one plain phrase: an unknown option,
// a word that is no option, an option given twice, a flag given a value, an option missing
// its value (a word that begins with "--" is never taken as one), an empty file name, both
// --topology and --all-modules. Nothing when each word is in its place.
std::optional<std::string> command_line_fault(int argc, const char* const* argv) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.size() < 2 || word[0] != '-') {
      return "'" + word + "' is not an option; each option begins with --";
    }
    const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const auto* const form = std::find_if(std::begin(OPTION_FORMS), std::end(OPTION_FORMS),
                                          [&name](const option_form& f) { return name == f.name; });
    if (form == std::end(OPTION_FORMS)) return unknown_option(name);
    const std::string canonical = name == "-h" ? "--help" : name;
    if (!given.insert(canonical).second) return canonical + " is given more than once";
    if (form->value == nullptr) {
      if (equals != std::string::npos) return name + " takes no value";
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 == argc) {
      return name + " needs " + form->value;
    } else {
      value = argv[++i];
      if (value.rfind("--", 0) == 0) {
        std::string message = name + " needs " + form->value;
        message += ", but '" + value + "' is an option";
        if (form->file) message += "; for a file of that name, write ./" + value;
        return message;
      }
    }
    if (form->file && value.empty()) return name + ": the file name is empty";
    if (name == "--svg-nets" && value.empty()) return name + ": the block's name is empty";
    if (name == "--search" && value != "classic" && value != "thorough") {
      return "--search: '" + value + "' is neither classic nor thorough";
    }
    if (name == "--placement-format" && value != "pl" && value != "csv") {
      return "--placement-format: '" + value + "' is neither pl nor csv";
    }
  }
  if (given.count("--topology") > 0 && given.count("--all-modules") > 0) {
    return "--topology and --all-modules each choose the starting topology; give one of them";
  }
  if (given.count("--outline") > 0 && given.count("--whitespace") > 0) {
    return "--outline and --whitespace each set the outline; give one of them";
  }
  return std::nullopt;
}

}  // namespace

lab_command parse_lab_options(const std::string& program, int argc, const char* const* argv) {
  // Asked for help or the version, a user gets it, whatever else the line holds. Otherwise a
  // line with a fault is refused before the options are set up.
  const bool asks_for_text = std::any_of(argv + 1, argv + argc, [](const char* word) {
    const std::string text = word;
    return text == "--help" || text == "-h" || text == "--version";
  });
  if (!asks_for_text) {
    if (const auto fault = command_line_fault(argc, argv)) return usage_error(program, *fault);
  }
  CLI::App app{
      "Anneals the slicing floorplan of a module file, as floorplan does, with the controls to "
      "repeat, trace and redirect a run.",
      program};
  app.get_formatter()->column_width(24);
  lab_settings settings;
  std::string seed_text;
  std::string topology;
  app.add_option("--seed", seed_text,
                 "seed the generator with N (0 to 4294967295) instead of the clock; the report "
                 "is then what floorplan prints when the clock reads N seconds")
      ->type_name("N");
  app.add_option("--input", settings.input, "read the modules from FILE; - reads standard input")
      ->type_name("FILE")
      ->capture_default_str();
  app.add_option("--trace", settings.trace,
                 "write one CSV row for each annealing step to FILE (default: none)")
      ->type_name("FILE");
  app.add_option("--placement", settings.placement,
                 "write where the ending floorplan puts each module, as CSV, to FILE "
                 "(default: none); with --blocks, a FILE ending in .pl is written as a Bookshelf "
                 "placement and any other (.csv, /dev/null, a pipe) as CSV")
      ->type_name("FILE");
  app.add_option("--placement-format", settings.placement_format,
                 "with --blocks and --placement: write FILE as pl (a Bookshelf placement) or csv, "
                 "whatever its name")
      ->type_name("FORMAT");
  app.add_option("--svg", settings.svg,
                 "draw the initial and the ending floorplan and the course of the run as an SVG "
                 "picture in FILE (default: none)")
      ->type_name("FILE");
  app.add_option("--html", settings.html,
                 "write a page to explore the floorplans, their nets and the course of the run "
                 "(and the starts) to FILE, one HTML file that needs nothing else (default: none)")
      ->type_name("FILE");
  auto* topology_option =
      app.add_option("--topology", topology,
                     "start from the postfix expression EXPR over 3 to 35 distinct module names "
                     "of the input (default: the built-in topology of twenty names); with "
                     "--blocks, every block's name once, separated by spaces, H and V as cuts")
          ->type_name("EXPR");
  auto* all_modules_option =
      app.add_flag("--all-modules", settings.all_modules,
                   "start from every module of the input in file order, side by side")
          ->disable_flag_override();
  topology_option->excludes(all_modules_option);
  app.add_option("--blocks", settings.blocks,
                 "floorplan the benchmark of the Bookshelf blocks file FILE with the thorough "
                 "search, instead of a module file; - reads standard input (so may one of "
                 "--blocks, --nets and --pl)")
      ->type_name("FILE");
  app.add_option("--nets", settings.nets,
                 "with --blocks: the benchmark's nets file; the report adds their wirelength")
      ->type_name("FILE");
  app.add_option("--pl", settings.positions,
                 "with --blocks: a placement file giving the terminals' positions")
      ->type_name("FILE");
  std::string weight_text;
  std::string outline_text;
  std::string whitespace_text;
  std::string ratio_text;
  app.add_option("--wirelength-weight", weight_text,
                 "with --blocks: minimise (1-W) area/A0 + W HPWL/L0, A0 and L0 the means of the "
                 "first random walk (default: 0.5 with --nets, else 0)")
      ->type_name("W");
  app.add_option("--outline", outline_text,
                 "with --blocks: fit the floorplan in a W by H outline; the report says whether "
                 "it fits")
      ->type_name("W,H");
  app.add_option("--whitespace", whitespace_text,
                 "with --blocks: the outline's area is the blocks' (1 + P/100) times")
      ->type_name("P");
  app.add_option("--outline-ratio", ratio_text,
                 "with --whitespace: the outline's height over its width (default: 1)")
      ->type_name("R");
  std::string aspect_text;
  app.add_option("--aspect", aspect_text,
                 "with --blocks: keep the floorplan's aspect ratio (width over height) from LOW "
                 "to HIGH, a floorplan beyond them costing its area times a penalty (default: "
                 "0.5,2); none: no bounds")
      ->type_name("LOW,HIGH");
  app.add_option("--svg-nets", settings.svg_nets,
                 "with --blocks, --nets and --svg: draw the nets of the block NAME (or of "
                 "the terminal NAME, placed by --pl)")
      ->type_name("NAME");
  app.add_flag("--trace-topology", settings.trace_topology,
               "with --blocks and --trace: write each step's topology too (large)")
      ->disable_flag_override();
  app.add_flag("--multilevel", settings.multilevel,
               "with --blocks: a benchmark of more than 300 blocks is clustered, its clusters "
               "floorplanned as soft blocks, then each cluster's blocks inside its region")
      ->disable_flag_override();
  app.add_flag("--no-shuffle", settings.no_shuffle,
               "start from the topology as given (an earlier run's Ending Topology, say) instead "
               "of shuffling it first; every other draw of the run is the same")
      ->disable_flag_override();
  std::string representation = "slicing";
  app.add_option("--representation", representation,
                 "with --blocks: slicing: floorplans of cuts; bstar: B*-trees, packed left and "
                 "down, which reach floorplans no cuts make")
      ->type_name("REPR")
      ->check(CLI::IsMember({"slicing", "bstar"}))
      ->capture_default_str();
  app.add_flag("--compact", settings.compact,
               "with --blocks: end with the blocks pushed left and down, then right and up, "
               "where that costs no more")
      ->disable_flag_override();
  std::string search = "classic";
  auto* search_option =
      app.add_option("--search", search,
                     "classic: the classic run, the one floorplan makes; thorough: shape curves, a "
                     "schedule set by the modules, and the best floorplan seen")
          ->type_name("SEARCH")
          ->check(CLI::IsMember({"classic", "thorough"}))
          ->capture_default_str();
  std::string starts_text;
  std::string jobs_text;
  auto* starts_option =
      app.add_option("--starts", starts_text,
                     "make K runs, from the seeds N to N+K-1, and report the one of least ending "
                     "cost (a benchmark's: fits first, then the cost its search minimised; "
                     "ties: the lower seed); every output file is of that run")
          ->type_name("K");
  app.add_option("--jobs", jobs_text,
                 "run the starts, or with --multilevel the clusters, on N threads (default: the "
                 "number of cores, at most K); the outcome is the same whatever N")
      ->type_name("N");
  app.add_option("--summary", settings.summary,
                 "write one CSV row for each start to FILE (default: none)")
      ->type_name("FILE")
      ->needs(starts_option);
  app.set_version_flag("--version", program + " " + FLOORPLAN_VERSION);
  app.footer(
      "The report goes to standard output, so no FILE of --trace, --placement or --svg may be "
      "- (write ./- for a file of that name), the input file or standard output itself. Each "
      "is written whole or not at all: an existing file is replaced only once its successor is "
      "complete.");

  try {
    app.parse(argc, argv);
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

  if (!seed_text.empty() || app.count("--seed") > 0) {
    settings.seed = decimal_seed(seed_text);
    if (!settings.seed) {
      return usage_error(program,
                         "--seed: '" + seed_text + "' is not a whole number from 0 to 4294967295");
    }
  }
  if (starts_option->count() > 0) {
    const std::optional<int> starts = decimal_count(starts_text);
    if (!starts) {
      return usage_error(program, "--starts: '" + starts_text +
                                      "' is not a whole number from 1 to " +
                                      std::to_string(MAX_COUNT));
    }
    settings.starts = *starts;
    if (settings.seed && *settings.seed > std::numeric_limits<std::uint32_t>::max() -
                                              static_cast<std::uint32_t>(*starts - 1)) {
      return usage_error(program, "--starts: the seeds from " + std::to_string(*settings.seed) +
                                      " would run past 4294967295");
    }
  }
  if (app.count("--jobs") > 0 && starts_option->count() == 0 && !settings.multilevel) {
    return usage_error(program, "--jobs requires --starts");
  }
  if (app.count("--jobs") > 0) {
    const std::optional<int> jobs = decimal_count(jobs_text);
    if (!jobs) {
      return usage_error(program, "--jobs: '" + jobs_text + "' is not a whole number from 1 to " +
                                      std::to_string(MAX_COUNT));
    }
    settings.jobs = *jobs;
  }
  if (topology_option->count() > 0) settings.topology = topology;
  settings.thorough = search == "thorough";
  if (settings.blocks.empty()) {
    for (const char* option :
         {"--nets", "--pl", "--trace-topology", "--multilevel", "--wirelength-weight", "--outline",
          "--whitespace", "--outline-ratio", "--svg-nets", "--aspect", "--placement-format",
          "--representation", "--compact"}) {
      if (app.count(option) > 0)
        return usage_error(program, std::string(option) + " needs --blocks");
    }
  } else {
    if (search_option->count() > 0 && !settings.thorough) {
      return usage_error(program,
                         "--search classic cannot run a benchmark: the classic run is defined "
                         "on one-character module names; --blocks runs the thorough search");
    }
    for (const char* option : {"--input", "--all-modules"}) {
      if (app.count(option) > 0) {
        return usage_error(program, std::string(option) + " does not go with --blocks");
      }
    }
    settings.thorough = true;
    const int from_standard_input = (settings.blocks == "-" ? 1 : 0) +
                                    (settings.nets == "-" ? 1 : 0) +
                                    (settings.positions == "-" ? 1 : 0);
    if (from_standard_input > 1) {
      return usage_error(program,
                         "only one of --blocks, --nets and --pl may read standard input (-); "
                         "write ./- for a file of that name");
    }
    if (!settings.placement_format.empty() && settings.placement.empty()) {
      return usage_error(program, "--placement-format needs --placement");
    }
    settings.bstar = representation == "bstar";
    if (settings.bstar && (settings.topology || settings.no_shuffle)) {
      return usage_error(program,
                         std::string(settings.topology ? "--topology" : "--no-shuffle") +
                             " does not go with --representation bstar: a B*-tree search starts "
                             "from a tree of its own");
    }
    if (settings.bstar && settings.multilevel) {
      return usage_error(program,
                         "--multilevel does not go with --representation bstar: its clusters are "
                         "floorplanned by slicing");
    }
    if (settings.trace_topology && settings.trace.empty()) {
      return usage_error(program,
                         "--trace-topology needs --trace: it writes each step's topology into the "
                         "trace");
    }
    std::string fault =
        cost_fault(app, weight_text, outline_text, whitespace_text, ratio_text, settings);
    if (fault.empty() && app.count("--aspect") > 0) fault = aspect_fault(aspect_text, settings);
    if (!fault.empty()) return usage_error(program, fault);
    if (!settings.svg_nets.empty() && (settings.nets.empty() || settings.svg.empty())) {
      return usage_error(program, "--svg-nets needs --nets and --svg");
    }
  }
  lab_command command;
  command.run = true;
  command.settings = settings;
  return command;
}
