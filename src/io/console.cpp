#include "console.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>

#include "line_scanner.h"

namespace floorplan {

namespace {

// A character in a diagnostic: itself, quoted, where it prints, else its code.
std::string describe_character(char character) {
  if (prints_as_itself(character)) return quoted_name(character);
  return "the character with code " + std::to_string(static_cast<unsigned char>(character));
}

// How a module is called in a diagnostic: by its name where it prints, else by its code.
std::string describe_module(char name) { return "module " + quoted_name(name); }

// Reads the module file item by item, each module a name and two numbers, from a scanner that
// keeps count of the line each item stands on, so that every warning can point at it.
class module_reader {
 public:
  module_reader(std::istream& in, std::ostream& err, const std::string& file_name)
      : file_name_(file_name), scanner_(in), err_(err) {}

  module_reading read_into(module_table& modules) {
    module_reading reading;
    errno = 0;
    read_modules_into(modules, reading.lines);
    if (scanner_.lost()) {
      // The stream keeps no reason of its own; errno still holds the one the read failed for.
      const int code = errno;
      reading.read_error = code != 0 ? std::strerror(code) : "the stream failed";
    }
    return reading;
  }

 private:
  void read_modules_into(module_table& modules, std::vector<std::uint64_t>& lines) {
    bool ended = false;
    std::optional<char> pending_name = skip_byte_order_mark(ended);
    if (ended) return;
    std::unordered_map<char, std::uint64_t> line_of_name;
    std::uint64_t previous_end = 0;  // the line of the previous module's last item
    while (pending_name || scanner_.skip_space()) {
      const std::uint64_t name_line = scanner_.line();
      const char name = pending_name ? *pending_name : scanner_.get();
      pending_name.reset();
      if (modules.size() == module_table::CAPACITY) {
        warn(name_line, name,
             "the table holds at most " + std::to_string(module_table::CAPACITY) +
                 " modules; this module and the rest of the file are ignored");
        return;
      }
      long double area = 0;
      long double ratio = 0;
      std::uint64_t area_line = 0;
      std::uint64_t ratio_line = 0;
      if (!read_number(name_line, name, "area", area, area_line) ||
          !read_number(name_line, name, "aspect ratio", ratio, ratio_line)) {
        return;
      }
      const bool more = scanner_.skip_space();
      // A read that fails part way leaves the module unread: what came in is not the file.
      if (scanner_.lost()) return;
      check_lines(name, {previous_end, name_line, area_line, ratio_line},
                  more ? scanner_.line() : 0);
      previous_end = ratio_line;

      const auto earlier = line_of_name.find(name);
      if (earlier != line_of_name.end()) {
        warn(name_line, name,
             "repeats the name of the module on line " + std::to_string(earlier->second) +
                 "; leaves of that name take this later one");
      }
      line_of_name[name] = name_line;
      const bool area_plain = check_positive(name_line, name, "area", area);
      const bool ratio_plain = check_positive(name_line, name, "aspect ratio", ratio);
      node& record = modules.add();
      record.set(name, ratio, area);
      if (area_plain && ratio_plain) check_shape(name_line, record);
      lines.push_back(name_line);
    }
  }

  // Some editors begin a UTF-8 file with a byte order mark; it is no module name. A mark cut
  // short is read as extraction reads it: its first byte is a name, glued to what follows.
  // Returns that name, when the mark is cut short after it; `ended` when the reading must end
  // there (a second byte of the mark cannot begin a number).
  std::optional<char> skip_byte_order_mark(bool& ended) {
    ended = false;
    char first = 0;
    switch (scanner_.skip_byte_order_mark(first)) {
      case line_scanner::byte_order_mark::none:
      case line_scanner::byte_order_mark::whole:
        return std::nullopt;
      case line_scanner::byte_order_mark::cut_short:
        return first;
      case line_scanner::byte_order_mark::broken:
        break;
    }
    warn(scanner_.line(), first,
         "its area is not a number; the module and the rest of the file are left out");
    ended = true;
    return std::nullopt;
  }

  // Extracts one number of a module into `value` and the line it stands on into `line`; false,
  // with a warning, when it is missing or cannot be read. A missing number is reported on the
  // line of the module's name, one that cannot be read where it stands.
  bool read_number(std::uint64_t name_line, char name, const std::string& what, long double& value,
                   std::uint64_t& line) {
    if (!scanner_.skip_space()) {
      if (scanner_.lost()) return false;
      warn(name_line, name, "the input ends before its " + what + "; the module is left out");
      return false;
    }
    line = scanner_.line();
    const bool extracted = scanner_.extract(value);
    if (scanner_.lost()) return false;
    if (!extracted) {
      // Extraction gives the largest value, with the failure, for a number beyond the range.
      const bool beyond = std::fabs(value) == std::numeric_limits<long double>::max();
      warn(scanner_.line(), name,
           "its " + what + (beyond ? " is out of range" : " is not a number") +
               "; the module and the rest of the file are left out");
      return false;
    }
    if (const std::optional<char> next = scanner_.glued()) {
      std::ostringstream message;
      message << "its " << what << " " << value << " is directly followed by "
              << describe_character(*next) << "; what follows is read as further items";
      warn(scanner_.line(), name, message.str());
    }
    return true;
  }

  // A module whose items leave the line of its name, when they are not one to a line: most
  // likely a number is missing there, and the next line's first item was taken for it.
  void check_lines(char name, const std::array<std::uint64_t, 4>& lines, std::uint64_t next) {
    const std::uint64_t name_line = lines[1];
    const std::uint64_t end_line = lines[3];
    if (end_line == name_line) return;
    const bool one_to_a_line = lines[0] < lines[1] && lines[1] < lines[2] && lines[2] < lines[3] &&
                               (next == 0 || next > end_line);
    if (one_to_a_line) return;
    warn(name_line, name,
         "its items run on to line " + std::to_string(end_line) + "; is a number missing on line " +
             std::to_string(name_line) + "?");
  }

  bool check_positive(std::uint64_t line, char name, const std::string& what, long double value) {
    if (std::isfinite(value) && value > 0) return true;
    std::ostringstream message;
    message << "its " << what << " " << value
            << " is not a positive finite number; stored as read, its shapes are degenerate";
    warn(line, name, message.str());
    return false;
  }

  // Plain numbers can still give a shape that is not: area / ratio may underflow to 0 or
  // overflow to infinity.
  void check_shape(std::uint64_t line, const node& record) {
    const auto plain = [](long double length) { return std::isfinite(length) && length > 0; };
    if (plain(record.x[0]) && plain(record.y[0])) return;
    std::ostringstream message;
    message << "its shape " << record.x[0] << " wide and " << record.y[0]
            << " high is not a positive finite rectangle; floorplans with it are degenerate";
    warn(line, record.name, message.str());
  }

  void warn(std::uint64_t line, char name, const std::string& message) {
    err_ << file_name_ << ":" << line << ": warning: " << describe_module(name) << ": " << message
         << std::endl;
  }

  const std::string& file_name_;
  line_scanner scanner_;
  std::ostream& err_;
};

}  // namespace

module_reading read_modules(std::istream& in, module_table& modules, std::ostream& err,
                            const std::string& file_name) {
  return module_reader(in, err, file_name).read_into(modules);
}

void report_unusable_modules(node* const* modules, const std::vector<std::uint64_t>& lines,
                             const std::string& topology, std::ostream& err,
                             const std::string& file_name) {
  std::string unusable;
  for (std::size_t i = 0; modules[i] != nullptr && i < lines.size(); ++i) {
    const char name = modules[i]->name;
    if (!is_cut_operator(name) && topology.find(name) != std::string::npos) continue;
    unusable += (unusable.empty() ? "" : ", ") + describe_module(name) + " (line " +
                std::to_string(lines[i]) + ")";
  }
  if (unusable.empty()) return;
  err << file_name << ": warning: no leaf of the starting topology can use " << unusable
      << std::endl;
}

void report_missing_modules(node* const* modules, const std::string& topology, std::ostream& err,
                            const std::string& file_name) {
  std::string missing;
  for (const char name : topology) {
    if (is_cut_operator(name) || find_module(modules, name) != nullptr) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(1, name);
  }
  if (missing.empty()) return;
  err << file_name << ": warning: no module for the names " << missing
      << " of the starting topology; every floorplan then has area 0" << std::endl;
}

void print_node_list(node* const* modules, std::ostream& out) {
  for (node* const* slot = modules; *slot != nullptr; ++slot) {
    const node& record = **slot;
    out << "(Node " << record.name << ")" << std::endl;
    out << "Ratio: " << record.ratio << std::endl;
    out << "Area: " << record.area << std::endl;
    out << "X: " << record.x[0] << std::endl;
    out << "Y: " << record.y[0] << std::endl;
    out << std::endl;
  }
}

void print_tree(const tree* vertex, std::ostream& out) {
  // A vertex without children is empty and has no record to show.
  if (vertex->right == nullptr) return;
  out << "Node: " << vertex->type << "     level: " << vertex->level
      << "     x[0], y[0]: " << vertex->block->x[0] << ", " << vertex->block->y[0] << std::endl;
  print_tree(vertex->left, out);
  print_tree(vertex->right, out);
}

}  // namespace floorplan
