#include "progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

progress_line::progress_line(std::ostream& out, bool on_terminal, double show_after_seconds)
    : out_(out),
      on_terminal_(on_terminal),
      show_after_seconds_(show_after_seconds),
      began_(std::chrono::steady_clock::now()) {}

void progress_line::show(const std::string& text) {
  if (!on_terminal_) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
  if (elapsed < show_after_seconds_) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, ", %.0f s", elapsed);
  const std::string line = text + seconds;
  // Spaces over what a longer line before left.
  const std::string blank = shown_ > line.size() ? std::string(shown_ - line.size(), ' ') : "";
  out_ << '\r' << line << blank << std::flush;
  shown_ = line.size();
}

void progress_line::erase() {
  if (shown_ == 0) return;
  out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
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
