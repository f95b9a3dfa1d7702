// floorplan-lab: the classic annealing run, the one floorplan makes, under the user's controls
// (seed, input, starting topology) with outputs read off the run's observer seam. The run itself is
// the library's, the same code path as floorplan's; nothing here changes what it draws or prints.
#ifndef FLOORPLAN_LAB_H_
#define FLOORPLAN_LAB_H_

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "anneal.h"
#include "floorplan.h"
#include "run_outputs.h"
#include "starts.h"
#include "topology.h"

namespace floorplan {

// The program's name in its messages.
constexpr const char* LAB_NAME = "floorplan-lab";

// The chain of every module of `modules` in table order, as the built-in topology is built:
// the first two names and "V", then each further name and "V". Sets `fault` instead when the
// modules cannot make one: fewer than 3 or more than 35, a repeated name, or a name that
// cannot stand in a topology.
std::string chain_of_all_modules(node* const* modules, std::string& fault);

// A file that cannot be read or written, told on `err` with the system's reason: status 1.
int file_failure(std::ostream& err, const std::string& path, const std::string& why);

// What messages call standard input, read for a file named "-".
constexpr const char* STANDARD_INPUT_NAME = "<stdin>";

// Why the process's standard input cannot be read as a file (closed, or a folder); nothing when
// it can, or when `in` is another stream.
std::optional<std::string> standard_input_fault(const std::istream& in);
// A usage error, one line on `err` that points to --help: status 2.
int usage_failure(std::ostream& err, const std::string& why);

struct lab_settings;
// The seed that `settings` gives, else the clock's seconds, told on `err` so that the run can
// be repeated.
std::uint32_t choose_seed(const lab_settings& settings, std::ostream& err);

// Runs `search` as `settings` asks: once, on the draws of std::srand(seed) and told to
// `observer`; or as many starts from `seed` on threads, measured by `measure` when given,
// the report of the best one on `out`, its seed named on `err`, and that start made once more
// for `observer`, when given. REQUIRES: the seeds from `seed` on, one for each start, run
// not past the last (the options refuse a seed given so; the clock's seconds are far below).
void run_as_asked(const lab_settings& settings, std::uint32_t seed, const start_search& search,
                  const ending_measure& measure, run_observer* observer, runs_made& made,
                  std::ostream& out, std::ostream& err);

// The whole lab: parses `argv`, reads the input (`in` for "-"), runs, writes the report on
// `out` and every diagnostic on `err`. Returns the exit status: 0 done, 1 a file could not be
// read or written, 2 a usage error.
int lab_main(int argc, const char* const* argv, std::istream& in = std::cin,
             std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace floorplan

#endif  // FLOORPLAN_LAB_H_
