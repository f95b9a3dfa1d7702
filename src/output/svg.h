// The lab's picture of a run, as one self-contained SVG document (no script, no outside
// resource): the initial and the ending floorplan side by side at one scale, each module a
// labelled rectangle (turned ones marked), dead space hatched, a caption under each floorplan,
// and under both the current and the best area over the steps with the temperature on a
// second axis; for many starts, under that the ending cost of each start, those that missed
// their outline marked.
#ifndef FLOORPLAN_SVG_H_
#define FLOORPLAN_SVG_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "benchmark.h"
#include "run_record.h"

namespace floorplan {

// The costs by which many starts were compared, one per seed from `first_seed`, of which the
// run drawn is the one at `reported`; which of them missed their outline (none, or empty,
// marks none); whether those costs weigh more than area, under the starts' shared means.
struct starts_chart {
  std::vector<long double> ending_costs;
  std::size_t reported = 0;
  std::uint32_t first_seed = 0;
  std::vector<bool> missed = {};
  bool weighed = false;
};

// What a picture of a benchmark may add: the fixed outline the run was to fit, drawn dashed on
// both floorplans at their lower-left corner; thin lines between the pins of the nets of one
// block on the ending floorplan; and whether the chart's costs weigh wirelength or an outline
// beside area.
struct picture_extras {
  std::optional<rectangle> fixed_outline;
  std::vector<std::pair<point, point>> ending_net_lines;
  // Regions outlined on the ending floorplan, in its own units: the top level's clusters.
  std::vector<rectangle> ending_regions;
  bool weighted = false;
};

// `title` heads the picture (the input's name, say). With the ending costs of starts, a chart of
// them follows the run's. With `block_names`, each module is a numbered block named there: its
// name is its rectangle's tooltip (<title>) and its label only where the label fits, and a long
// topology is cut short in the caption.
void write_svg(const run_recorder& run, const std::string& title, std::ostream& out,
               const starts_chart& starts = {},
               const std::vector<std::string>* block_names = nullptr,
               const picture_extras& extras = {});

// The axes of a run's chart, for the picture and the page alike: the cost on a logarithmic
// axis where the current costs, all positive, span more than two decades, else on a linear one
// from 0; the temperature's decades, from below its coldest stage to above its hottest, with a
// margin that keeps every stage off the frame.
struct chart_axes {
  bool logarithmic_cost = false;
  long double cost_low = 0;  // logarithmic: the least cost's decade, else a cost
  long double cost_high = 0;
  long double temperature_low = 0;  // decades
  long double temperature_high = 0;
};
chart_axes axes_of(const std::vector<step_point>& curve);

// Whether `text` is well-formed UTF-8, so that its bytes above 127 can stand as they are.
bool is_utf8(const std::string& text);

// `text` with the five characters that XML reserves written as references.
std::string xml_escaped(const std::string& text);

}  // namespace floorplan

#endif  // FLOORPLAN_SVG_H_
