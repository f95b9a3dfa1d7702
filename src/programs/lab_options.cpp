#include "lab_options.h"

#include <CLI/CLI.hpp>
#include <limits>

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

lab_command usage_error(const std::string& program, const std::string& what) {
  lab_command command;
  command.status = 2;
  command.err = program + ": " + printable(what) + " (see " + program + " --help)";
  return command;
}

}  // namespace

lab_command parse_lab_options(const std::string& program, int argc, const char* const* argv) {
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
                 "(default: none)")
      ->type_name("FILE");
  app.add_option("--svg", settings.svg,
                 "draw the initial and the ending floorplan and the course of the run as an SVG "
                 "picture in FILE (default: none)")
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
                 "search, instead of a module file")
      ->type_name("FILE");
  app.add_option("--nets", settings.nets,
                 "with --blocks: the benchmark's nets file; the report adds their wirelength")
      ->type_name("FILE");
  app.add_option("--pl", settings.positions,
                 "with --blocks: a placement file giving the terminals' positions")
      ->type_name("FILE");
  app.add_flag("--trace-topology", settings.trace_topology,
               "with --blocks and --trace: write each step's topology too (large)")
      ->disable_flag_override();
  std::string search = "classic";
  auto* search_option =
      app.add_option("--search", search,
                     "classic: the classic run, the one floorplan makes; thorough: shape curves, a "
                     "schedule set by the modules, and the best floorplan seen")
          ->type_name("SEARCH")
          ->check(CLI::IsMember({"classic", "thorough"}))
          ->capture_default_str();
  app.set_version_flag("--version", program + " " + FLOORPLAN_VERSION);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    lab_command command;
    command.out = app.help();
    return command;
  } catch (const CLI::CallForVersion& version) {
    lab_command command;
    command.out = std::string(version.what()) + "\n";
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
  if (topology_option->count() > 0) settings.topology = topology;
  settings.thorough = search == "thorough";
  if (settings.blocks.empty()) {
    for (const char* option : {"--nets", "--pl", "--trace-topology"}) {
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
  }
  lab_command command;
  command.run = true;
  command.settings = settings;
  return command;
}
