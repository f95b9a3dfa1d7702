#include "bookshelf.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <utility>

#include "printable.h"

namespace floorplan {

namespace {

// The newline is absent because std::getline has already removed it. The CR counts as whitespace,
// so the last word of a line ending in CR LF comes out without it.
bool is_space(char character) {
  return character == ' ' || character == '\t' || character == '\r' || character == '\v' ||
         character == '\f';
}

std::string quoted(std::string_view text) { return "'" + printable(std::string(text)) + "'"; }

// The stream's default format keeps six significant digits, so 0.12345678 appears as 0.123457 and
// two close but different values can look equal in a message.
std::string number_text(long double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The diagnostics of one file: each a line headed by the file's name and the line.
class diagnostics {
 public:
  // Both arguments are held by reference, the name as well as the stream, so they must outlive
  // this object; a temporary string passed as the name would dangle.
  diagnostics(std::ostream& err, const std::string& file_name) : err_(err), file_name_(file_name) {}

  void error(std::uint64_t line, const std::string& message) {
    ++reading.errors;
    err_ << file_name_ << ":" << line << ": error: " << message << std::endl;
  }
  void warning(std::uint64_t line, const std::string& message) {
    ++reading.warnings;
    err_ << file_name_ << ":" << line << ": warning: " << message << std::endl;
  }

  bookshelf_reading reading;

 private:
  std::ostream& err_;
  const std::string& file_name_;
};

// The lines of a file that say something: blank lines and comments skipped, a UTF-8 byte order
// mark dropped. A line ends at LF, CR or CR LF, and a comment runs from a word that begins with
// '#' to the end of its line.
class line_source {
 public:
  // The reason of a failed read comes from errno, which starts clear.
  explicit line_source(std::istream& in) : in_(in) { errno = 0; }

  bool next(std::string& line) {
    if (given_back_) {
      given_back_ = false;
      line = last_;
      return true;
    }
    while (next_line(line)) {
      ++number_;
      if (number_ == 1 && line.compare(0, 3, "\xef\xbb\xbf") == 0) line.erase(0, 3);
      drop_comment(line);
      if (std::find_if_not(line.begin(), line.end(), is_space) != line.end()) {
        last_ = line;
        return true;
      }
    }
    return false;
  }

  // Makes next() give the line it gave last once more, with its number.
  void give_back() { given_back_ = true; }

  [[nodiscard]] std::uint64_t number() const { return number_; }
  // Only bad() tells a failed read from a plain end of file, since next() returns false for both.
  [[nodiscard]] bool failed() const { return in_.bad(); }

  // Reports on `report` when the stream failed part way (a directory, an I/O error): what came
  // in before is not the whole file.
  void check_read(diagnostics& report) const {
    if (!in_.bad()) return;
    // Taken before the message is built, because string and stream work may change errno.
    const int code = errno;
    report.error(number_ + 1, std::string("the file could not be read: ") +
                                  (code != 0 ? std::strerror(code) : "the stream failed"));
  }

 private:
  // The next line whatever it holds, without its end: the stream is read to each LF, and what
  // it read is cut again at each CR.
  bool next_line(std::string& line) {
    if (pending_at_ == std::string::npos) {
      if (!std::getline(in_, pending_)) return false;
      pending_at_ = 0;
    }
    const std::size_t end = pending_.find('\r', pending_at_);
    line.assign(pending_, pending_at_, end == std::string::npos ? end : end - pending_at_);
    // A CR that ends what was read is the CR of a CR LF, or the file's last line end.
    pending_at_ =
        end == std::string::npos || end + 1 == pending_.size() ? std::string::npos : end + 1;
    return true;
  }

  static void drop_comment(std::string& line) {
    for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1)) {
      if (at == 0 || is_space(line[at - 1])) {
        line.erase(at);
        return;
      }
    }
  }

  std::istream& in_;
  std::uint64_t number_ = 0;
  std::string pending_;                         // what the stream gave up to its last LF
  std::size_t pending_at_ = std::string::npos;  // where the next line starts in it; npos: none
  std::string last_;                            // the line next() gave last
  bool given_back_ = false;                     // next() gives last_ again
};

// Splits `text` at whitespace; with `colons`, each ':' is a word of its own too.
std::vector<std::string_view> split_words(std::string_view text, bool colons) {
  // The words are views into `text`, so the caller must keep that string alive and unchanged while
  // using them. With `colons`, "a:b c" gives "a", ":", "b" and "c"; without, it gives "a:b" and
  // "c".
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_space(text[at])) {
      ++at;
      continue;
    }
    if (colons && text[at] == ':') {
      words.push_back(text.substr(at++, 1));
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_space(text[end]) && !(colons && text[end] == ':')) ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The first word of `line` and the words after it, each ':' among those a word of its own.
struct named_line {
  std::string_view name;
  std::vector<std::string_view> rest;
};
// The name ends only at whitespace, so a ':' inside it stays part of it. "sb0 I:%5 %-2" gives the
// name "sb0" and the rest "I", ":", "%5", "%-2"; pin_of and position_of rely on the colon being a
// word of its own.
named_line split_named(std::string_view line) {
  const std::size_t start = std::find_if_not(line.begin(), line.end(), is_space) - line.begin();
  std::size_t end = start;
  while (end < line.size() && !is_space(line[end])) ++end;
  return {line.substr(start, end - start), split_words(line.substr(end), true)};
}

enum class number_fault { none, not_a_number, out_of_range };

// All of `text` as a number (a leading '+' allowed, but not before a '-').
number_fault parse_number(std::string_view text, long double& value) {
  // std::from_chars takes no leading '+', so one is removed here. "+-3" keeps its plus and is
  // refused, "++3" is refused for its second one, and a lone "+" is left as it is and fails too.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value);
  // An out of range result counts as such only when the whole word had the form of a number:
  // "1e99999" is out of range, "1e99999x" is not a number.
  if (code == std::errc::result_out_of_range && stop == end) return number_fault::out_of_range;
  if (code != std::errc() || stop != end || text.empty()) return number_fault::not_a_number;
  return number_fault::none;
}

// Signs are refused, as is a count that does not fit in 64 bits. For a word such as "12x" the
// result is false although `value` has become 12, so callers must go by the result.
bool parse_count(std::string_view text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value);
  return code == std::errc() && stop == end && !text.empty();
}

// Reads `text` as the number `what` into `value`; false, with `why` set, when it is not a
// finite number, or not a positive one when `positive`.
bool read_value(std::string_view text, const std::string& what, bool positive, long double& value,
                std::string& why) {
  switch (parse_number(text, value)) {
    case number_fault::not_a_number:
      why = what + " " + quoted(text) + " is not a number";
      return false;
    case number_fault::out_of_range:
      why = what + " " + quoted(text) + " is out of range";
      return false;
    case number_fault::none:
      break;
  }
  // std::from_chars reads "inf" and "nan" as numbers, so they pass parse_number and have to be
  // stopped here.
  if (!std::isfinite(value) || (positive && !(value > 0))) {
    why =
        what + " " + quoted(text) + " is not a " + (positive ? "positive " : "") + "finite number";
    return false;
  }
  return true;
}

// A count line "KEY : N", or "NetDegree : K NAME": the words after the key and its colon, when
// the line begins with `key`.
std::optional<std::vector<std::string_view>> keyed_words(std::string_view line,
                                                         std::string_view key) {
  const std::size_t start = std::find_if_not(line.begin(), line.end(), is_space) - line.begin();
  // On a blank line `start` equals the line's size, which compare() still accepts; it then finds
  // no match.
  if (line.compare(start, key.size(), key) != 0) return std::nullopt;
  const std::size_t after = start + key.size();
  // The key must end here, at whitespace, a colon or the end of the line. "NumNets:5" is taken,
  // while "NumNetsX : 5" is left for the caller to read as something else.
  if (after < line.size() && !is_space(line[after]) && line[after] != ':') return std::nullopt;
  return split_words(line.substr(after), true);
}

// The counts a file announces, by key, with their lines; compared at the end with what followed.
class announced_counts {
 public:
  // The order of the keys matters: check() picks a count by its index in this list.
  explicit announced_counts(std::vector<std::string> keys) : keys_(std::move(keys)) {
    values_.resize(keys_.size());
    lines_.resize(keys_.size(), 0);
  }

  // Reads `line` when it is one of the counts: true then, whether or not it was well formed.
  bool read(std::string_view line, std::uint64_t number, diagnostics& report) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const auto words = keyed_words(line, keys_[i]);
      if (!words) continue;
      std::uint64_t value = 0;
      // A well-formed line leaves exactly two words after the key: "NumPins : 12" gives ":" and
      // "12". A malformed one leaves lines_[i] at 0, so check() will later also warn that the
      // count is absent.
      if (words->size() != 2 || (*words)[0] != ":" || !parse_count((*words)[1], value)) {
        report.error(number, keys_[i] + " needs one count: '" + keys_[i] + " : N'");
      } else if (lines_[i] != 0) {
        report.error(
            number, keys_[i] + " is given twice (first on line " + std::to_string(lines_[i]) + ")");
      } else {
        values_[i] = value;
        lines_[i] = number;
      }
      // Even a malformed count is used up here; otherwise the caller would go on to read the line
      // as a block or a pin and report it a second time.
      return true;
    }
    return false;
  }

  // Warns where the count `key` disagrees with the `found` items (each an `item`) that
  // followed, or is missing.
  void check(std::size_t key, std::uint64_t found, const std::string& item,
             std::uint64_t header_line, diagnostics& report) const {
    const std::string followed = counted(found, item) + (found == 1 ? " follows" : " follow");
    if (lines_[key] == 0) {
      report.warning(header_line, "the file gives no " + keys_[key] + " count; " + followed);
    } else if (values_[key] != found) {
      report.warning(lines_[key],
                     keys_[key] + " says " + std::to_string(values_[key]) + ", but " + followed);
    }
  }

 private:
  // The three vectors run in parallel, one entry per key. A line of 0 means not given yet, which
  // cannot clash with a real line because numbering starts at 1.
  std::vector<std::string> keys_;
  std::vector<std::uint64_t> values_;
  std::vector<std::uint64_t> lines_;
};

// Reads the header line of a file of `kind` ("blocks", "nets" or "pl"): "UCSC KIND 1.0", or
// the same with UCLA, which writers use for every kind. False, with an error, when the file is
// empty or its first line is another header: then it is no file of that kind, and nothing more
// is read. A first line that is no header at all is the file's first item, with a warning.
bool read_header(line_source& lines, const std::string& kind, const std::string& described,
                 diagnostics& report) {
  const std::string header = std::string(kind == "blocks" ? "UCSC " : "UCLA ") + kind + " 1.0";
  std::string line;
  const bool any = lines.next(line);
  // A stream that failed is reported as such, once, by check_read.
  if (lines.failed()) return false;
  const auto words = split_words(line, false);
  const bool headed = !words.empty() && (words[0] == "UCSC" || words[0] == "UCLA");
  if (headed && words.size() == 3 && words[1] == kind && words[2] == "1.0") return true;
  if (!any || headed) {
    report.error(any ? lines.number() : 1,
                 "expected the header '" + header + "'; this is not " + described);
    return false;
  }
  report.warning(lines.number(), "the file does not begin with the header '" + header +
                                     "'; it is read as " + described);
  lines.give_back();
  return true;
}

std::string described(std::string_view what, std::string_view name) {
  return std::string(what) + " " + quoted(name) + ": ";
}

// Parses what follows "hardrectilinear": the number of corners and the corners "(x, y)" (the
// comma may be left out). False, with `why` set, when it is malformed.
class corner_parser {
 public:
  explicit corner_parser(std::string_view text) : text_(text) {}

  // Reads the count, then corners until the text runs out. The two are not compared here; hard()
  // does that. `why` must be empty on entry, because fail() puts in the general message only when
  // value() has given no closer reason. "4 (0, 0) (0 10)" yields a count of 4 and two corners.
  bool parse(std::uint64_t& count, std::vector<std::array<long double, 2>>& corners,
             std::string& why) {
    if (!parse_count(word(), count)) {
      why = "the number of its corners must follow 'hardrectilinear'";
      return false;
    }
    while (skip_space()) {
      std::array<long double, 2> corner{};
      if (!take('(') || !value("a corner's x", corner[0], why)) return fail(why);
      // The result is dropped on purpose: this is what makes the comma optional.
      take(',');
      if (!value("a corner's y", corner[1], why) || !take(')')) return fail(why);
      corners.push_back(corner);
    }
    return true;
  }

 private:
  static bool fail(std::string& why) {
    if (why.empty()) why = "its corners must be written '(x, y)'";
    return false;
  }

  // Skips spaces; false at the end of the text.
  bool skip_space() {
    while (at_ < text_.size() && is_space(text_[at_])) ++at_;
    return at_ < text_.size();
  }

  // When the wanted character is not next, only whitespace has been passed over, so the caller can
  // try something else at the same place.
  bool take(char wanted) {
    if (!skip_space() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }

  // Stops at parentheses and commas as well as whitespace, so "4(0,0)" splits into the same parts
  // as "4 (0, 0)". The result is empty when a delimiter or the end comes first.
  std::string_view word() {
    skip_space();
    const std::size_t start = at_;
    while (at_ < text_.size() && !is_space(text_[at_]) && text_[at_] != ',' && text_[at_] != ')' &&
           text_[at_] != '(') {
      ++at_;
    }
    return text_.substr(start, at_ - start);
  }

  bool value(const std::string& what, long double& into, std::string& why) {
    const std::string_view text = word();
    if (text.empty()) return false;
    return read_value(text, what, false, into, why);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The sides of the rectangle whose four corners are `corners`; false, with `why` set, when
// they are not the four corners of one rectangle of positive finite sides.
bool rectangle_sides(const std::vector<std::array<long double, 2>>& corners, long double& width,
                     long double& height, std::string& why) {
  // Needs at least one corner; hard() calls this only with exactly four. Their order does not
  // matter: (0, 0), (0, 10), (20, 10), (20, 0) span a box from (0, 0) to (20, 10), which gives
  // width 20 and height 10.
  std::array<long double, 2> low = corners[0];
  std::array<long double, 2> high = corners[0];
  for (const auto& corner : corners) {
    for (std::size_t axis = 0; axis < 2; ++axis) {
      low[axis] = std::min(low[axis], corner[axis]);
      high[axis] = std::max(high[axis], corner[axis]);
    }
  }
  // Each corner of the box spanned must be one of the four.
  for (const long double x : {low[0], high[0]}) {
    for (const long double y : {low[1], high[1]}) {
      const bool given = std::any_of(corners.begin(), corners.end(), [&](const auto& corner) {
        // Exact comparison is right here, since the box's limits are copies of the corners' own
        // numbers. With four corners given, a repeated or displaced one leaves some corner of a
        // real box unmatched.
        return corner[0] == x && corner[1] == y;
      });
      if (!given) {
        why = "its corners are not those of a rectangle";
        return false;
      }
    }
  }
  // Only the lengths go on from here; where the corners lay is not kept. Finite corners can still
  // be so far apart that the difference overflows, and corners on one line give a side of 0, so
  // both sides are tested.
  width = high[0] - low[0];
  height = high[1] - low[1];
  const auto plain = [](long double size) { return size > 0 && std::isfinite(size); };
  if (!plain(width) || !plain(height)) {
    why = "its sides " + number_text(width) + " and " + number_text(height) +
          " are not positive finite lengths";
    return false;
  }
  // Two plain sides can still have a product that overflows to infinity or underflows to zero.
  if (!plain(width * height)) {
    why = "its area " + number_text(width * height) + " is not a positive finite number";
    return false;
  }
  return true;
}

class blocks_reader {
 public:
  blocks_reader(std::istream& in, std::ostream& err, const std::string& file_name)
      : lines_(in), report_(err, file_name) {}

  bookshelf_reading read_into(netlist& into) {
    if (read_header(lines_, "blocks", "a blocks file", report_)) {
      const std::uint64_t header_line = lines_.number();
      for (std::string line; lines_.next(line);) {
        if (!counts_.read(line, lines_.number(), report_)) read_block(line);
      }
      counts_.check(0, read_.count(block_kind::soft), "soft rectangular block", header_line,
                    report_);
      counts_.check(1, read_.count(block_kind::hard), "hard rectilinear block", header_line,
                    report_);
      counts_.check(2, read_.count(block_kind::terminal), "terminal", header_line, report_);
    }
    lines_.check_read(report_);
    if (report_.reading.ok()) into = std::move(read_);
    return report_.reading;
  }

 private:
  void read_block(const std::string& line) {
    const named_line words = split_named(line);
    const std::string head = described("block", words.name);
    if (words.rest.empty()) {
      report_.error(lines_.number(), head + "no block type follows its name");
      return;
    }
    const std::string_view type = words.rest[0];
    std::optional<block> made;
    std::string why;
    if (type == "hardrectilinear") {
      // `type` is a view into `line`, so the difference of the pointers is its offset. In "sb0
      // hardrectilinear 4 (0, 0)" it starts at 4 and is 15 long, so the corner text begins at 19.
      // That text is parsed afresh because splitting at whitespace leaves parentheses and commas
      // stuck to the numbers.
      const auto after_type = static_cast<std::size_t>(type.data() - line.data()) + type.size();
      made = hard(std::string_view(line).substr(after_type), why);
    } else if (type == "softrectangular") {
      made = soft(words, why);
    } else if (type == "terminal") {
      if (words.rest.size() == 1) {
        made = terminal_block(std::string(words.name));
      } else {
        why = "nothing may follow 'terminal'";
      }
    } else {
      why =
          "unknown block type " + quoted(type) + " (hardrectilinear, softrectangular or terminal)";
    }
    if (!made) {
      report_.error(lines_.number(), head + why);
      return;
    }
    // hard() and soft() build their blocks with an empty name, so it has to be set before add()
    // looks for duplicates.
    made->name = std::string(words.name);
    add(std::move(*made), head);
  }

  static std::optional<block> hard(std::string_view corners_text, std::string& why) {
    std::uint64_t count = 0;
    std::vector<std::array<long double, 2>> corners;
    const bool parsed = corner_parser(corners_text).parse(count, corners, why);
    if (count > 4) {
      why = "rectilinear blocks of more than four corners are refused (this one has " +
            std::to_string(count) + "); give it as a rectangle";
      return std::nullopt;
    }
    if (!parsed) return std::nullopt;
    if (count != 4 || corners.size() != 4) {
      why = "a hard block has 4 corners; its count says " + std::to_string(count) + " and " +
            std::to_string(corners.size()) + (corners.size() == 1 ? " follows" : " follow");
      return std::nullopt;
    }
    long double width = 0;
    long double height = 0;
    if (!rectangle_sides(corners, width, height, why)) return std::nullopt;
    return hard_block("", width, height);
  }

  static std::optional<block> soft(const named_line& words, std::string& why) {
    if (words.rest.size() != 4) {
      why = "a soft block takes its area and its least and greatest height over width";
      return std::nullopt;
    }
    long double area = 0;
    long double least = 0;
    long double greatest = 0;
    if (!read_value(words.rest[1], "its area", true, area, why) ||
        !read_value(words.rest[2], "its least ratio", true, least, why) ||
        !read_value(words.rest[3], "its greatest ratio", true, greatest, why)) {
      return std::nullopt;
    }
    // Equal bounds are allowed and fix the shape to one ratio.
    if (least > greatest) {
      why = "its least ratio " + number_text(least) + " exceeds its greatest " +
            number_text(greatest);
      return std::nullopt;
    }
    block made = soft_block("", area, least, greatest);
    // The area and a bound can each be plain and still give sides that are not.
    for (const long double ratio : {least, greatest}) {
      const block_sides sides = soft_sides(made, ratio);
      if (!(sides.width > 0 && sides.height > 0 && std::isfinite(sides.width) &&
            std::isfinite(sides.height))) {
        why = "at a ratio of " + number_text(ratio) + " its sides " + number_text(sides.width) +
              " and " + number_text(sides.height) + " are not positive finite lengths";
        return std::nullopt;
      }
    }
    return made;
  }

  void add(block made, const std::string& head) {
    // Copied first, because `made` is moved from before the error message needs the name.
    const std::string name = made.name;
    if (read_.add_block(std::move(made))) {
      // Added only when the block was accepted, which keeps this vector in step with the block
      // numbers that find_block() returns.
      block_lines_.push_back(lines_.number());
      return;
    }
    report_.error(lines_.number(), head + "the name is taken by the block on line " +
                                       std::to_string(block_lines_[*read_.find_block(name)]));
  }

  line_source lines_;
  diagnostics report_;
  // The order must match the indices 0, 1 and 2 that read_into() passes to check().
  announced_counts counts_{
      {"NumSoftRectangularBlocks", "NumHardRectilinearBlocks", "NumTerminals"}};
  netlist read_;
  std::vector<std::uint64_t> block_lines_;  // by block number
};

class nets_reader {
 public:
  nets_reader(std::istream& in, const netlist& blocks, std::ostream& err,
              const std::string& file_name)
      : lines_(in), report_(err, file_name), blocks_(blocks) {}

  bookshelf_reading read_into(netlist& into) {
    if (read_header(lines_, "nets", "a nets file", report_)) {
      const std::uint64_t header_line = lines_.number();
      for (std::string line; lines_.next(line);) {
        if (counts_.read(line, lines_.number(), report_)) continue;
        if (const auto degree = keyed_words(line, "NetDegree")) {
          end_net();
          start_net(*degree);
        } else {
          read_pin(line);
        }
      }
      end_net();
      counts_.check(0, nets_.size(), "net", header_line, report_);
      counts_.check(1, pins_, "pin", header_line, report_);
    }
    lines_.check_read(report_);
    if (report_.reading.ok()) into.nets = std::move(nets_);
    return report_.reading;
  }

 private:
  void start_net(const std::vector<std::string_view>& words) {
    std::uint64_t degree = 0;
    // "NetDegree : 3 n7" arrives as ":", "3", "n7". When the line is refused no net is open, so
    // the pin lines after it are reported too, up to the next good NetDegree line.
    if (words.size() < 2 || words.size() > 3 || words[0] != ":" || !parse_count(words[1], degree)) {
      report_.error(lines_.number(),
                    "NetDegree needs one count: 'NetDegree : K', optionally "
                    "followed by the net's name");
      return;
    }
    nets_.push_back({words.size() == 3 ? std::string(words[2]) : std::string(), {}});
    degree_ = degree;
    degree_line_ = lines_.number();
    open_ = true;
  }

  void end_net() {
    if (!open_) return;
    open_ = false;
    // A pin line that could not be read has its own error, but still counts as one of the net's.
    const std::uint64_t found = nets_.back().pins.size() + pins_lost_;
    pins_lost_ = 0;
    if (found == degree_) return;
    report_.error(degree_line_, "the net has NetDegree " + std::to_string(degree_) + ", but " +
                                    counted(found, "pin") + (found == 1 ? " follows" : " follow"));
  }

  void read_pin(const std::string& line) {
    const named_line words = split_named(line);
    const std::string head = described("pin on", words.name);
    if (!open_ || nets_.back().pins.size() + pins_lost_ == degree_) {
      report_.error(lines_.number(), head + (open_ ? "it lies beyond the pins of the net on line " +
                                                         std::to_string(degree_line_)
                                                   : "no NetDegree line opens a net before it"));
      return;
    }
    ++pins_;
    std::string why;
    const std::optional<pin> read = pin_of(words, why);
    if (!read) {
      ++pins_lost_;
      report_.error(lines_.number(), head + why);
      return;
    }
    nets_.back().pins.push_back(*read);
    const std::string beyond = beyond_edges(*read, words);
    if (!beyond.empty()) report_.warning(lines_.number(), head + beyond);
  }

  // What of the offset of `read`, whose line is `words`, lies beyond its block's edges, with
  // the value read; empty when nothing does. A soft block's edges lie where its widest and its
  // tallest shapes put them.
  [[nodiscard]] std::string beyond_edges(const pin& read, const named_line& words) const {
    const block& on = blocks_[read.block];
    const bool hard = on.kind == block_kind::hard;
    const long double half_sides[2] = {
        (hard ? on.width : soft_sides(on, on.min_ratio).width) / 2,
        (hard ? on.height : soft_sides(on, on.max_ratio).height) / 2};
    const long double percents[2] = {read.percent.x, read.percent.y};
    const long double lengths[2] = {read.offset.x, read.offset.y};
    std::string beyond;
    for (std::size_t axis = 0; axis < 2; ++axis) {
      std::string why;
      if (std::fabs(percents[axis]) > 50) {
        why = "50 % of its side";
      } else if (std::fabs(lengths[axis]) > half_sides[axis]) {
        why = number_text(half_sides[axis]);
      } else {
        continue;
      }
      if (!beyond.empty()) beyond += "; ";
      beyond += std::string("its ") + (axis == 0 ? "x" : "y") + " offset " +
                std::string(words.rest[2 + axis]) + " lies beyond the block's edges (at most " +
                why + " from its centre)";
    }
    return beyond;
  }

  std::optional<pin> pin_of(const named_line& words, std::string& why) const {
    pin read;
    const auto number = blocks_.find_block(words.name);
    if (!number) {
      why = "the benchmark has no block of that name";
      return std::nullopt;
    }
    read.block = *number;
    const std::size_t size = words.rest.size();
    if ((size != 1 && size != 4) || (size == 4 && words.rest[1] != ":")) {
      why = "a pin line is 'NAME DIRECTION', optionally followed by ': DX DY'";
      return std::nullopt;
    }
    const std::string_view direction = words.rest[0];
    if (direction == "I") {
      read.direction = pin_direction::input;
    } else if (direction == "O") {
      read.direction = pin_direction::output;
    } else if (direction == "B") {
      read.direction = pin_direction::bidirectional;
    } else {
      why = "unknown pin direction " + quoted(direction) + " (I, O or B)";
      return std::nullopt;
    }
    if (size == 4 &&
        (!read_offset(words.rest[2], "its x offset", read.offset.x, read.percent.x, why) ||
         !read_offset(words.rest[3], "its y offset", read.offset.y, read.percent.y, why))) {
      return std::nullopt;
    }
    return read;
  }

  // Reads an offset into `percent` when `text` begins with '%', else into `length`.
  static bool read_offset(std::string_view text, const std::string& what, long double& length,
                          long double& percent, std::string& why) {
    if (!text.empty() && text.front() == '%') {
      return read_value(text.substr(1), what, false, percent, why);
    }
    return read_value(text, what, false, length, why);
  }

  line_source lines_;
  diagnostics report_;
  announced_counts counts_{{"NumNets", "NumPins"}};
  const netlist& blocks_;
  std::vector<net> nets_;
  std::uint64_t pins_ = 0;    // pin lines within nets, read or not
  std::uint64_t degree_ = 0;  // of the open net
  std::uint64_t degree_line_ = 0;
  std::uint64_t pins_lost_ = 0;  // pin lines of the open net that could not be read
  bool open_ = false;            // a net is open, taking pins
};

class placement_reader {
 public:
  placement_reader(std::istream& in, const netlist& blocks, std::ostream& err,
                   const std::string& file_name)
      : lines_(in), report_(err, file_name), blocks_(blocks) {
    // One slot per block, so the blocks must already be in the netlist when the reader is made. A
    // block the file does not mention keeps an empty slot, and no message is given for it.
    result_.positions.resize(blocks.size());
    lines_of_.resize(blocks.size(), 0);
  }

  placement_reading read_into(netlist& into) {
    if (read_header(lines_, "pl", "a placement file", report_)) {
      for (std::string line; lines_.next(line);) read_position(line);
    }
    lines_.check_read(report_);
    static_cast<bookshelf_reading&>(result_) = report_.reading;
    if (!result_.ok()) {
      result_.positions.clear();
      return result_;
    }
    for (block_number number = 0; number < blocks_.size(); ++number) {
      const auto& position = result_.positions[number];
      if (position && blocks_[number].kind == block_kind::terminal) {
        into.set_position(number, {position->x, position->y});
      }
    }
    return result_;
  }

 private:
  void read_position(const std::string& line) {
    const named_line words = split_named(line);
    const std::string head = described("block", words.name);
    const auto number = blocks_.find_block(words.name);
    if (!number) {
      report_.error(lines_.number(), head + "the benchmark has no block of that name");
      return;
    }
    // The first accepted line wins. A line refused for its content leaves the 0 in place, so a
    // later line may still place that block.
    if (lines_of_[*number] != 0) {
      report_.error(lines_.number(), head + "it is placed on line " +
                                         std::to_string(lines_of_[*number]) + " already");
      return;
    }
    std::string why;
    const std::optional<block_position> read = position_of(words.rest, why);
    if (!read) {
      report_.error(lines_.number(), head + why);
      return;
    }
    result_.positions[*number] = read;
    lines_of_[*number] = lines_.number();
  }

  static std::optional<block_position> position_of(const std::vector<std::string_view>& words,
                                                   std::string& why) {
    block_position read;
    // Counts the words dealt with so far. For "p1 0 12 : N /FIXED" it goes from 2 to 4 with the
    // orientation and to 5 with the mark, which is the number of words, so nothing is left over.
    std::size_t used = 2;
    if (words.size() < 2 || !read_value(words[0], "its x", false, read.x, why) ||
        !read_value(words[1], "its y", false, read.y, why)) {
      // `why` is still empty only when there were fewer than two words; a bad number has already
      // given its own reason.
      if (why.empty()) why = "a placement line is 'NAME X Y', optionally followed by ': N'";
      return std::nullopt;
    }
    if (words.size() > used && words[used] == ":") {
      const auto facing =
          words.size() > used + 1 ? orientation_named(words[used + 1]) : std::nullopt;
      if (!facing) {
        why = "its orientation must follow ':' (N, S, E, W, FN, FS, FE or FW)";
        return std::nullopt;
      }
      read.facing = *facing;
      used += 2;
    }
    // The mark may follow the coordinates directly, without an orientation. Both spellings set the
    // same flag, so which one was written is not kept.
    if (words.size() > used && (words[used] == "/FIXED" || words[used] == "/FIXED_NI")) {
      read.fixed = true;
      ++used;
    }
    if (words.size() > used) {
      why = "unexpected " + quoted(words[used]) + " after its position";
      return std::nullopt;
    }
    return read;
  }

  line_source lines_;
  diagnostics report_;
  const netlist& blocks_;
  placement_reading result_;
  std::vector<std::uint64_t> lines_of_;  // by block number: the line that placed it, or 0
};

}  // namespace

bookshelf_reading read_blocks(std::istream& in, netlist& into, std::ostream& err,
                              const std::string& file_name) {
  return blocks_reader(in, err, file_name).read_into(into);
}

// `into` must already hold the blocks, since pins are looked up in it. On errors its earlier nets
// stay as they were.
bookshelf_reading read_nets(std::istream& in, netlist& into, std::ostream& err,
                            const std::string& file_name) {
  return nets_reader(in, into, err, file_name).read_into(into);
}

placement_reading read_placement(std::istream& in, netlist& into, std::ostream& err,
                                 const std::string& file_name) {
  return placement_reader(in, into, err, file_name).read_into(into);
}

}  // namespace floorplan
