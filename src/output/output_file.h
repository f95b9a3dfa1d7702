// A file the lab writes: written whole, or reported as failed with the file's name and the
// system's reason. A regular file (or one that does not exist yet) is written to a temporary
// file beside it and renamed over it only once complete, so that the old file survives any
// failure and a run that never finishes leaves it as it was. Anything else (a FIFO, a terminal,
// /dev/null, /dev/full) is written directly. A run ended by SIGINT, SIGTERM or SIGHUP removes
// the temporaries still open and then ends by that signal, as it would have.
#ifndef FLOORPLAN_OUTPUT_FILE_H_
#define FLOORPLAN_OUTPUT_FILE_H_

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace floorplan {

// The system calls an output file makes, each as the C library declares it (open with its
// mode always given): the real ones, or a test's that fail one of them.
struct file_calls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int descriptor, const void* data, std::size_t size);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*fsync)(int descriptor);
  int (*close)(int descriptor);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The C library's own calls.
const file_calls& system_file_calls();

// A name for the temporary written beside `target`: ".NAME.XXXXXX" in the same folder, its six
// last characters drawn afresh at each call, and NAME cut short when the whole would pass
// `longest_name` bytes, the folder's limit on a name.
std::string temporary_beside(const std::string& target, std::size_t longest_name);

class output_file {
 public:
  // Opens the temporary beside `path`, or `path` itself when it is no regular file. Sets
  // error() when it cannot.
  explicit output_file(std::string path, const file_calls& calls = system_file_calls());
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

  void open_temporary(bool replaces, mode_t mode);
  void drop_temporary();
  void fail(const char* what, int code);

  const file_calls& calls_;
  std::string path_;
  std::string target_;     // where the file goes: `path_`, or the file a symbolic link names
  std::string temporary_;  // empty when writing the target directly
  int pending_ = -1;       // the temporary's slot among those a signal removes; -1 for none
  int descriptor_ = -1;
  std::unique_ptr<descriptor_buffer> buffer_;
  std::ostream stream_;
  std::string error_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_OUTPUT_FILE_H_
