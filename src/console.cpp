#include "console.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

// How a module is called in a diagnostic: by its name where it prints, else by its code.
std::string describe_module(char name) {
  const auto code = static_cast<unsigned char>(name);
  if (code > ' ' && code < EMPTY_MARK) return std::string("module '") + name + "'";
  return "module with character code " + std::to_string(code);
}

// Walks the module file item by item with formatted extraction, keeping count of the line
// each item stands on so that every warning can point at it.
class module_reader {
 public:
  module_reader(std::istream& in, std::ostream& err, const std::string& file_name)
      : file_name_(file_name),
        in_(in),
        err_(err),
        locale_(in.getloc()),
        ctype_(std::use_facet<std::ctype<char>>(locale_)) {}

  void read_into(module_table& modules) {
    std::unordered_map<char, int> line_of_name;
    while (skip_space()) {
      const int name_line = line_;
      const char name = static_cast<char>(in_.get());
      if (modules.size() == module_table::CAPACITY) {
        warn(name_line, name,
             "the table holds at most " + std::to_string(module_table::CAPACITY) +
                 " modules; this module and the rest of the file are ignored");
        return;
      }
      long double area = 0;
      long double ratio = 0;
      if (!read_number(name_line, name, "area", area) ||
          !read_number(name_line, name, "aspect ratio", ratio)) {
        return;
      }

      const auto earlier = line_of_name.find(name);
      if (earlier != line_of_name.end()) {
        warn(name_line, name,
             "repeats the name of the module on line " + std::to_string(earlier->second) +
                 "; leaves of that name take this later one");
      }
      line_of_name[name] = name_line;
      check_positive(name_line, name, "area", area);
      check_positive(name_line, name, "aspect ratio", ratio);
      modules.add().set(name, ratio, area);
    }
  }

 private:
  // Skips whitespace as formatted extraction does, counting line ends; false at the end.
  bool skip_space() {
    for (;;) {
      const int next = in_.peek();
      if (next == std::char_traits<char>::eof()) return false;
      if (!ctype_.is(std::ctype_base::space, static_cast<char>(next))) return true;
      if (next == '\n') ++line_;
      in_.get();
    }
  }

  // Extracts one number of a module; false, with a warning, when it is missing or malformed.
  // A missing number is reported on the line of the module's name, a malformed one where it
  // stands.
  bool read_number(int name_line, char name, const std::string& what, long double& value) {
    if (!skip_space()) {
      warn(name_line, name, "the input ends before its " + what + "; the module is left out");
      return false;
    }
    in_ >> value;
    if (in_.fail()) {
      warn(line_, name,
           "its " + what + " is not a number; the module and the rest of the file are left out");
      return false;
    }
    return true;
  }

  void check_positive(int line, char name, const std::string& what, long double value) {
    if (std::isfinite(value) && value > 0) return;
    std::ostringstream message;
    message << "its " << what << " " << value
            << " is not a positive finite number; stored as read, its shapes are degenerate";
    warn(line, name, message.str());
  }

  void warn(int line, char name, const std::string& message) {
    err_ << file_name_ << ":" << line << ": warning: " << describe_module(name) << ": " << message
         << std::endl;
  }

  const std::string& file_name_;
  std::istream& in_;
  std::ostream& err_;
  // The facet lives as long as the locale that holds it.
  std::locale locale_;
  const std::ctype<char>& ctype_;
  int line_ = 1;
};

}  // namespace

void read_modules(std::istream& in, module_table& modules, std::ostream& err,
                  const std::string& file_name) {
  module_reader(in, err, file_name).read_into(modules);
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

bool report_written(std::ostream& out, const std::string& program, std::ostream& err) {
  out.flush();
  if (out) return true;
  err << program << ": the report could not be written to standard output" << std::endl;
  return false;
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
  print_tree(vertex->left.get(), out);
  print_tree(vertex->right.get(), out);
}
