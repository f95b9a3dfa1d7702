// The command line of floorplan-lab: what a user can set for one run, and the parse of it.
// Parsing only reads the arguments; it opens no file and runs nothing.
#ifndef FLOORPLAN_LAB_OPTIONS_H_
#define FLOORPLAN_LAB_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console.h"
#include "search_kind.h"

namespace floorplan {

// One run of the lab as the user asked for it. An empty path means "not asked for".
struct lab_settings {
  std::optional<std::uint32_t> seed;    // the clock's seconds when not given
  std::string input = INPUT_FILE_NAME;  // "-" reads standard input
  std::string trace;                    // CSV of every annealing step
  std::string placement;                // CSV of where the ending floorplan puts each module
  // A benchmark's placement format, "pl" or "csv"; empty: by the file's extension, .pl for
  // a Bookshelf placement and CSV for any other.
  std::string placement_format;
  std::string svg;                      // picture of both floorplans and of the run
  std::string html;                     // page to explore the floorplans and the run
  std::optional<std::string> topology;  // the starting topology instead of the built-in one
  bool all_modules = false;             // start from the chain of every module of the input
  bool no_shuffle = false;              // start from the topology as given, unshuffled
  // The search the run takes: the classic run unless --search thorough; a benchmark's is the
  // thorough search, or what --representation bstar or --multilevel ask for.
  search_kind search = search_kind::classic;
  // A benchmark instead of a module file: its blocks file, and optionally its nets and the
  // positions of its terminals. Its topology names are separated by spaces.
  std::string blocks;
  std::string nets;
  std::string positions;
  bool trace_topology = false;  // a benchmark's trace writes each step's topology
  bool multilevel = false;      // --multilevel given: the search is then the multilevel one
  // A benchmark's cost: the weight of wirelength beside area (none given: 0.5 with nets, else
  // 0), and a fixed outline, by its sides or by its whitespace in percent of the blocks' area
  // and its height over its width. `svg_nets` names the block whose nets the picture draws.
  std::optional<double> wirelength_weight;
  std::optional<std::pair<double, double>> outline;
  std::optional<double> whitespace;
  double outline_ratio = 1;
  std::string svg_nets;
  // A benchmark's bounds on the floorplan's aspect ratio (width over height), LOW and HIGH;
  // none given: 0.5 and 2. `aspect_unbounded`: none at all (--aspect none).
  std::optional<std::pair<double, double>> aspect;
  bool aspect_unbounded = false;
  int starts = 0;       // runs from consecutive seeds, the best reported; 0 when not asked for
  int jobs = 0;         // threads for the starts; 0: the number of cores, at most `starts`
  std::string summary;  // CSV of every start
  // A benchmark's ending floorplan left as the search ends it (--no-compact); by default it is
  // compacted where that costs no more. `compact_given`: --compact, which asks for the default.
  bool no_compact = false;
  bool compact_given = false;
};

// What the command line asks for: a run with its settings, or an exit with `status` after
// writing `out` (--help, --version) or the one line `err` (a usage error, status 2).
struct lab_command {
  bool run = false;
  lab_settings settings;
  int status = 0;
  std::string out;
  std::string out_name;  // what `out` is, for a message when it cannot be written
  std::string err;
};

// Parses the command line as main receives it (argv[0] is passed over); `program` names the
// program in messages.
lab_command parse_lab_options(const std::string& program, int argc, const char* const* argv);

// The command line that repeats the run of `settings` with `seed`, quoted for a POSIX shell:
// what the picture's title shows. Outputs are left out; they change nothing in the run. An option
// that changes the run adds its words here, beside its row of the table.
std::string repeat_command(const lab_settings& settings, std::uint32_t seed);

}  // namespace floorplan

#endif  // FLOORPLAN_LAB_OPTIONS_H_
