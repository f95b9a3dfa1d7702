// floorplan-lab's command line and its starting-topology checks over any argument vector: a
// usage error or a run set-up, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "lab.h"
#include "lab_options.h"

using namespace floorplan;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are the bytes between zero bytes; the program's name comes first.
  std::vector<std::string> words = {"floorplan-lab"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<const char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);

  const lab_command command =
      parse_lab_options("floorplan-lab", static_cast<int>(words.size()), argv.data());
  if (!command.run) {
    check(command.status == 0 || command.status == 2);
    check(command.status == 0 ||
          (!command.err.empty() && command.err.find('\n') == std::string::npos));
    return 0;
  }
  // Many starts: counts from 1, threads and a summary only with them, seeds that fit.
  const lab_settings& settings = command.settings;
  check(settings.starts >= 0 && settings.jobs >= 0);
  check(settings.starts > 0 || (settings.jobs == 0 && settings.summary.empty()));
  check(!settings.seed || settings.starts == 0 ||
        *settings.seed <= 4294967295U - static_cast<std::uint32_t>(settings.starts - 1));
  static module_table* modules = [] {
    auto* table = new module_table;
    std::istringstream in("a 1 1 b 2 1 c 3 2 d 4 0.5 e 5 1 1 6 1 2 7 1");
    std::ostringstream err;
    read_modules(in, *table, err);
    return table;
  }();
  if (command.settings.topology) {
    const auto fault = topology_fault(*command.settings.topology, modules->slots());
    check(!fault || fault->find('\n') == std::string::npos);
  }
  std::string fault;
  const std::string chain = chain_of_all_modules(modules->slots(), fault);
  check(fault.empty() && !topology_fault(chain, modules->slots()));
  return 0;
}
