#include "lab_benchmark.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
#include "placement_table.h"
#include "printable.h"
#include "run_outputs.h"
#include "run_record.h"
#include "run_report.h"
#include "shape_curve.h"
#include "shape_limits.h"
#include "starts.h"
#include "svg.h"
#include "thorough.h"
#include "wirelength.h"

namespace floorplan {

std::string topology_word(const std::string& name) {
  // Just the whole words H and V collide with the cuts, so a block named HV stands as it is. A
  // block named H becomes \H and one named \H becomes \\H; the parser takes off one mark, which
  // gives each name back.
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
      // An operand's code is the block's index, so the cast is the whole lookup.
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
    // Cuts are recognised before the mark is taken off; the other way round, \H would be read as a
    // cut instead of the block H.
    if (word == "H" || word == "V") {
      topology.push_back(cut_symbol(word[0]));
      continue;
    }
    // One mark goes and no more: \\H becomes \H, the name that topology_word started from.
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
    // Refusing repeats and terminals here lets the last loop of this function prove, by looking
    // for gaps alone, that each block to floorplan stands exactly once.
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
  // Each cut joins two operands into one, so n names need n-1 cuts and 2n equals the length plus
  // one: "a b V c H" has 3 names in 5 symbols, and 6 = 5 + 1. The count alone would accept "a V b
  // c V", whose first cut has a single operand, hence the test of the prefixes as well.
  if (topology.empty() || unbalanced < topology.size() || 2 * names != topology.size() + 1) {
    fault = "the topology is not a postfix expression of names and the cuts H and V";
    return {};
  }
  if (names < MIN_TOPOLOGY_NAMES) {
    fault = "the topology needs " + std::to_string(MIN_TOPOLOGY_NAMES) + " names at least";
    return {};
  }
  // Terminals may be missing, since they are not floorplanned; a gap at any other block would
  // leave it without a place in the ending floorplan.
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
  // Runs before the topology is looked at, so that a block unfit to be a leaf is told against
  // --blocks even when the user gave a topology.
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
  // The length is compared first: for a path shorter than the extension the unsigned subtraction
  // would wrap round. The comparison is case-sensitive, so ".PL" does not count as ".pl".
  return path.size() >= extension.size() &&
         path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

// Whether the placement is written as a Bookshelf placement, not as the CSV table: as asked,
// else by the file's extension.
bool writes_bookshelf_placement(const lab_settings& settings) {
  if (!settings.placement_format.empty()) return settings.placement_format == "pl";
  return ends_with(settings.placement, ".pl");
}

// The half-perimeter wirelength of the nets of `blocks` on the floorplan of `layout`.
long double placed_wirelength(const netlist& blocks, const placement& layout) {
  return half_perimeter_wirelength(blocks, placed_blocks(layout)).total;
}

// The bounds on the aspect ratio that `settings` asks for.
aspect_bounds asked_aspect_bounds(const lab_settings& settings) {
  if (settings.aspect_unbounded) return {0, HUGE_VALL};
  if (!settings.aspect) return {};
  return {static_cast<long double>(settings.aspect->first),
          static_cast<long double>(settings.aspect->second)};
}

// The outline that `settings` asks for: its sides, or the area of the blocks with the
// whitespace, of the height over width asked for.
std::optional<fixed_outline> asked_outline(const lab_settings& settings, const netlist& blocks) {
  if (settings.outline) {
    // Given sides win over whitespace, though the command line already refuses the two together.
    return fixed_outline{static_cast<long double>(settings.outline->first),
                         static_cast<long double>(settings.outline->second)};
  }
  if (!settings.whitespace) return std::nullopt;
  // With height = ratio * width, the area is ratio * width squared, hence the square root. Blocks
  // of area 100 with 44 % whitespace give an area of 144: 12 x 12 at ratio 1, 6 x 24 at ratio 4.
  const auto ratio = static_cast<long double>(settings.outline_ratio);
  const long double area =
      (1 + static_cast<long double>(*settings.whitespace) / 100) * blocks.block_area();
  const long double width = std::sqrt(area / ratio);
  return fixed_outline{width, width * ratio};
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

// What the compaction judges a floorplan by, as the search did: `cost` of its measures.
// REQUIRES: `blocks` and `cost` outlive the cost returned.
placement_cost compaction_cost(const netlist& blocks, floorplan_cost& cost) {
  return [&blocks, &cost](const placement& layout) {
    floorplan_measures measured;
    measured.width = layout.bounding_box.width;
    measured.height = layout.bounding_box.height;
    measured.area = measured.width * measured.height;
    const std::optional<fixed_outline> outline = cost.outline();
    measured.fits = !outline || fits_outline(*outline, layout);
    if (cost.weighs_wirelength()) {
      measured.wirelength = placed_wirelength(blocks, layout);
      measured.wirelength_reckoned = true;
    }
    return cost.cost(measured);
  };
}

// The multilevel search as `settings` ask for it: the run's cost, its clusters on --jobs threads
// (the cores when not given); by area alone with the compaction, the top search kept is the one
// whose compacted floorplan of the blocks is least.
multilevel_plan multilevel_settings(const lab_settings& settings, long double weight,
                                    const std::optional<fixed_outline>& outline,
                                    const aspect_bounds& bounds) {
  multilevel_plan plan;
  plan.weight = weight;
  plan.outline = outline;
  plan.bounds = bounds;
  plan.jobs = settings.jobs > 0 ? static_cast<std::size_t>(settings.jobs)
                                : std::max(1U, std::thread::hardware_concurrency());
  plan.refine = blocks_refinement(plan);
  if (weight == 0 && !outline && !settings.no_compact) plan.judge = compacted_area_judge(bounds);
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

// What a benchmark's run aims at: the weight of wirelength beside area, the outline it is to
// fit and the bounds on its aspect ratio.
struct benchmark_goal {
  long double weight = 0;
  std::optional<fixed_outline> outline;
  aspect_bounds bounds;

  // Whether the cost weighs more than area. Where it does not, the search stays the one it
  // always was.
  [[nodiscard]] bool weighted() const { return weight > 0 || outline.has_value(); }
};

// What every start of a benchmark's run reads; a start writes only its own.
struct benchmark_run {
  const netlist& blocks;
  const lab_settings& settings;
  symbols start;
  benchmark_goal goal;
  std::vector<leaf_shapes> leaves;
  topology_writer write;

  // The multilevel search's own plan.
  [[nodiscard]] multilevel_plan multilevel() const {
    return multilevel_settings(settings, goal.weight, goal.outline, goal.bounds);
  }
  // Whether the run floorplans clusters: the multilevel search over more blocks than the flat
  // search takes.
  [[nodiscard]] bool clustered() const {
    return settings.search == search_kind::multilevel && multilevel_clusters(blocks);
  }
};

// Anneals the floorplan of `run` with the search that its settings choose, by `cost` (null:
// the area alone), the report on `report`, told to `observer`.
void anneal_benchmark(const benchmark_run& run, floorplan_cost* cost, std::ostream& report,
                      const draw_function& draw, run_observer* observer) {
  const lab_settings& settings = run.settings;
  const block_plan plan{settings.search, &run.blocks,          &run.leaves,     run.start,
                        run.write,       !settings.no_shuffle, run.goal.bounds, run.multilevel()};
  run_search(plan, cost, report, draw, observer);
}

// The report's lines after the search's own on the ending floorplan `layout`: the
// representation, the compaction, the dead space, the wirelength and the outline or the
// aspect ratio.
void write_run_report(const benchmark_run& run, const compacting_observer& compacting,
                      const placement& layout, std::ostream& report) {
  if (run.settings.search == search_kind::bstar) report << "Representation: bstar" << std::endl;
  if (!run.settings.no_compact) compacting.write_report(report);
  std::optional<long double> wirelength;
  if (!run.settings.nets.empty()) {
    wirelength = placed_wirelength(run.blocks, layout);
  }
  write_dead_space_report(run.blocks.block_area(), layout, wirelength, report);
  if (run.goal.outline) {
    write_outline_report(*run.goal.outline, layout, report);
  } else {
    write_aspect_report(run.goal.bounds, layout, report);
  }
}

// One start of `run`: the search, its report on `report` and, where asked, what its weighted
// cost was normalised by.
void search_benchmark(const benchmark_run& run, std::ostream& report, const draw_function& draw,
                      run_observer* observer, std::optional<cost_weighing>* weighing) {
  // A benchmark's figures go into tables of results: each is written in full.
  const full_numbers_scope full(report);
  ending_keeper own_ending;
  observer_list told;
  told.add(&own_ending);
  if (observer != nullptr) told.add(observer);
  const benchmark_goal& goal = run.goal;
  // A weighted cost keeps its normalisation and measures: each start has its own.
  std::unique_ptr<floorplan_cost> cost;
  if (goal.weighted()) {
    cost = std::make_unique<weighted_cost>(run.blocks, goal.weight, goal.outline);
  } else {
    cost = std::make_unique<floorplan_cost>(goal.bounds);
  }
  compacting_observer compacting(told, compaction_cost(run.blocks, *cost), goal.outline);
  anneal_benchmark(run, goal.weighted() ? cost.get() : nullptr, report, draw,
                   run.settings.no_compact ? &told : static_cast<run_observer*>(&compacting));
  if (weighing != nullptr) *weighing = cost->weighing();
  write_run_report(run, compacting, own_ending.ending().layout, report);
}

// What a start's outcome takes from its ending floorplan beyond its costs: its wirelength
// where there are nets, and whether it fits the outline; nothing without either.
ending_measure benchmark_measure(const benchmark_run& run) {
  if (run.settings.nets.empty() && !run.goal.outline) return {};
  return [&run](const placement& layout, start_outcome& outcome) {
    if (!run.settings.nets.empty()) {
      outcome.wirelength = placed_wirelength(run.blocks, layout);
    }
    const std::optional<fixed_outline>& outline = run.goal.outline;
    if (outline) outcome.fits = fits_outline(*outline, layout);
    if (!outcome.fits) {
      outcome.miss_penalty =
          outline_penalty(*outline, layout.bounding_box.width, layout.bounding_box.height);
    }
  };
}

// What a benchmark adds to the outputs: numbered blocks, the trace's cost columns, a
// placement as Bookshelf's where asked, the outline and the nets drawn.
class benchmark_additions : public run_additions {
 public:
  explicit benchmark_additions(const benchmark_run& run) : run_(run) {
    for (const block& each : run.blocks.blocks()) names_.push_back(each.name);
  }

  [[nodiscard]] bool trace_topologies() const override { return run_.settings.trace_topology; }
  [[nodiscard]] trace_columns trace() const override {
    return {run_.goal.weighted(), run_.goal.weight > 0, run_.goal.outline.has_value()};
  }
  [[nodiscard]] const std::vector<std::string>* block_names() const override { return &names_; }
  void write_placement(const placement& ending, const std::string& /*path*/, std::ostream& out,
                       std::ostream& /*err*/) const override {
    if (writes_bookshelf_placement(run_.settings)) {
      write_bookshelf_placement(run_.blocks, placed_blocks(ending), out);
    } else {
      write_placement_table(ending, out, &names_);
    }
  }
  [[nodiscard]] picture_extras picture(const placement& ending) const override {
    picture_extras extras = benchmark_extras(run_.blocks, run_.settings, run_.goal.outline,
                                             run_.goal.weighted(), placed_blocks(ending));
    if (run_.clustered()) {
      extras.ending_regions = top_cluster_regions(run_.blocks, run_.multilevel(), ending);
    }
    return extras;
  }
  [[nodiscard]] page_contents page(const placement& ending) const override {
    return benchmark_page(run_.blocks, names_, run_.goal.outline, run_.goal.weighted(),
                          placed_blocks(ending));
  }
  [[nodiscard]] summary_columns summary() const override {
    return {!run_.settings.nets.empty(), run_.goal.outline.has_value(), true};
  }

 private:
  const benchmark_run& run_;
  std::vector<std::string> names_;
};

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

  const benchmark_run run{
      blocks,
      settings,
      std::move(start),
      {weight, asked_outline(settings, blocks), asked_aspect_bounds(settings)},
      block_leaves(blocks),
      [&blocks](const symbols& topology) { return spaced_topology(blocks, topology); }};
  const benchmark_additions additions(run);
  run_outputs outputs(additions, out);
  if (auto failure = outputs.open(settings, err)) return *failure;

  const std::uint32_t seed = choose_seed(settings, err);
  // Every start reads the run and writes only its own.
  const start_search search = [&run](std::ostream& report, const draw_function& draw,
                                     run_observer* observer,
                                     std::optional<cost_weighing>* weighing) {
    search_benchmark(run, report, draw, observer, weighing);
  };
  runs_made made;
  run_as_asked(settings, seed, search, benchmark_measure(run), outputs.observer(), made,
               outputs.report(), err);
  note_terminals_left_out(blocks, settings, err);
  if (run.clustered() &&
      (!settings.trace.empty() || !settings.svg.empty() || !settings.html.empty())) {
    err << LAB_NAME
        << ": note: the multilevel search records no steps: the trace, the picture's chart and the "
           "page's replay show none of it"
        << std::endl;
  }
  outputs.write({seed, repeat_command(settings, seed), std::move(made)}, err);
  return outputs.close(err);
}

}  // namespace floorplan
