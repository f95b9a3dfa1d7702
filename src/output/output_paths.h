// Whether the lab's outputs can be written as the command line names them: no two of them into
// one file, none over the module file it reads, and none into the standard output that holds
// the report. Files are compared as the system sees them (device and inode) where they exist,
// and by their resolved paths where they do not yet.
#ifndef FLOORPLAN_OUTPUT_PATHS_H_
#define FLOORPLAN_OUTPUT_PATHS_H_

#include <optional>
#include <string>
#include <vector>

// One output as the user asked for it: the option and the file it names.
struct named_output {
  std::string option;  // "--trace", say
  std::string path;
};

// Why `outputs` cannot be written as named, in one phrase fit for a usage error; nothing when
// they can. `input` is the module file ("-" for standard input). The null device takes any
// number of outputs. "-" is no output file: standard output holds the report.
std::optional<std::string> output_path_conflict(const std::vector<named_output>& outputs,
                                                const std::string& input);

#endif  // FLOORPLAN_OUTPUT_PATHS_H_
