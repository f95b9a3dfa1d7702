// A one-line display of how far long work has come, for a terminal: written over itself with a
// carriage return and a clear to the line's end, never as wide as the terminal (so that it never
// wraps onto a new row), shown only once the work has run about a second, and erased when it
// ends, so that what the program writes after it starts on a clean line. Nothing is written
// when it is not shown on a terminal, so that logs stay clean.
#ifndef FLOORPLAN_PROGRESS_LINE_H_
#define FLOORPLAN_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "anneal.h"

namespace floorplan {

class progress_line {
 public:
  // `out` is the terminal's stream, standard error; with `on_terminal` false the line writes
  // nothing. The line shows once `show_after_seconds` have passed, in fewer than `columns`
  // columns, or than the terminal's (see terminal_columns) when 0.
  progress_line(std::ostream& out, bool on_terminal, double show_after_seconds = 1,
                std::size_t columns = 0);
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;
  ~progress_line() { erase(); }

  // Shows `text`, followed by the time elapsed, in place of the line shown before; not before
  // about a second has passed since the line was made.
  void show(const std::string& text);

  // Removes the line, if one is shown.
  void erase();

  // Whether stderr is a terminal.
  static bool standard_error_is_terminal();

 private:
  std::ostream& out_;
  bool on_terminal_;
  double show_after_seconds_;
  std::chrono::steady_clock::time_point began_;
  std::size_t columns_;
  bool shown_ = false;
};

// The width of the terminal: `terminal` columns, as the terminal tells them (0 when it does
// not), else the number `columns_variable` holds (COLUMNS, null when unset), else 80.
std::size_t terminal_columns(unsigned terminal, const char* columns_variable);

// `line` cut to fewer than `columns` characters, never inside one written in several bytes.
std::string fitted_line(const std::string& line, std::size_t columns);

// Shows on a progress line how far one run has come: every PROGRESS_STEPS steps, its step, its
// temperature and the best cost so far, after `program`'s name (while it packs into an outline,
// saying so, the best cost named as the box area over A0 that it is). It reads no candidate, so
// the run takes its moves and draws as it does unwatched.
class run_progress : public run_observer {
 public:
  static constexpr int PROGRESS_STEPS = 65536;

  run_progress(progress_line& line, std::string program)
      : line_(line), program_(std::move(program)) {}
  void stepped(const step_record& step) override;
  void noted(const std::string& line) override { line_.show(program_ + ": " + line); }
  // The line is erased before the run's ending report.
  void finished(const floorplan_view& /*ending*/) override { line_.erase(); }
  [[nodiscard]] bool reads_candidates() const override { return false; }

 private:
  progress_line& line_;
  std::string program_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_PROGRESS_LINE_H_
