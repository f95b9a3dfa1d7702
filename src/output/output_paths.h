// Whether the lab's outputs can be written as the command line names them: no two of them into
// one file, none over a file it reads (the module file, or a
// benchmark's blocks, nets and placement files), and none into the standard output that holds
// the report. Files are compared as the system sees them (device and inode) where they exist,
// and by their resolved paths where they do not yet.
#ifndef FLOORPLAN_OUTPUT_PATHS_H_
#define FLOORPLAN_OUTPUT_PATHS_H_

#include <optional>
#include <string>
#include <vector>

namespace floorplan {

// One output as the user asked for it: the option and the file it names.
struct named_output {
  std::string option;  // "--trace", say
  std::string path;
};

// A file the run reads: its path, what it is ("the module file") and what writing over it
// would lose ("the modules"); or standard input, whatever the path.
struct named_input {
  std::string path;
  std::string kind;
  std::string holds;
  bool standard_input = false;
};

// Why `outputs` cannot be written as named, in one phrase fit for a usage error; nothing when
// they can. The null device takes any number of outputs. "-" is no output file: standard
// output holds the report.
std::optional<std::string> output_path_conflict(const std::vector<named_output>& outputs,
                                                const std::vector<named_input>& inputs);

}  // namespace floorplan

#endif  // FLOORPLAN_OUTPUT_PATHS_H_
