#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::string reason(const char* what) {
  const int code = errno;
  return code != 0 ? std::string(what) + ": " + std::strerror(code) : std::string(what);
}

}  // namespace

output_file::output_file(std::string path) : path_(std::move(path)) {
  errno = 0;
  file_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_.is_open()) error_ = reason("cannot open it for writing");
}

bool output_file::close() {
  if (!error_.empty()) return false;
  errno = 0;
  file_.flush();
  if (!file_) {
    error_ = reason("writing it failed");
    return false;
  }
  file_.close();
  if (file_.fail()) {
    error_ = reason("closing it failed");
    return false;
  }
  return true;
}
