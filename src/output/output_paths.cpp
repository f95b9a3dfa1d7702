/*
 * Finds the first clash among the files a run is to write and words it for the user. Each path or
 * open descriptor is reduced to a file_identity, and same_file compares two of these.
 * output_path_conflict first turns down any "-", then takes the outputs in order, checking each
 * against the earlier outputs, the inputs and standard output, and returns at the first match.
 * Paths are only looked up here, not opened or created.
 */
#include "output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "printable.h"

namespace floorplan {

namespace fs = std::filesystem;

namespace {

// A file as the system knows it when it exists, else the path it would be created at.
struct file_identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;
};

file_identity identity_of(const struct stat& status) {
  file_identity identity;
  identity.exists = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

file_identity identity_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return identity_of(status);
  file_identity identity;
  std::error_code error;
  // weakly_canonical resolves the leading part of the path that exists and normalises the rest, so
  // two spellings of a file not yet made, such as a.csv and ./a.csv, come out equal. On an error
  // the path is normalised as text alone.
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  identity.resolved = error ? fs::path(path).lexically_normal().string() : resolved.string();
  return identity;
}

std::optional<file_identity> identity_of_descriptor(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return identity_of(status);
}

// A descriptor that could not be read matches nothing, and a file that exists never equals one
// that does not, so device and inode are compared only when both sides have them.
bool same_file(const file_identity& first, const std::optional<file_identity>& second) {
  if (!second || first.exists != second->exists) return false;
  if (first.exists) return first.device == second->device && first.inode == second->inode;
  return first.resolved == second->resolved;
}

std::string quoted(const std::string& path) { return "'" + printable(path) + "'"; }

}  // namespace

std::optional<std::string> output_path_conflict(const std::vector<named_output>& outputs,
                                                const std::vector<named_input>& inputs) {
  for (const named_output& output : outputs) {
    if (output.path == "-") {
      return output.option +
             ": '-' would be standard output, which holds the report; for a "
             "file named -, write ./-";
    }
  }
  const file_identity null_device = identity_of("/dev/null");
  // When standard output is redirected to a file, this holds that file's device and inode, so an
  // output naming it is caught however its path is spelled.
  const std::optional<file_identity> report = identity_of_descriptor(STDOUT_FILENO);
  std::vector<std::optional<file_identity>> read;
  read.reserve(inputs.size());
  for (const named_input& input : inputs) {
    read.push_back(input.standard_input ? identity_of_descriptor(STDIN_FILENO)
                                        : std::optional<file_identity>(identity_of(input.path)));
  }
  std::vector<file_identity> seen;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const named_output& output = outputs[i];
    const file_identity identity = identity_of(output.path);
    // Kept even for the null device, so that seen[k] stays the identity of outputs[k].
    seen.push_back(identity);
    if (null_device.exists && same_file(identity, null_device)) continue;
    for (std::size_t k = 0; k < i; ++k) {
      if (same_file(identity, seen[k])) {
        const std::string files =
            outputs[k].path == output.path
                ? "both name " + quoted(output.path)
                : "name the same file, " + quoted(outputs[k].path) + " and " + quoted(output.path);
        return outputs[k].option + " and " + output.option + " " + files;
      }
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      if (same_file(identity, read[k])) {
        return output.option + " " + quoted(output.path) + " is " + inputs[k].kind +
               " that the run reads; writing it would lose " + inputs[k].holds;
      }
    }
    if (same_file(identity, report)) {
      return output.option + " " + quoted(output.path) +
             " is the standard output, which holds the report";
    }
  }
  return std::nullopt;
}

}  // namespace floorplan
