// Scanning a text stream as formatted extraction reads it, with the line of every item: the
// whitespace between items, the line ends it holds (CR, LF and CR LF each end one), a byte
// order mark at the start, and numbers. It knows nothing of what the items mean.
#ifndef FLOORPLAN_LINE_SCANNER_H_
#define FLOORPLAN_LINE_SCANNER_H_

#include <cstdint>
#include <istream>
#include <locale>
#include <optional>
#include <string>

namespace floorplan {

// skip_space(), get() and is_space() are inline: the reader calls them for every byte.
class line_scanner {
 public:
  // Scans `in`, which must outlive the scanner, from line 1.
  explicit line_scanner(std::istream& in);

  // What stood at the start of the input in place of a UTF-8 byte order mark.
  enum class byte_order_mark {
    none,       // no mark: nothing was read
    whole,      // a whole mark, skipped
    cut_short,  // its first byte alone: read, and given back by skip_byte_order_mark
    broken,     // its first two bytes: read, and no item can follow them
  };
  // Skips a byte order mark at the start. A mark cut short is read as extraction reads it: its
  // first byte is an item of its own, glued to what follows.
  byte_order_mark skip_byte_order_mark(char& first_byte);

  // Skips whitespace, counting line ends; false at the end of the input.
  bool skip_space();

  // Reads one character.
  // REQUIRES: skip_space() returned true.
  char get();

  // Extracts one number by formatted extraction into `value`. Returns false when it fails;
  // `value` then holds what extraction left there.
  bool extract(long double& value);

  // The character right after the last one read, when it is neither whitespace nor the end.
  [[nodiscard]] std::optional<char> glued() const;

  // The line of the next character (after skip_space(), the line of the next item).
  [[nodiscard]] std::uint64_t line() const { return line_; }

  // Whether a read of the stream failed (an I/O error, a directory).
  [[nodiscard]] bool lost() const { return in_.bad(); }

 private:
  [[nodiscard]] bool is_space(int character) const;

  std::istream& in_;
  // The facet lives as long as the locale that holds it.
  std::locale locale_;
  const std::ctype<char>& ctype_;
  std::uint64_t line_ = 1;
  bool after_carriage_return_ = false;
};

inline bool line_scanner::skip_space() {
  for (;;) {
    const int next = in_.peek();
    if (next == std::char_traits<char>::eof()) return false;
    if (!is_space(next)) return true;
    // A CR ends a line; an LF ends one unless it completes a CR LF.
    if (next == '\r' || (next == '\n' && !after_carriage_return_)) ++line_;
    after_carriage_return_ = next == '\r';
    in_.get();
  }
}

inline char line_scanner::get() { return static_cast<char>(in_.get()); }

inline bool line_scanner::is_space(int character) const {
  return ctype_.is(std::ctype_base::space, static_cast<char>(character));
}

}  // namespace floorplan

#endif  // FLOORPLAN_LINE_SCANNER_H_
