// System calls that fail as the system's would, each with its errno, for the tests of what an
// output file reports through its seam (file_calls).
#ifndef FLOORPLAN_TESTS_FAILING_CALLS_H_
#define FLOORPLAN_TESTS_FAILING_CALLS_H_

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace floorplan {

inline ssize_t write_fails(int /*descriptor*/, const void* /*data*/, std::size_t /*size*/) {
  errno = ENOSPC;
  return -1;
}
inline int fsync_fails(int /*descriptor*/) {
  errno = EIO;
  return -1;
}
// Closes it still, as close() does on Linux even when it reports an error.
inline int close_fails(int descriptor) {
  ::close(descriptor);
  errno = EIO;
  return -1;
}
inline int rename_fails(const char* /*from*/, const char* /*to*/) {
  errno = EXDEV;
  return -1;
}
inline int open_fails(const char* /*path*/, int /*flags*/, mode_t /*mode*/) {
  errno = EACCES;
  return -1;
}
inline int fchmod_fails(int /*descriptor*/, mode_t /*mode*/) {
  errno = EPERM;
  return -1;
}

}  // namespace floorplan

#endif  // FLOORPLAN_TESTS_FAILING_CALLS_H_
