// The module reader over any bytes: at most 35 records, each a complete module of the input in
// order, as plain formatted extraction reads it, and every diagnostic one line naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "console.h"
#include "floorplan.h"

using namespace floorplan;

namespace {

bool same(long double a, long double b) { return a == b || (a != a && b != b); }

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  module_table modules;
  std::istringstream in(text);
  std::ostringstream err;
  const module_reading reading = read_modules(in, modules, err, "fuzz.txt");
  check(reading.read_error.empty());
  check(modules.size() <= module_table::CAPACITY);
  check(reading.lines.size() == static_cast<std::size_t>(modules.size()));
  check(modules.slots()[modules.size()] == nullptr);

  // The model: name, area and ratio by formatted extraction, after a byte order mark.
  const bool marked = text.compare(0, 3, "\xef\xbb\xbf") == 0;
  std::istringstream model(marked ? text.substr(3) : text);
  int index = 0;
  for (char name = 0; index < modules.size() && model >> name; ++index) {
    long double area = 0;
    long double ratio = 0;
    check(static_cast<bool>(model >> area >> ratio));
    const node& record = *modules.slots()[index];
    check(record.name == name);
    check(same(record.area, area));
    check(same(record.ratio, ratio));
  }
  check(index == modules.size());

  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);) check(line.rfind("fuzz.txt:", 0) == 0);
  check(err.str().empty() || err.str().back() == '\n');
  return 0;
}
