#include "progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace floorplan {

progress_line::progress_line(std::ostream& out, bool on_terminal, double show_after_seconds,
                             std::size_t columns)
    : out_(out),
      on_terminal_(on_terminal),
      show_after_seconds_(show_after_seconds),
      began_(std::chrono::steady_clock::now()),
      columns_(columns) {}

std::size_t terminal_columns(unsigned terminal, const char* columns_variable) {
  if (terminal > 0) return terminal;
  if (columns_variable != nullptr) {
    char* end = nullptr;
    const unsigned long columns = std::strtoul(columns_variable, &end, 10);
    if (end != columns_variable && *end == '\0' && columns > 0 && columns < 100000) {
      return columns;
    }
  }
  return 80;
}

std::string fitted_line(const std::string& line, std::size_t columns) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    // A byte 10xxxxxx continues the character before it.
    if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) continue;
    // The last column is left free: a terminal that writes there may move to the next row.
    if (++characters >= columns) return line.substr(0, at);
  }
  return line;
}

void progress_line::show(const std::string& text) {
  if (!on_terminal_) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
  if (elapsed < show_after_seconds_) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, ", %.0f s", elapsed);
  std::size_t columns = columns_;
  if (columns == 0) {
    // Asked at each showing: the terminal may have been resized.
    winsize size{};
    const bool told = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0;
    columns = terminal_columns(told ? size.ws_col : 0, std::getenv("COLUMNS"));
  }
  // Over the line before, cleared to its end.
  out_ << '\r' << fitted_line(text + seconds, columns) << "\x1b[K" << std::flush;
  shown_ = true;
}

void progress_line::erase() {
  if (!shown_) return;
  out_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

void run_progress::stepped(const step_record& step) {
  if (step.step % PROGRESS_STEPS != 0) return;
  std::ostringstream text;
  // Packing into an outline, the run minimises the box holding the floorplan and the outline.
  text << program_ << ": step " << step.step << (step.packing ? ", packing into the outline" : "")
       << ", temperature " << step.temperature
       << (step.packing ? ", best box area over A0 " : ", best cost ") << step.best_area;
  line_.show(text.str());
}

bool progress_line::standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace floorplan
