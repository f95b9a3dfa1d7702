// A file the lab writes: written whole, or reported as failed with the file's name and the
// system's reason. The stream is checked after the last write and after closing.
#ifndef FLOORPLAN_OUTPUT_FILE_H_
#define FLOORPLAN_OUTPUT_FILE_H_

#include <fstream>
#include <string>

class output_file {
 public:
  // Opens `path` for writing, emptying it. Sets error() when it cannot.
  explicit output_file(std::string path);

  std::ostream& stream() { return file_; }
  const std::string& path() const { return path_; }

  // Why the file was not written whole: empty while nothing went wrong.
  const std::string& error() const { return error_; }

  // Flushes and closes the file; false, with error() set, when any of it was lost.
  bool close();

 private:
  std::string path_;
  std::ofstream file_;
  std::string error_;
};

#endif  // FLOORPLAN_OUTPUT_FILE_H_
