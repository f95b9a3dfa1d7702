// A file the lab writes: written whole, or reported as failed with the file's name and the
// system's reason. A regular file (or one that does not exist yet) is written to a temporary
// file beside it and renamed over it only once complete, so that the old file survives any
// failure and a run that never finishes leaves it as it was. Anything else (a FIFO, a terminal,
// /dev/null, /dev/full) is written directly.
#ifndef FLOORPLAN_OUTPUT_FILE_H_
#define FLOORPLAN_OUTPUT_FILE_H_

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class output_file {
 public:
  // Opens the temporary beside `path`, or `path` itself when it is no regular file. Sets
  // error() when it cannot.
  explicit output_file(std::string path);
  // Removes the temporary unless close() put it in place: the target stays as it was.
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  std::ostream& stream() { return stream_; }
  const std::string& path() const { return path_; }

  // Why the file was not written whole: empty while nothing went wrong.
  const std::string& error() const { return error_; }

  // Flushes and closes the file and renames the temporary over the target; false, with
  // error() set and the target untouched, when any of it was lost.
  bool close();

 private:
  class descriptor_buffer;

  void fail(const char* what, int code);

  std::string path_;
  std::string target_;     // where the file goes: `path_`, or the file a symbolic link names
  std::string temporary_;  // empty when writing the target directly
  int descriptor_ = -1;
  std::unique_ptr<descriptor_buffer> buffer_;
  std::ostream stream_;
  std::string error_;
};

#endif  // FLOORPLAN_OUTPUT_FILE_H_
