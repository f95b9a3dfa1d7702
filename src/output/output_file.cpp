#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// A stream buffer over a file descriptor that keeps the system's reason when a write fails,
// which std::ofstream forgets.
class output_file::descriptor_buffer : public std::streambuf {
 public:
  explicit descriptor_buffer(int descriptor) : descriptor_(descriptor), space_(1 << 16) {
    setp(space_.data(), space_.data() + space_.size());
  }

  // The errno of the first write that failed; 0 while none has.
  [[nodiscard]] int failure() const { return failure_; }

 protected:
  int_type overflow(int_type character) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    if (failure_ != 0) return false;
    const char* next = pbase();
    while (next < pptr()) {
      const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
      if (written < 0) {
        if (errno == EINTR) continue;
        failure_ = errno;
        return false;
      }
      next += written;
    }
    setp(space_.data(), space_.data() + space_.size());
    return true;
  }

  int descriptor_;
  std::vector<char> space_;
  int failure_ = 0;
};

namespace {

// The permissions a new file gets from open(): 0666 less the process's umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

output_file::output_file(std::string path)
    : path_(std::move(path)), target_(path_), stream_(nullptr) {
  struct stat status {};
  const bool exists = ::stat(path_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } else {
    if (exists) {
      // Through a symbolic link, the file it names is replaced, not the link.
      std::error_code ignored;
      const fs::path real = fs::canonical(path_, ignored);
      if (!real.empty()) target_ = real.string();
    }
    const fs::path target(target_);
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ >= 0) {
      temporary_ = pattern;
      // The file that replaces the target keeps its permissions; a new one gets the usual.
      const mode_t mode = exists ? status.st_mode & 07777 : new_file_mode();
      if (::fchmod(descriptor_, mode) != 0) {
        fail("cannot open it for writing", errno);
        return;
      }
    }
  }
  if (descriptor_ < 0) {
    fail("cannot open it for writing", errno);
    return;
  }
  buffer_ = std::make_unique<descriptor_buffer>(descriptor_);
  stream_.rdbuf(buffer_.get());
}

output_file::~output_file() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void output_file::fail(const char* what, int code) {
  error_ = code != 0 ? std::string(what) + ": " + std::strerror(code) : std::string(what);
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool output_file::close() {
  if (!error_.empty()) return false;
  stream_.flush();
  if (!stream_ || buffer_->failure() != 0) {
    fail("writing it failed", buffer_->failure());
    return false;
  }
  // On disk before it replaces the old file: a crash leaves one or the other, whole.
  if (!temporary_.empty() && ::fsync(descriptor_) != 0) {
    fail("writing it failed", errno);
    return false;
  }
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) != 0) {
    fail("closing it failed", errno);
    return false;
  }
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail("cannot put it in place", errno);
      return false;
    }
    temporary_.clear();
  }
  return true;
}
