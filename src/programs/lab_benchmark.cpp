#include "lab_benchmark.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "bookshelf.h"
#include "bookshelf_placement.h"
#include "bstar_search.h"
#include "compaction.h"
#include "console.h"
#include "floorplan_cost.h"
#include "full_numbers.h"
#include "lab.h"
#include "multilevel.h"
#include "output_file.h"
#include "placement_table.h"
#include "printable.h"
#include "run_record.h"
#include "shape_curve.h"
#include "shape_limits.h"
#include "starts.h"
#include "summary.h"
#include "svg.h"
#include "thorough.h"
#include "trace.h"
#include "wirelength.h"

std::string topology_word(const std::string& name) {
  const bool escaped = name == "H" || name == "V" || name.rfind(TOPOLOGY_ESCAPE, 0) == 0;
  return escaped ? TOPOLOGY_ESCAPE + name : name;
}

std::string spaced_topology(const netlist& blocks, const symbols& topology) {
  std::string text;
  for (const symbol code : topology) {
    if (!text.empty()) text += ' ';
    if (is_cut_operator(code)) {
      text += cut_character(code);
    } else {
      text += topology_word(blocks[static_cast<block_number>(code)].name);
    }
  }
  return text;
}

symbols parse_spaced_topology(const netlist& blocks, const std::string& text, std::string& fault) {
  symbols topology;
  std::vector<bool> named(blocks.size(), false);
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (word == "H" || word == "V") {
      topology.push_back(cut_symbol(word[0]));
      continue;
    }
    if (word.rfind(TOPOLOGY_ESCAPE, 0) == 0) word.erase(0, 1);
    const std::optional<block_number> number = blocks.find_block(word);
    if (!number) {
      fault = "the topology names '" + printable(word) + "', which no block of the benchmark bears";
      return {};
    }
    if (blocks[*number].kind == block_kind::terminal) {
      fault =
          "the topology names the terminal '" + printable(word) + "', which is not floorplanned";
      return {};
    }
    if (named[*number]) {
      fault = "the topology repeats the name '" + printable(word) + "'";
      return {};
    }
    named[*number] = true;
    topology.push_back(static_cast<symbol>(*number));
  }
  const std::size_t unbalanced = first_unbalanced_prefix(topology, topology.size());
  std::size_t names = 0;
  for (const symbol code : topology) names += is_cut_operator(code) ? 0 : 1;
  if (topology.empty() || unbalanced < topology.size() || 2 * names != topology.size() + 1) {
    fault = "the topology is not a postfix expression of names and the cuts H and V";
    return {};
  }
  if (names < MIN_TOPOLOGY_NAMES) {
    fault = "the topology needs " + std::to_string(MIN_TOPOLOGY_NAMES) + " names at least";
    return {};
  }
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (!named[number] && blocks[number].kind != block_kind::terminal) {
      fault = "the topology leaves out the block '" + printable(blocks[number].name) + "'";
      return {};
    }
  }
  return topology;
}

symbols chain_of_all_blocks(const netlist& blocks, std::string& fault) {
  symbols chain;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal) continue;
    chain.push_back(static_cast<symbol>(number));
    if (chain.size() >= 2) chain.push_back(SIDE_BY_SIDE_CUT);
  }
  const std::size_t names = (chain.size() + 1) / 2;
  if (names < MIN_TOPOLOGY_NAMES) {
    fault = "the benchmark has " + counted(names, "block") + " to floorplan; the search needs " +
            std::to_string(MIN_TOPOLOGY_NAMES) + " at least";
    return {};
  }
  return chain;
}

namespace {

// Reads one file of the benchmark with `read`, standard input `in` for "-". Returns the exit
// status when it cannot be opened or has an error.
template <typename reader>
std::optional<int> read_file(const std::string& path, std::istream& in, std::ostream& err,
                             const reader& read) {
  std::ifstream file;
  std::istream* source = &in;
  const std::string shown = path == "-" ? STANDARD_INPUT_NAME : path;
  if (path == "-") {
    if (auto fault = standard_input_fault(in)) return file_failure(err, shown, *fault);
  } else {
    errno = 0;
    file.open(path);
    if (!file.is_open()) {
      const int code = errno;
      return file_failure(
          err, path,
          std::string("cannot open it: ") + (code != 0 ? std::strerror(code) : "reason unknown"));
    }
    source = &file;
  }
  if (!read(*source, printable(shown)).ok()) {
    return file_failure(err, shown, "cannot use it: it has errors (see above)");
  }
  return std::nullopt;
}

// Reads the files that `settings` names into `blocks`.
std::optional<int> read_benchmark(const lab_settings& settings, std::istream& in, netlist& blocks,
                                  std::ostream& err) {
  if (auto failure =
          read_file(settings.blocks, in, err, [&](std::istream& from, const std::string& name) {
            return read_blocks(from, blocks, err, name);
          })) {
    return failure;
  }
  if (!settings.nets.empty()) {
    if (auto failure =
            read_file(settings.nets, in, err, [&](std::istream& from, const std::string& name) {
              return read_nets(from, blocks, err, name);
            })) {
      return failure;
    }
  }
  if (!settings.positions.empty()) {
    if (auto failure = read_file(settings.positions, in, err,
                                 [&](std::istream& from, const std::string& name) {
                                   return read_placement(from, blocks, err, name);
                                 })) {
      return failure;
    }
  }
  return std::nullopt;
}

// The topology the run starts from: the user's own, else every block side by side.
std::optional<int> choose_start(const lab_settings& settings, const netlist& blocks, symbols& start,
                                std::ostream& err) {
  for (block_number number = 0; number < blocks.size(); ++number) {
    const std::string fault = block_leaf_fault(blocks, number);
    if (!fault.empty()) return usage_failure(err, "--blocks: " + fault);
  }
  std::string fault;
  start = settings.topology ? parse_spaced_topology(blocks, *settings.topology, fault)
                            : chain_of_all_blocks(blocks, fault);
  if (fault.empty()) return std::nullopt;
  return usage_failure(err, (settings.topology ? "--topology: " : "--blocks: ") + fault);
}

// Whether `path` ends with `extension`.
bool ends_with(const std::string& path, const std::string& extension) {
  return path.size() >= extension.size() &&
         path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

// Whether the placement is written as a Bookshelf placement, not as the CSV table: as asked,
// else by the file's extension.
bool writes_bookshelf_placement(const lab_settings& settings) {
  if (!settings.placement_format.empty()) return settings.placement_format == "pl";
  return ends_with(settings.placement, ".pl");
}

// Keeps the placement of the floorplan that the ending report names.
class ending_keeper : public run_observer {
 public:
  void finished(const floorplan_view& ending) override { layout_ = *ending.layout; }
  [[nodiscard]] bool reads_candidates() const override { return false; }
  [[nodiscard]] const placement& layout() const { return layout_; }

 private:
  placement layout_;
};

// The blocks where a placement of the curves puts them.
std::vector<placed_block> placed_blocks(const placement& layout) {
  std::vector<placed_block> placed;
  placed.reserve(layout.modules.size());
  for (const placed_module& module : layout.modules) {
    placed.push_back({static_cast<block_number>(module.block), module.shape.x, module.shape.y,
                      module.shape.width, module.shape.height,
                      module.turned ? orientation::E : orientation::N});
  }
  return placed;
}

// The bounds on the aspect ratio that `settings` asks for.
aspect_bounds asked_aspect_bounds(const lab_settings& settings) {
  if (settings.aspect_unbounded) return {0, HUGE_VALL};
  if (!settings.aspect) return {};
  return {static_cast<long double>(settings.aspect->first),
          static_cast<long double>(settings.aspect->second)};
}

// The report's line on an ending floorplan beyond the aspect bounds, whose Ending Cost is then
// its area times the penalty. Aimed at an outline, the cost holds no such penalty.
void write_aspect_report(const aspect_bounds& bounds, const placement& layout, std::ostream& out) {
  const long double ratio = layout.outline.width / layout.outline.height;
  if (bounds.within(ratio)) return;
  out << "Aspect ratio: " << ratio << ", beyond the bounds " << bounds.low << " to " << bounds.high
      << ": the Ending Cost is the area times a penalty of " << aspect_penalty(ratio, bounds)
      << " (see --aspect)" << std::endl;
}

// The outline that `settings` asks for: its sides, or the area of the blocks with the
// whitespace, of the height over width asked for.
std::optional<fixed_outline> asked_outline(const lab_settings& settings, const netlist& blocks) {
  if (settings.outline) {
    return fixed_outline{static_cast<long double>(settings.outline->first),
                         static_cast<long double>(settings.outline->second)};
  }
  if (!settings.whitespace) return std::nullopt;
  const auto ratio = static_cast<long double>(settings.outline_ratio);
  const long double area =
      (1 + static_cast<long double>(*settings.whitespace) / 100) * blocks.block_area();
  const long double width = std::sqrt(area / ratio);
  return fixed_outline{width, width * ratio};
}

// Whether the floorplan of `layout` lies inside `outline`.
bool fits_outline(const fixed_outline& outline, const placement& layout) {
  return layout.outline.width <= outline.width && layout.outline.height <= outline.height;
}

// The report's lines on the outline: its sides, and whether the ending floorplan fits, or how
// large it is when it does not.
void write_outline_report(const fixed_outline& outline, const placement& layout,
                          std::ostream& out) {
  out << "Outline: " << outline.width << " x " << outline.height << std::endl;
  const rectangle& extent = layout.outline;
  if (fits_outline(outline, layout)) {
    out << "Fits: yes" << std::endl;
  } else {
    out << "Fits: no (" << extent.width << " x " << extent.height << ")" << std::endl;
  }
}

// The report's lines after the ending floorplan: its dead space and, with nets, its wirelength.
void write_benchmark_report(const netlist& blocks, const lab_settings& settings,
                            const placement& layout, std::ostream& out) {
  const long double outline = layout.outline.width * layout.outline.height;
  const long double dead = outline > 0 ? 100 * (outline - blocks.block_area()) / outline : 0;
  out << "Dead space: " << std::fixed << std::setprecision(2) << dead << " %" << std::defaultfloat
      << std::setprecision(6) << std::endl;
  if (settings.nets.empty()) return;
  out << "Wirelength (HPWL): " << half_perimeter_wirelength(blocks, placed_blocks(layout)).total
      << std::endl;
}

// The terminals a note on those left out names; it counts the rest.
constexpr std::size_t TERMINALS_NAMED = 5;

// Notes on `err`, in one line, the terminals that the wirelength leaves out of their nets: how
// many, and the names of the first few.
void note_terminals_left_out(const netlist& blocks, const lab_settings& settings,
                             std::ostream& err) {
  if (settings.nets.empty()) return;
  const std::vector<block_number> left_out = terminals_without_position(blocks);
  if (left_out.empty()) return;
  const bool one = left_out.size() == 1;
  std::string names;
  const std::size_t named = std::min(left_out.size(), TERMINALS_NAMED);
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) names += k + 1 == left_out.size() ? " and " : ", ";
    names += "'" + printable(blocks[left_out[k]].name) + "'";
  }
  if (named < left_out.size()) names += " and " + std::to_string(left_out.size() - named) + " more";
  err << LAB_NAME
      << ": note: " << (one ? "the terminal " : counted(left_out.size(), "terminal") + ", ")
      << names << (one ? " has" : ", have") << " no position (give " << (one ? "it" : "them")
      << " with --pl), so the wirelength leaves "
      << (one ? "it out of its nets" : "them out of their nets") << std::endl;
}

// Each net's pins where the floorplan `placed` puts them, in the net's order; a terminal's
// at its position, and one without a position left out.
std::vector<std::vector<page_pin>> placed_pins(const netlist& blocks,
                                               const std::vector<placed_block>& placed) {
  const std::vector<const placed_block*> by_number = placed_by_number(blocks, placed);
  std::vector<std::vector<page_pin>> nets;
  nets.reserve(blocks.nets.size());
  for (const net& each : blocks.nets) {
    std::vector<page_pin>& pins = nets.emplace_back();
    for (const pin& at : each.pins) {
      const block& on = blocks[at.block];
      if (on.kind != block_kind::terminal) {
        pins.push_back({at.block, pin_position(at, *by_number[at.block])});
      } else if (on.position) {
        pins.push_back({at.block, *on.position});
      }
    }
  }
  return nets;
}

// What the picture adds for `settings`: the outline, and each net of the block --svg-nets names
// as a star, a line from the net's centre (the middle of its pins' bounding box) to each of its
// pins, where the ending floorplan puts them: as many lines as the net has pins with a place.
picture_extras benchmark_extras(const netlist& blocks, const lab_settings& settings,
                                const std::optional<fixed_outline>& outline, bool weighted,
                                const std::vector<placed_block>& placed) {
  picture_extras extras;
  extras.weighted = weighted;
  if (outline) extras.fixed_outline = rectangle{0, 0, outline->width, outline->height};
  if (settings.svg_nets.empty()) return extras;
  const block_number chosen = *blocks.find_block(settings.svg_nets);
  std::vector<point> ends;
  for (const std::vector<page_pin>& pins : placed_pins(blocks, placed)) {
    const bool drawn = std::any_of(pins.begin(), pins.end(),
                                   [chosen](const page_pin& at) { return at.block == chosen; });
    if (!drawn || pins.size() < 2) continue;
    ends.clear();
    for (const page_pin& at : pins) ends.push_back(at.at);
    const auto [least_x, most_x] = std::minmax_element(
        ends.begin(), ends.end(), [](const point& a, const point& b) { return a.x < b.x; });
    const auto [least_y, most_y] = std::minmax_element(
        ends.begin(), ends.end(), [](const point& a, const point& b) { return a.y < b.y; });
    const point centre{(least_x->x + most_x->x) / 2, (least_y->y + most_y->y) / 2};
    for (const point& end : ends) extras.ending_net_lines.emplace_back(centre, end);
  }
  return extras;
}

// What the page adds for a benchmark: every block's name, the terminals that have positions,
// the nets on the ending floorplan `placed` and the outline.
page_contents benchmark_page(const netlist& blocks, const std::vector<std::string>& names,
                             const std::optional<fixed_outline>& outline, bool weighted,
                             const std::vector<placed_block>& placed) {
  page_contents contents;
  contents.names = names;
  for (block_number number = 0; number < blocks.size(); ++number) {
    if (blocks[number].kind == block_kind::terminal && blocks[number].position) {
      contents.terminals.push_back({number, *blocks[number].position});
    }
  }
  contents.nets = placed_pins(blocks, placed);
  if (outline) contents.fixed_outline = rectangle{0, 0, outline->width, outline->height};
  contents.weighted = weighted;
  return contents;
}

// Refuses a --svg-nets that names nothing the picture can draw from: no block or terminal of
// the benchmark, or a terminal without a position.
std::optional<int> check_svg_nets(const netlist& blocks, const lab_settings& settings,
                                  std::ostream& err) {
  if (settings.svg_nets.empty()) return std::nullopt;
  const std::optional<block_number> chosen = blocks.find_block(settings.svg_nets);
  if (!chosen) {
    return usage_failure(err, "--svg-nets: no block of the benchmark bears the name '" +
                                  printable(settings.svg_nets) + "'");
  }
  if (blocks[*chosen].kind == block_kind::terminal && !blocks[*chosen].position) {
    return usage_failure(err, "--svg-nets: the terminal '" + printable(settings.svg_nets) +
                                  "' has no position (give it with --pl), so its nets have "
                                  "nowhere to start");
  }
  return std::nullopt;
}

// Refuses terminals so far out that the wirelength cannot be reckoned finitely: the search
// reckons it in double on every move when it weighs it, the report in long double. A quarter of
// the range is left for the floorplan's own reach, which an ordinary one never comes near.
std::optional<int> check_terminal_reach(const netlist& blocks, const lab_settings& settings,
                                        long double weight, std::ostream& err) {
  if (settings.nets.empty() || settings.positions.empty()) return std::nullopt;
  const long double most = weight > 0 ? static_cast<long double>(std::numeric_limits<double>::max())
                                      : std::numeric_limits<long double>::max();
  const long double reach = terminal_wirelength(blocks);
  if (reach <= most / 4) return std::nullopt;
  std::ostringstream why;
  why << "cannot use it: its terminals lie so far out that the wirelength cannot be reckoned ("
      << "their nets alone span " << reach << (weight > 0 ? ", beyond the range of a double" : "")
      << ")";
  return file_failure(err, settings.positions, why.str());
}

// What the compaction judges a floorplan by, as the search did: the weighted cost `cost` of its
// measures, or without one its area beyond the aspect `bounds` as the curves penalise it.
// REQUIRES: `blocks` and `cost` (where not null) outlive the cost returned.
placement_cost compaction_cost(const netlist& blocks, weighted_cost* cost, long double weight,
                               const std::optional<fixed_outline>& outline,
                               const aspect_bounds& bounds) {
  return [&blocks, cost, weight, outline, bounds](const placement& layout) {
    const long double width = layout.outline.width;
    const long double height = layout.outline.height;
    if (cost == nullptr) return width * height * aspect_penalty(width / height, bounds);
    floorplan_measures measured;
    measured.area = width * height;
    measured.width = width;
    measured.height = height;
    measured.fits = !outline || fits_outline(*outline, layout);
    if (weight > 0) {
      measured.wirelength = half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
      measured.wirelength_reckoned = true;
    }
    return cost->placed_cost(measured);
  };
}

// The multilevel search as `settings` ask for it: the run's cost, its clusters on --jobs threads
// (the cores when not given).
multilevel_plan multilevel_settings(const lab_settings& settings, long double weight,
                                    const std::optional<fixed_outline>& outline) {
  multilevel_plan plan;
  plan.weight = weight;
  plan.outline = outline;
  plan.jobs = settings.jobs > 0 ? static_cast<std::size_t>(settings.jobs)
                                : std::max(1U, std::thread::hardware_concurrency());
  return plan;
}

// Refuses an outline of less area than the blocks', which no floorplan can fit, before any
// search. One set by its whitespace holds the blocks' area and more.
std::optional<int> check_outline_room(const netlist& blocks, const lab_settings& settings,
                                      std::ostream& err) {
  if (!settings.outline) return std::nullopt;
  const auto width = static_cast<long double>(settings.outline->first);
  const auto height = static_cast<long double>(settings.outline->second);
  const long double area = blocks.block_area();
  if (!(width * height < area)) return std::nullopt;
  std::ostringstream why;
  why.imbue(full_numbers_locale());
  why << "--outline: the outline " << width << " x " << height << " has an area of "
      << width * height << ", less than the blocks' area of " << area
      << ": no floorplan fits in it";
  err << LAB_NAME << ": " << why.str() << std::endl;
  return 1;
}

}  // namespace

int run_benchmark(const lab_settings& settings, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  netlist blocks;
  if (auto failure = read_benchmark(settings, in, blocks, err)) return *failure;
  symbols start;
  if (auto failure = choose_start(settings, blocks, start, err)) return *failure;
  if (auto failure = check_svg_nets(blocks, settings, err)) return *failure;
  const auto weight =
      static_cast<long double>(settings.wirelength_weight.value_or(blocks.nets.empty() ? 0 : 0.5));
  if (auto failure = check_terminal_reach(blocks, settings, weight, err)) return *failure;
  if (auto failure = check_outline_room(blocks, settings, err)) return *failure;

  std::vector<std::unique_ptr<output_file>> files;
  const auto open_output = [&files](const std::string& path) -> output_file* {
    if (path.empty()) return nullptr;
    files.push_back(std::make_unique<output_file>(path));
    return files.back().get();
  };
  output_file* trace_file = open_output(settings.trace);
  output_file* placement_file = open_output(settings.placement);
  output_file* svg_file = open_output(settings.svg);
  output_file* html_file = open_output(settings.html);
  output_file* summary_file = open_output(settings.summary);
  for (const auto& output : files) {
    if (!output->error().empty()) return file_failure(err, output->path(), output->error());
  }
  observer_list observers;
  ending_keeper ending;
  if (placement_file != nullptr || svg_file != nullptr || html_file != nullptr) {
    observers.add(&ending);
  }
  // The area alone, unless the run weighs wirelength or fits an outline: the search then
  // stays the one it always was.
  const std::optional<fixed_outline> outline = asked_outline(settings, blocks);
  const aspect_bounds bounds = asked_aspect_bounds(settings);
  const bool weighted = weight > 0 || outline.has_value();
  std::unique_ptr<trace_writer> trace;
  if (trace_file != nullptr) {
    const trace_columns columns{weighted, weight > 0, outline.has_value()};
    trace = std::make_unique<trace_writer>(trace_file->stream(), settings.trace_topology, columns);
    observers.add(trace.get());
  }
  run_recorder record;
  if (svg_file != nullptr || html_file != nullptr) observers.add(&record);
  replay_recorder replay;
  if (html_file != nullptr) observers.add(&replay);

  const std::uint32_t seed = choose_seed(settings, err);
  const std::vector<leaf_shapes> leaves = block_leaves(blocks);
  const topology_writer write = [&blocks](const symbols& topology) {
    return spaced_topology(blocks, topology);
  };
  // Every start reads the blocks, their leaves and the settings, and writes only its own.
  const start_search search = [&](std::ostream& report, const draw_function& draw,
                                  run_observer* observer, std::optional<start_weighing>* weighing) {
    // A benchmark's figures go into tables of results: each is written in full.
    const full_numbers_scope full(report);
    ending_keeper own_ending;
    observer_list told;
    told.add(&own_ending);
    if (observer != nullptr) told.add(observer);
    // A weighted cost keeps its normalisation and measures: each start has its own.
    std::unique_ptr<weighted_cost> cost;
    if (weighted) cost = std::make_unique<weighted_cost>(blocks, weight, outline);
    compacting_observer compacting(
        told, compaction_cost(blocks, cost.get(), weight, outline, bounds), outline);
    run_observer* ending_observer =
        settings.compact ? static_cast<run_observer*>(&compacting) : &told;
    if (settings.multilevel &&
        blocks.size() - blocks.count(block_kind::terminal) > MULTILEVEL_LEAST_BLOCKS) {
      anneal_multilevel(blocks, start, multilevel_settings(settings, weight, outline), write,
                        report, draw, ending_observer);
    } else if (settings.bstar) {
      anneal_bstar(blocks, leaves, report, draw, ending_observer, cost.get(), nullptr, bounds);
    } else {
      anneal_thorough(start, leaves, write, report, draw, ending_observer, !settings.no_shuffle,
                      cost.get(), bounds);
    }
    if (weighing != nullptr && cost) {
      *weighing = start_weighing{weight, cost->mean_area(), cost->mean_wirelength()};
    }
    if (settings.bstar) report << "Representation: bstar" << std::endl;
    if (settings.compact) compacting.write_report(report);
    write_benchmark_report(blocks, settings, own_ending.layout(), report);
    if (outline) {
      write_outline_report(*outline, own_ending.layout(), report);
    } else {
      write_aspect_report(bounds, own_ending.layout(), report);
    }
  };
  ending_measure measure;
  if (!settings.nets.empty() || outline) {
    measure = [&blocks, &settings, &outline](const placement& layout, start_outcome& outcome) {
      if (!settings.nets.empty()) {
        outcome.wirelength = half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
      }
      if (outline) outcome.fits = fits_outline(*outline, layout);
      if (!outcome.fits) {
        outcome.miss_penalty =
            OUTLINE_PENALTY * outline_excess(*outline, layout.outline.width, layout.outline.height);
      }
    };
  }
  runs_made made;
  // The page shows the report: it is kept as it goes to `out`.
  report_copy report(out);
  if (auto failure =
          run_as_asked(settings, seed, search, measure, observers.empty() ? nullptr : &observers,
                       made, html_file == nullptr ? out : report.stream(), err)) {
    return *failure;
  }
  note_terminals_left_out(blocks, settings, err);

  std::vector<std::string> names;
  for (const block& each : blocks.blocks()) names.push_back(each.name);
  if (placement_file != nullptr) {
    if (writes_bookshelf_placement(settings)) {
      write_bookshelf_placement(blocks, placed_blocks(ending.layout()), placement_file->stream());
    } else {
      write_placement_table(ending.layout(), placement_file->stream(), &names);
    }
  }
  const std::vector<placed_block> placed = placed_blocks(ending.layout());
  if (svg_file != nullptr) {
    write_picture(record, repeat_command(settings, seed), made, seed, svg_file->stream(), &names,
                  benchmark_extras(blocks, settings, outline, weighted, placed));
  }
  if (html_file != nullptr) {
    write_page(record, replay, repeat_command(settings, seed), made, report.text(),
               html_file->stream(), benchmark_page(blocks, names, outline, weighted, placed));
  }
  if (summary_file != nullptr) {
    write_summary(made.outcomes, summary_file->stream(),
                  {!settings.nets.empty(), outline.has_value(), true});
  }
  int status = report_written(out, LAB_NAME, err) ? 0 : 1;
  for (const auto& output : files) {
    if (!output->close()) status = file_failure(err, output->path(), output->error());
  }
  return status;
}
