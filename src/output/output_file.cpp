#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace floorplan {

namespace fs = std::filesystem;

namespace {

int open_with_mode(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

// The temporaries that a signal ending the run removes: a fixed table, so that the handler
// reads it without allocating, each slot claimed and given back through its state alone.
constexpr int PENDING_SLOTS = 32;
constexpr std::size_t PENDING_PATH_BYTES = 4096;
enum pending_state : int { SLOT_FREE, SLOT_FILLING, SLOT_HELD };
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

struct pending_temporary {
  std::atomic<int> state{SLOT_FREE};
  char path[PENDING_PATH_BYTES] = {};
};
pending_temporary pending[PENDING_SLOTS];

// Removes every temporary held and ends the process by the signal, as it would have ended.
void remove_pending_and_end(int signal_number) {
  for (pending_temporary& slot : pending) {
    if (slot.state.load() == SLOT_HELD) ::unlink(slot.path);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void remove_pending_on_signals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = remove_pending_and_end;
    sigemptyset(&action.sa_mask);
    for (const int each : ENDING_SIGNALS) sigaddset(&action.sa_mask, each);
    for (const int each : ENDING_SIGNALS) {
      struct sigaction previous {};
      // A signal ignored (SIGHUP under nohup) stays ignored.
      if (::sigaction(each, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
      ::sigaction(each, &action, nullptr);
    }
  });
}

// Puts `path` among the temporaries a signal removes. Returns its slot; -1 when the table is
// full or the path too long for it, and the temporary is then left to the usual removal.
int hold_pending(const std::string& path) {
  if (path.size() >= PENDING_PATH_BYTES) return -1;
  remove_pending_on_signals();
  for (int slot = 0; slot < PENDING_SLOTS; ++slot) {
    int expected = SLOT_FREE;
    if (!pending[slot].state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
    std::memcpy(pending[slot].path, path.c_str(), path.size() + 1);
    pending[slot].state.store(SLOT_HELD);
    return slot;
  }
  return -1;
}

void release_pending(int slot) {
  if (slot >= 0) pending[slot].state.store(SLOT_FREE);
}

// A fresh 64-bit value at each call: the process, the clock and a count, mixed.
std::uint64_t fresh_bits() {
  static std::atomic<std::uint64_t> calls{0};
  std::uint64_t bits =
      static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (calls.fetch_add(1) + 1) * 0xBF58476D1CE4E5B9ULL;
  bits ^= bits >> 31;
  bits *= 0x94D049BB133111EBULL;
  return bits ^ (bits >> 29);
}

// The longest name the folder of `target` takes.
std::size_t longest_name_beside(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

}  // namespace

const file_calls& system_file_calls() {
  static const file_calls calls{open_with_mode, ::write,     ::fchmod, ::fsync,
                                ::close,        std::rename, ::unlink};
  return calls;
}

std::string temporary_beside(const std::string& target, std::size_t longest_name) {
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t DRAWN = 6;
  constexpr std::size_t ADDED = DRAWN + 2;  // the two dots
  const fs::path at(target);
  std::string name = at.filename().string();
  if (name.size() + ADDED > longest_name)
    name.resize(longest_name > ADDED ? longest_name - ADDED : 0);
  std::uint64_t bits = fresh_bits();
  std::string drawn(DRAWN, ' ');
  for (char& letter : drawn) {
    letter = LETTERS[bits % (sizeof LETTERS - 1)];
    bits /= sizeof LETTERS - 1;
  }
  return (at.parent_path() / ("." + name + "." + drawn)).string();
}

// A stream buffer over a file descriptor that keeps the system's reason when a write fails,
// which std::ofstream forgets.
class output_file::descriptor_buffer : public std::streambuf {
 public:
  descriptor_buffer(int descriptor, const file_calls& calls)
      : descriptor_(descriptor), calls_(calls), space_(1 << 16) {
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
      const ssize_t written =
          calls_.write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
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
  const file_calls& calls_;
  std::vector<char> space_;
  int failure_ = 0;
};

output_file::output_file(std::string path, const file_calls& calls)
    : calls_(calls), path_(std::move(path)), target_(path_), stream_(nullptr) {
  struct stat status {};
  const bool exists = ::stat(path_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    descriptor_ = calls_.open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  } else {
    if (exists) {
      // Through a symbolic link, the file it names is replaced, not the link.
      std::error_code ignored;
      const fs::path real = fs::canonical(path_, ignored);
      if (!real.empty()) target_ = real.string();
    }
    // The file that replaces the target keeps its permissions; a new one gets the usual.
    open_temporary(exists, status.st_mode & 07777);
    if (!error_.empty()) return;
  }
  if (descriptor_ < 0) {
    fail("cannot open it for writing", errno);
    return;
  }
  buffer_ = std::make_unique<descriptor_buffer>(descriptor_, calls_);
  stream_.rdbuf(buffer_.get());
}

void output_file::open_temporary(bool replaces, mode_t mode) {
  const std::size_t longest_name = longest_name_beside(target_);
  // A name another file took is drawn again; any other failure is the folder's.
  constexpr int ATTEMPTS = 100;
  for (int attempt = 0; attempt < ATTEMPTS && descriptor_ < 0; ++attempt) {
    std::string name = temporary_beside(target_, longest_name);
    // 0666 less the umask for a new file, which open() applies without the umask changing.
    descriptor_ =
        calls_.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) {
      temporary_ = std::move(name);
      pending_ = hold_pending(temporary_);
    } else if (errno != EEXIST) {
      return;
    }
  }
  if (descriptor_ >= 0 && replaces && calls_.fchmod(descriptor_, mode) != 0) {
    fail("cannot open it for writing", errno);
  }
}

void output_file::drop_temporary() {
  if (!temporary_.empty()) calls_.unlink(temporary_.c_str());
  temporary_.clear();
  release_pending(std::exchange(pending_, -1));
}

output_file::~output_file() {
  if (descriptor_ >= 0) calls_.close(descriptor_);
  drop_temporary();
}

void output_file::fail(const char* what, int code) {
  error_ = code != 0 ? std::string(what) + ": " + std::strerror(code) : std::string(what);
  if (descriptor_ >= 0) calls_.close(descriptor_);
  descriptor_ = -1;
  drop_temporary();
}

bool output_file::close() {
  if (!error_.empty()) return false;
  stream_.flush();
  if (!stream_ || buffer_->failure() != 0) {
    fail("writing it failed", buffer_->failure());
    return false;
  }
  // On disk before it replaces the old file: a crash leaves one or the other, whole.
  if (!temporary_.empty() && calls_.fsync(descriptor_) != 0) {
    fail("writing it failed", errno);
    return false;
  }
  const int descriptor = std::exchange(descriptor_, -1);
  if (calls_.close(descriptor) != 0) {
    fail("closing it failed", errno);
    return false;
  }
  if (!temporary_.empty()) {
    if (calls_.rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail("cannot put it in place", errno);
      return false;
    }
    temporary_.clear();
    release_pending(std::exchange(pending_, -1));
  }
  return true;
}

}  // namespace floorplan
