#include "svg.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace floorplan {

namespace {

// The page: two floorplan panels side by side, their captions, then the chart.
constexpr double PAGE_WIDTH = 1200;
constexpr double MARGIN = 30;
constexpr double PANEL_GAP = 40;
constexpr double PANEL_WIDTH = (PAGE_WIDTH - 2 * MARGIN - PANEL_GAP) / 2;
constexpr double PANEL_HEIGHT = 420;
constexpr double PANEL_TOP = 72;
constexpr double CAPTION_TOP = PANEL_TOP + PANEL_HEIGHT + 24;
constexpr double CAPTION_LINE = 17;
constexpr double CHART_TOP = CAPTION_TOP + 4 * CAPTION_LINE + 34;
constexpr double CHART_LEFT = MARGIN + 70;
constexpr double CHART_RIGHT = PAGE_WIDTH - MARGIN - 70;
constexpr double CHART_HEIGHT = 240;
constexpr double PAGE_HEIGHT = CHART_TOP + CHART_HEIGHT + 48;
constexpr int CURVE_BUCKETS = 600;
// The chart of many starts' ending costs, under the run's.
constexpr double STARTS_TOP = PAGE_HEIGHT + 40;
constexpr double STARTS_HEIGHT = 130;
constexpr double STARTS_PAGE_HEIGHT = STARTS_TOP + STARTS_HEIGHT + 48;

// A coordinate or a size on the page: always finite, however large the floorplan.
std::string number(double value, int decimals = 2) {
  assert(std::isfinite(value));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A length or area as a reader wants it: six significant digits at most.
std::string readable(long double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

bool finite_positive(long double value) { return std::isfinite(value) && value > 0; }

struct attribute {
  const char* name;
  std::string value;
};

// Writes one element on a line of its own: `<name a="v" ...>text</name>`, or `<name .../>`
// when it has no text. `text` must be escaped already.
void element(std::ostream& out, const char* name, std::initializer_list<attribute> attributes,
             const std::string* text = nullptr) {
  out << '<' << name;
  for (const attribute& item : attributes) out << ' ' << item.name << "=\"" << item.value << '"';
  if (text == nullptr) {
    out << "/>\n";
    return;
  }
  out << '>' << *text << "</" << name << ">\n";
}

void text_element(std::ostream& out, double x, double y, const char* style,
                  const std::string& text) {
  element(out, "text", {{"x", number(x)}, {"y", number(y)}, {"class", style}}, &text);
}

void rect_element(std::ostream& out, double x, double y, double width, double height,
                  const char* style) {
  element(out, "rect",
          {{"x", number(x)},
           {"y", number(y)},
           {"width", number(width)},
           {"height", number(height)},
           {"class", style}});
}

// Module colours: distinct, light enough for a dark label.
const char* const FILLS[] = {"#8ecae6", "#ffb703", "#a7c957", "#f4a261", "#cdb4db", "#90be6d",
                             "#f9c74f", "#83c5be", "#e5989b", "#b5e48c", "#ffd6a5", "#a0c4ff"};

// A length of the floorplan on the page. The product is taken in long double, where any
// floorplan's lengths and the scale that fits them on a panel are finite.
double on_page(long double length, long double scale) {
  return static_cast<double>(length * scale);
}

// A point on the page, in long double until it is known to lie on the panel.
struct page_point {
  long double x = 0;
  long double y = 0;
};

// The part of a segment inside a box: its ends, and whether each was cut off.
struct clipped_segment {
  page_point first;
  page_point last;
  bool first_cut = false;
  bool last_cut = false;
};

// The part of the segment from `from` to `to` inside the box from `low` to `high` (Liang and
// Barsky's clipping), or nothing when the segment misses the box.
std::optional<clipped_segment> clipped(const page_point& from, const page_point& to,
                                       const page_point& low, const page_point& high) {
  const long double dx = to.x - from.x;
  const long double dy = to.y - from.y;
  long double enter = 0;
  long double leave = 1;
  // Each edge of the box as p * t <= q along the segment's parameter t.
  const long double edges[4][2] = {
      {-dx, from.x - low.x}, {dx, high.x - from.x}, {-dy, from.y - low.y}, {dy, high.y - from.y}};
  for (const auto& [p, q] : edges) {
    if (p == 0) {
      if (q < 0) return std::nullopt;
      continue;
    }
    const long double t = q / p;
    if (p < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  if (!(enter <= leave)) return std::nullopt;
  // An end that the rounding of the page puts a hair beyond the edge is not cut: the cut off
  // part must show at the page's two decimals.
  const long double length = std::max(std::fabs(dx), std::fabs(dy));
  constexpr long double SHOWN = 0.005L;
  return clipped_segment{{from.x + enter * dx, from.y + enter * dy},
                         {from.x + leave * dx, from.y + leave * dy},
                         enter * length > SHOWN,
                         (1 - leave) * length > SHOWN};
}

// An arrowhead at `tip` pointing away from `back`: where a net's line leaves the panel, toward
// a pin beyond it.
void write_net_end(const page_point& back, const page_point& tip, std::ostream& out) {
  constexpr long double LENGTH = 8;
  constexpr long double HALF_WIDTH = 3.5L;
  long double dx = tip.x - back.x;
  long double dy = tip.y - back.y;
  // Divided by the larger first, so that no square of a far pin's distance overflows.
  const long double larger = std::max(std::fabs(dx), std::fabs(dy));
  if (!(larger > 0)) return;
  dx /= larger;
  dy /= larger;
  const long double length = std::sqrt(dx * dx + dy * dy);
  dx /= length;
  dy /= length;
  const auto corner = [&](long double side) {
    return number(static_cast<double>(tip.x - LENGTH * dx - side * HALF_WIDTH * dy)) + " " +
           number(static_cast<double>(tip.y - LENGTH * dy + side * HALF_WIDTH * dx));
  };
  element(out, "path",
          {{"d", "M" + number(static_cast<double>(tip.x)) + " " +
                     number(static_cast<double>(tip.y)) + "L" + corner(1) + "L" + corner(-1) + "Z"},
           {"class", "net-end"}});
}

// Where a panel draws its floorplan: the panel's left edge on the page, the floorplan's
// lower-left corner (`corner_left`, `bottom`), and the scale of its lengths.
struct panel_frame {
  double left = 0;
  double corner_left = 0;
  double bottom = 0;
  long double scale = 0;
};

// The lines of the chosen block's nets, clipped to the panel: an end beyond the panel (a
// terminal far outside the floorplan) is marked by an arrowhead on the panel's edge.
void write_net_lines(const picture_extras& extras, const panel_frame& frame, std::ostream& out) {
  const long double scale = frame.scale;
  const page_point low{static_cast<long double>(frame.left), static_cast<long double>(PANEL_TOP)};
  const page_point high{static_cast<long double>(frame.left + PANEL_WIDTH),
                        static_cast<long double>(PANEL_TOP + PANEL_HEIGHT)};
  const auto on_panel = [&](const point& at) {
    return page_point{static_cast<long double>(frame.corner_left) + at.x * scale,
                      static_cast<long double>(frame.bottom) - at.y * scale};
  };
  // A pin so far out that its place on the page might overflow (a million panels out) stands in
  // on its line from the other pin, as far from that one; a line between two such pins, or to
  // a pin of no finite place, is left out.
  const long double farthest = 1e6L * static_cast<long double>(PANEL_WIDTH) / scale;
  const auto far = [farthest](const point& at) {
    return !(std::max(std::fabs(at.x), std::fabs(at.y)) <= farthest);
  };
  const auto toward = [farthest](const point& near, const point& far_end) {
    const long double dx = far_end.x - near.x;
    const long double dy = far_end.y - near.y;
    const long double larger = std::max(std::fabs(dx), std::fabs(dy));
    return point{near.x + dx / larger * farthest, near.y + dy / larger * farthest};
  };
  for (const auto& [from, to] : extras.ending_net_lines) {
    const bool finite = std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) &&
                        std::isfinite(to.y);
    if (!finite || (far(from) && far(to))) continue;
    const page_point start = on_panel(far(from) ? toward(to, from) : from);
    const page_point end = on_panel(far(to) ? toward(from, to) : to);
    const auto shown = clipped(start, end, low, high);
    if (!shown) continue;
    element(out, "line",
            {{"x1", number(static_cast<double>(shown->first.x))},
             {"y1", number(static_cast<double>(shown->first.y))},
             {"x2", number(static_cast<double>(shown->last.x))},
             {"y2", number(static_cast<double>(shown->last.y))},
             {"class", "net"}});
    if (shown->last_cut) write_net_end(start, shown->last, out);
    if (shown->first_cut) write_net_end(end, shown->first, out);
  }
}

// The fixed outline and, on the ending floorplan, the lines of the chosen block's nets, over the
// floorplan of the panel `frame`.
void write_extras(const picture_extras& extras, bool ending, const panel_frame& frame,
                  std::ostream& out) {
  if (ending) {
    for (const rectangle& region : extras.ending_regions) {
      const double height = on_page(region.height, frame.scale);
      rect_element(out, frame.corner_left + on_page(region.x, frame.scale),
                   frame.bottom - on_page(region.y, frame.scale) - height,
                   on_page(region.width, frame.scale), height, "cluster");
    }
    write_net_lines(extras, frame, out);
  }
  if (!extras.fixed_outline) return;
  const double corner_left = frame.corner_left;
  const double bottom = frame.bottom;
  const long double scale = frame.scale;
  // Taken in long double: an outline far larger than the floorplan lies beyond any double on
  // the page. Half a unit of the page spares an outline that fills the panel its rounding.
  const long double right =
      static_cast<long double>(corner_left) + extras.fixed_outline->width * scale;
  const long double top = static_cast<long double>(bottom) - extras.fixed_outline->height * scale;
  const auto edge_right = static_cast<long double>(frame.left + PANEL_WIDTH);
  const auto edge_top = static_cast<long double>(PANEL_TOP);
  const bool right_shows = right <= edge_right + 0.5L;
  const bool top_shows = top >= edge_top - 0.5L;
  if (right_shows && top_shows) {
    const double height = on_page(extras.fixed_outline->height, scale);
    rect_element(out, corner_left, bottom - height, on_page(extras.fixed_outline->width, scale),
                 height, "fixed-outline");
    return;
  }
  // It runs off the panel: its sides as far as the panel's edges, and none along them.
  const std::string shown_right = number(static_cast<double>(std::min(right, edge_right)));
  const std::string shown_top = number(static_cast<double>(std::max(top, edge_top)));
  std::string path =
      "M" + number(corner_left) + " " + shown_top + "V" + number(bottom) + "H" + shown_right;
  if (right_shows) path += "V" + shown_top;
  if (top_shows)
    path += (right_shows ? "" : "M" + shown_right + " " + shown_top) + "H" + number(corner_left);
  element(out, "path", {{"d", path}, {"class", "fixed-outline"}});
}

// How a panel draws its floorplan: at `scale`, its lower-left corner `right` and `up` from the
// panel's (both 0 but where the panel's view holds pins to the left of or below it).
struct panel_view {
  long double scale = 0;
  double right = 0;
  double up = 0;
};

// A module's rectangle on the page, from its upper-left corner.
struct page_box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

page_box module_box(const placed_module& module, const panel_frame& frame) {
  const double x = frame.corner_left + on_page(module.shape.x, frame.scale);
  const double width = on_page(module.shape.width, frame.scale);
  const double height = on_page(module.shape.height, frame.scale);
  return {x, frame.bottom - on_page(module.shape.y, frame.scale) - height, width, height};
}

// The panel of a floorplan with nothing to draw: its bounding box is no positive finite
// rectangle (the note calls it the outline), or a module has no shape.
void write_no_placement(const placement& layout, double left, std::ostream& out) {
  rect_element(out, left, PANEL_TOP, PANEL_WIDTH, PANEL_HEIGHT, "empty");
  text_element(out, left + PANEL_WIDTH / 2, PANEL_TOP + PANEL_HEIGHT / 2, "note",
               "no placement: " + (layout.unplaced.empty()
                                       ? "its outline, " + readable(layout.bounding_box.width) +
                                             " × " + readable(layout.bounding_box.height) +
                                             ", is no positive finite rectangle"
                                       : "no shape for " + xml_escaped(layout.unplaced)));
}

// The black corner of a module turned by a quarter turn, at the upper right of `box`.
void write_turned_mark(const page_box& box, std::ostream& out) {
  const double mark = std::min({10.0, box.width / 3, box.height / 3});
  element(out, "path",
          {{"d", "M" + number(box.x + box.width - mark) + " " + number(box.y) + "H" +
                     number(box.x + box.width) + "V" + number(box.y + mark) + "Z"},
           {"class", "turned"}});
}

// The label `name` amid `box`; with `where_it_fits`, only where it fits in the box.
void write_module_label(const std::string& name, const page_box& box, bool where_it_fits,
                        std::ostream& out) {
  const double font = std::clamp(std::min(box.width, box.height) * 0.55, 7.0, 18.0);
  const double label_width = 0.6 * font * static_cast<double>(name.size());
  if (where_it_fits && (label_width > box.width * 0.9 || font > box.height * 0.9)) return;
  const std::string label = xml_escaped(name);
  element(out, "text",
          {{"x", number(box.x + box.width / 2)},
           {"y", number(box.y + box.height / 2 + font * 0.35)},
           {"font-size", number(font, 1)},
           {"class", "label"}},
          &label);
}

// One module in its colour `fill`, marked where turned, and labelled. Named blocks, maybe
// hundreds: the name shows on hovering, and as a label only where it fits.
void write_module(const placed_module& module, const page_box& box, const char* fill,
                  const std::vector<std::string>* block_names, std::ostream& out) {
  const std::string name = block_names != nullptr
                               ? (*block_names)[static_cast<std::size_t>(module.block)]
                               : std::string(1, module.name);
  const std::string tooltip = "<title>" + xml_escaped(name) + "</title>";
  element(out, "rect",
          {{"x", number(box.x)},
           {"y", number(box.y)},
           {"width", number(box.width)},
           {"height", number(box.height)},
           {"fill", fill},
           {"class", "module"}},
          block_names != nullptr ? &tooltip : nullptr);
  if (module.turned) write_turned_mark(box, out);
  write_module_label(name, box, block_names != nullptr, out);
}

// A floorplan that has a placement: its bounding box hatched, so that whatever the modules
// leave uncovered shows as dead space; the modules over it; the box's frame; then the extras.
void write_placed_floorplan(const placement& layout, const panel_frame& frame,
                            const std::vector<std::string>* block_names,
                            const picture_extras& extras, bool ending, std::ostream& out) {
  const double width = on_page(layout.bounding_box.width, frame.scale);
  const double height = on_page(layout.bounding_box.height, frame.scale);
  rect_element(out, frame.corner_left, frame.bottom - height, width, height, "dead");
  std::size_t colour = 0;
  for (const placed_module& module : layout.modules) {
    const char* fill = FILLS[colour++ % (sizeof FILLS / sizeof FILLS[0])];
    write_module(module, module_box(module, frame), fill, block_names, out);
  }
  rect_element(out, frame.corner_left, frame.bottom - height, width, height, "outline");
  write_extras(extras, ending, frame, out);
}

// The share of the floorplan's bounding box that no module covers, in percent. Where the areas
// are too large for their difference, the share that the modules leave of the box on the page.
double dead_share_of(const placement& layout, long double scale) {
  const long double box_area = layout.bounding_box.width * layout.bounding_box.height;
  const double dead_share =
      box_area > 0 ? static_cast<double>(layout.dead_area / box_area) * 100 : 0;
  if (std::isfinite(dead_share) || !finite_positive(scale)) return dead_share;
  long double covered = 0;
  for (const placed_module& module : layout.modules) {
    covered += (module.shape.width * scale) * (module.shape.height * scale);
  }
  const long double page_area =
      (layout.bounding_box.width * scale) * (layout.bounding_box.height * scale);
  // Rounded lengths may cover a hair more than the bounding box: that is no dead space.
  return std::max(0.0, static_cast<double>((1 - covered / page_area) * 100));
}

// What the caption adds to the area where the floorplan's cost is not its area: the cost with
// the penalty. A benchmark's cost within a hair of its area, by rounding, is its area.
std::string penalty_note(const recorded_floorplan& floorplan, bool named_blocks) {
  const placement& layout = floorplan.layout;
  const long double box_area = layout.bounding_box.width * layout.bounding_box.height;
  const bool area_alone =
      floorplan.area == box_area || std::isnan(floorplan.area) ||
      (named_blocks && std::fabs(floorplan.area - box_area) <= 1e-9L * box_area);
  return area_alone ? std::string()
                    : "; cost " + readable(floorplan.area) + " with the aspect-ratio penalty";
}

// The caption under the panel at `left`: topology, size, area and dead space. Only the topology
// comes from the user; the rest is the program's own text.
void write_caption(const recorded_floorplan& floorplan, double left, long double scale,
                   bool named_blocks, std::ostream& out) {
  const placement& layout = floorplan.layout;
  const double dead_share = dead_share_of(layout, scale);
  // A topology of hundreds of names would run far off the page: its start stands for it.
  constexpr std::size_t LONGEST_TOPOLOGY = 56;
  const std::string shown = named_blocks && floorplan.topology.size() > LONGEST_TOPOLOGY
                                ? floorplan.topology.substr(0, LONGEST_TOPOLOGY) + " …"
                                : floorplan.topology;
  const std::string dead_text = std::isfinite(dead_share)
                                    ? "dead space " + number(dead_share, 1) + " %"
                                    : std::string("dead space unknown");
  const std::string lines[] = {
      "Topology: " + xml_escaped(shown),
      "Width × height: " + readable(layout.bounding_box.width) + " × " +
          readable(layout.bounding_box.height),
      "Area: " + readable(layout.bounding_box.width * layout.bounding_box.height) + ", of which " +
          dead_text + penalty_note(floorplan, named_blocks)};
  double y = CAPTION_TOP;
  for (const std::string& line : lines) {
    text_element(out, left, y, &line == &lines[0] ? "topology" : "caption", line);
    y += CAPTION_LINE;
  }
}

// The panel at `left` of `floorplan` as `view` shows it, under `heading` and over its caption.
void write_floorplan(const recorded_floorplan& floorplan, double left, const panel_view& view,
                     const char* heading, std::ostream& out,
                     const std::vector<std::string>* block_names, const picture_extras& extras = {},
                     bool ending = false) {
  const placement& layout = floorplan.layout;
  text_element(out, left, PANEL_TOP - 10, "heading", heading);
  if (!finite_positive(layout.bounding_box.width) || !finite_positive(layout.bounding_box.height) ||
      !finite_positive(view.scale)) {
    write_no_placement(layout, left, out);
  } else {
    const panel_frame frame{left, left + view.right, PANEL_TOP + PANEL_HEIGHT - view.up,
                            view.scale};
    write_placed_floorplan(layout, frame, block_names, extras, ending, out);
  }
  write_caption(floorplan, left, view.scale, block_names != nullptr, out);
}

// Ticks at round numbers (1, 2 or 5 times a power of ten apart) from `low` to `high`, in long
// double where areas of a run may lie beyond any double.
template <typename real>
std::vector<real> round_ticks(real low, real high) {
  const real span = high - low;
  if (!(span > 0) || !std::isfinite(span)) return {low};
  const real rough = span / 5;
  const real power = std::pow(static_cast<real>(10), std::floor(std::log10(rough)));
  real spacing = power;
  for (const real multiple : {1, 2, 5, 10}) {
    spacing = multiple * power;
    if (spacing >= rough) break;
  }
  const auto tolerance = static_cast<real>(1e-9L);
  std::vector<real> ticks;
  const real first = std::ceil(low / spacing);
  for (int index = 0;; ++index) {
    const real tick = (first + static_cast<real>(index)) * spacing;
    if (tick > high + spacing * tolerance) break;
    ticks.push_back(std::fabs(tick) < spacing * tolerance ? 0 : tick);
  }
  return ticks;
}

// Decimals enough to tell ticks `spacing` apart.
int decimals_for(double spacing) {
  if (!(spacing > 0) || !std::isfinite(spacing)) return 0;
  return std::clamp(static_cast<int>(-std::floor(std::log10(spacing))), 0, 12);
}

// An axis's labels, one per tick: numbers with the decimals that tell the ticks apart (none
// for ticks 1 or more apart), or six significant digits where a label would be a long one.
// Ticks from 0 are at most a few steps of one significant digit, which six digits tell apart.
std::vector<std::string> tick_labels(const std::vector<long double>& ticks) {
  const int decimals =
      decimals_for(ticks.size() > 1 ? static_cast<double>(ticks[1] - ticks[0]) : 0);
  std::vector<std::string> labels;
  labels.reserve(ticks.size());
  for (const long double value : ticks) {
    labels.push_back(std::fabs(value) < 1e15L ? number(static_cast<double>(value), decimals)
                                              : readable(value));
  }
  return labels;
}

// The temperature's place on its logarithmic axis: its exponent of ten, taken in double as
// always where the temperature is a double's, in long double beyond (a weighted cost within a
// tiny outline reaches 1e600); not a number where it has no logarithm.
long double decade_of(long double temperature) {
  if (!(temperature > 0)) return std::numeric_limits<long double>::quiet_NaN();
  const auto narrowed = static_cast<double>(temperature);
  if (std::isfinite(narrowed) && narrowed > 0)
    return static_cast<long double>(std::log10(narrowed));
  return std::log10(temperature);
}

template <typename real>
struct basic_range {
  real low = std::numeric_limits<real>::infinity();
  real high = -std::numeric_limits<real>::infinity();
  void add(real value) {
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  void settle() {
    if (!std::isfinite(low)) low = high = 0;
    const auto tolerance = static_cast<real>(1e-9L);
    if (high - low < tolerance * std::max(static_cast<real>(1), std::fabs(high))) {
      const real widening =
          std::max(static_cast<real>(1), std::fabs(high) * static_cast<real>(1e-6L));
      low -= widening;
      high += widening;
    }
  }
};
// The run's chart reckons in long double; the chart of the starts, whose costs are reported
// ones, in double.
using range = basic_range<long double>;

void tick_element(std::ostream& out, double x1, double x2, double y) {
  element(out, "line",
          {{"x1", number(x1)},
           {"x2", number(x2)},
           {"y1", number(y)},
           {"y2", number(y)},
           {"class", "tick"}});
}

// How many of a run's steps packed the floorplan into an outline: none, some or all.
enum class packed_steps { none, some, all };

packed_steps packed_steps_of(const std::vector<step_point>& curve) {
  const auto packing = std::count_if(curve.begin(), curve.end(),
                                     [](const step_point& point) { return point.packing; });
  if (packing == 0) return packed_steps::none;
  return static_cast<std::size_t>(packing) == curve.size() ? packed_steps::all : packed_steps::some;
}

// The chart's heading, which names what its left axis holds.
const char* chart_heading(bool weighted, packed_steps packed) {
  switch (packed) {
    case packed_steps::all:
      return "The run, packing into the outline: the box area over A0 (left axis) and the "
             "temperature (right axis, logarithmic)";
    case packed_steps::some:
      return "The run: the weighted cost, or box area over A0 where shaded (left axis), and the "
             "temperature (right axis, logarithmic)";
    case packed_steps::none:
      break;
  }
  return weighted ? "The run: the current and the best weighted cost (left axis) and the "
                    "temperature (right axis, logarithmic) at every step"
                  : "The run: the current and the best area (left axis) and the "
                    "temperature (right axis, logarithmic) at every step";
}

// Where the legend of the packing steps starts.
constexpr double PACKING_LEGEND_LEFT = CHART_LEFT + 300;

// Says in the legend what the box area over A0 is, beside a swatch of the shading of its steps
// when `shaded`.
void write_packing_legend(bool shaded, std::ostream& out) {
  out << "<style>\n"
         ".packing{fill:#fde68a;fill-opacity:0.45}\n"
         ".packing-legend{fill:#92400e;text-anchor:start}\n"
         "</style>\n";
  if (shaded) rect_element(out, PACKING_LEGEND_LEFT, CHART_TOP - 16, 14, 10, "packing");
  text_element(out, PACKING_LEGEND_LEFT + 20, CHART_TOP - 6, "legend packing-legend",
               shaded ? "packing: the area of the box holding floorplan and outline, over A0"
                      : "the box holds floorplan and outline; A0: the first walk's mean area");
}

constexpr double CHART_BOTTOM = CHART_TOP + CHART_HEIGHT;
constexpr double CHART_WIDTH = CHART_RIGHT - CHART_LEFT;

// Where the run's chart puts `value` of `axis` on the page, from its foot.
double chart_y(long double value, const range& axis) {
  const long double rise = value - axis.low;
  const long double span = axis.high - axis.low;
  // Areas near the largest long double overflow when multiplied first; others keep the order
  // of the plain formula, and so their digits.
  const auto chart_height = static_cast<long double>(CHART_HEIGHT);
  const long double height = std::isfinite(chart_height * rise) ? chart_height * rise / span
                                                                : chart_height * (rise / span);
  return static_cast<double>(static_cast<long double>(CHART_BOTTOM) - height);
}

// The run's chart's axes, and where it puts a step on the page.
struct run_chart {
  chart_axes axes;
  range areas;
  range temperatures;
  double steps = 0;  // the last step, at the chart's right edge

  // REQUIRES: `curve` is not empty.
  explicit run_chart(const std::vector<step_point>& curve)
      : axes(axes_of(curve)),
        areas{axes.cost_low, axes.cost_high},
        temperatures{axes.temperature_low, axes.temperature_high},
        steps(static_cast<double>(curve.back().step)) {}

  [[nodiscard]] double x_of(double step) const { return CHART_LEFT + CHART_WIDTH * (step / steps); }

  // A cost where the axis puts it: its decade on a logarithmic axis.
  [[nodiscard]] long double on_axis(long double cost) const {
    return axes.logarithmic_cost ? decade_of(cost) : cost;
  }
};

// Shades the steps of `curve` that packed the floorplan into an outline, one band for each run
// of them.
void write_packing_bands(const std::vector<step_point>& curve, const run_chart& chart,
                         std::ostream& out) {
  for (std::size_t first = 0; first < curve.size();) {
    if (!curve[first].packing) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < curve.size() && curve[last + 1].packing) ++last;
    // From the step before the band's first, so that a band of one step still shows.
    const double left = chart.x_of(static_cast<double>(curve[first].step - 1));
    rect_element(out, left, CHART_TOP, chart.x_of(static_cast<double>(curve[last].step)) - left,
                 CHART_HEIGHT, "packing");
    first = last + 1;
  }
}

// The current area (one bucket of steps per column: its least and its largest area), the best
// area and the temperature over the steps.
void write_curves(const std::vector<step_point>& curve, const run_chart& chart, std::ostream& out) {
  const std::size_t per_bucket = std::max<std::size_t>(1, curve.size() / CURVE_BUCKETS);
  std::string area_points;
  std::string best_points;
  std::string temperature_points;
  const auto point_at = [](double x, long double value, const range& axis) {
    return number(x) + "," + number(chart_y(value, axis)) + " ";
  };
  for (std::size_t start = 0; start < curve.size(); start += per_bucket) {
    range bucket;
    const std::size_t end = std::min(curve.size(), start + per_bucket);
    for (std::size_t i = start; i < end; ++i) {
      bucket.add(curve[i].current_area);
    }
    const double x = chart.x_of(static_cast<double>(curve[start].step));
    const long double best = chart.on_axis(curve[end - 1].best_area);
    if (std::isfinite(best)) best_points += point_at(x, best, chart.areas);
    if (std::isfinite(bucket.low)) {
      area_points += point_at(x, chart.on_axis(bucket.high), chart.areas) +
                     point_at(x, chart.on_axis(bucket.low), chart.areas);
    }
    const long double exponent = decade_of(curve[start].temperature);
    if (std::isfinite(exponent)) temperature_points += point_at(x, exponent, chart.temperatures);
  }
  element(out, "polyline", {{"points", area_points}, {"class", "area"}});
  element(out, "polyline", {{"points", best_points}, {"class", "best"}});
  element(out, "polyline", {{"points", temperature_points}, {"class", "temperature"}});
}

// Labels and ticks at whole powers of ten of the logarithmic `axis`: at most about six, the
// labels at `x`, the ticks from `tick_from`.
void write_decades(const range& axis, double x, double tick_from, const char* style,
                   std::ostream& out) {
  const int lowest = static_cast<int>(std::ceil(axis.low));
  const int highest = static_cast<int>(std::floor(axis.high));
  const int decade_step = std::max(1, (highest - lowest + 5) / 6);
  for (int exponent = lowest; exponent <= highest; exponent += decade_step) {
    char label[32];
    std::snprintf(label, sizeof label, "1e%+d", exponent);
    const double y = chart_y(exponent, axis);
    text_element(out, x, y + 4, style, label);
    tick_element(out, tick_from, tick_from + 4, y);
  }
}

// The axes: round numbers for the area and the steps, whole powers of ten for the temperature
// and for a logarithmic area.
void write_run_axes(const run_chart& chart, std::ostream& out) {
  if (chart.axes.logarithmic_cost) {
    write_decades(chart.areas, CHART_LEFT - 6, CHART_LEFT, "axis area-axis", out);
  } else {
    const std::vector<long double> area_ticks =
        round_ticks<long double>(chart.areas.low, chart.areas.high);
    const std::vector<std::string> area_labels = tick_labels(area_ticks);
    for (std::size_t i = 0; i < area_ticks.size(); ++i) {
      const double y = chart_y(area_ticks[i], chart.areas);
      text_element(out, CHART_LEFT - 6, y + 4, "axis area-axis", area_labels[i]);
      tick_element(out, CHART_LEFT, CHART_LEFT + 4, y);
    }
  }
  write_decades(chart.temperatures, CHART_RIGHT + 6, CHART_RIGHT - 4, "axis temperature-axis", out);
  for (const long double step :
       round_ticks<long double>(0, static_cast<long double>(chart.steps))) {
    text_element(out, chart.x_of(static_cast<double>(step)), CHART_BOTTOM + 16, "axis step-axis",
                 number(static_cast<double>(step), 0));
  }
  text_element(out, CHART_LEFT + CHART_WIDTH / 2, CHART_BOTTOM + 34, "axis step-axis", "step");
}

// The legend of the curves, which names what the left axis measures.
void write_run_legend(bool weighted, packed_steps packed, std::ostream& out) {
  const char* measured = packed == packed_steps::all ? "box area" : weighted ? "cost" : "area";
  text_element(out, CHART_LEFT, CHART_TOP - 6, "legend area-legend",
               std::string("— current ") + measured);
  text_element(out, CHART_LEFT + (packed == packed_steps::all ? 150 : 130), CHART_TOP - 6,
               "legend best-legend", std::string("— best ") + measured);
  text_element(out, CHART_RIGHT, CHART_TOP - 6, "legend temperature-legend", "- - temperature");
}

// The chart of the run under the panels: its heading and frame, the shading of the steps that
// packed into an outline, the curves, the axes and the legend; a note in the frame for a run
// that told no step.
void write_chart(const std::vector<step_point>& curve, std::ostream& out, bool weighted) {
  const packed_steps packed = packed_steps_of(curve);
  text_element(out, CHART_LEFT, CHART_TOP - 26, "heading", chart_heading(weighted, packed));
  rect_element(out, CHART_LEFT, CHART_TOP, CHART_WIDTH, CHART_HEIGHT, "frame");
  if (curve.empty()) {
    // The multilevel search floorplans its clusters apart and tells no step of them.
    text_element(out, CHART_LEFT + CHART_WIDTH / 2, CHART_TOP + CHART_HEIGHT / 2, "note",
                 "no steps: this search records none");
    return;
  }
  const run_chart chart(curve);
  if (packed != packed_steps::none) write_packing_legend(packed == packed_steps::some, out);
  if (packed == packed_steps::some) write_packing_bands(curve, chart, out);
  write_curves(curve, chart, out);
  write_run_axes(chart, out);
  write_run_legend(weighted, packed, out);
}

constexpr double STARTS_BOTTOM = STARTS_TOP + STARTS_HEIGHT;

// Where the chart of the starts puts a start and a cost on the page: the starts side by side in
// seed order, the costs with a margin above and below, so that no dot sits on the frame.
struct starts_frame {
  basic_range<double> costs;
  std::size_t count = 0;

  explicit starts_frame(const starts_chart& starts) : count(starts.ending_costs.size()) {
    for (const long double cost : starts.ending_costs) costs.add(static_cast<double>(cost));
    costs.settle();
    const double margin = (costs.high - costs.low) * 0.08;
    costs.low -= margin;
    costs.high += margin;
  }

  [[nodiscard]] double x_of(double index) const {
    return CHART_LEFT + CHART_WIDTH * (index + 0.5) / static_cast<double>(count);
  }

  [[nodiscard]] double y_of(double cost) const {
    return STARTS_BOTTOM - STARTS_HEIGHT * (cost - costs.low) / (costs.high - costs.low);
  }
};

// The look of the chart's own elements, which a picture of one run goes without. Starts that
// missed their outline are drawn hollow, in the outline's red.
void write_starts_styles(bool some_missed, std::ostream& out) {
  out << "<style>\n"
         ".start{fill:#1d4ed8;fill-opacity:0.7}\n"
         ".reported-start{fill:#15803d;fill-opacity:1;stroke:#000;stroke-width:1}\n"
         ".reported-legend{fill:#15803d;text-anchor:start}\n"
         "</style>\n";
  if (some_missed) {
    out << "<style>\n"
           ".missed-start{fill:#fff;fill-opacity:1;stroke:#c1121f;stroke-width:1.5}\n"
           ".missed-legend{fill:#c1121f;text-anchor:end}\n"
           "</style>\n";
  }
}

// The chart's heading: what its costs are, and the seeds of the starts.
void write_starts_heading(const starts_chart& starts, std::ostream& out) {
  const std::size_t count = starts.ending_costs.size();
  const std::uint32_t last_seed = starts.first_seed + static_cast<std::uint32_t>(count - 1);
  const std::string seeds = count == 1 ? "seed " + std::to_string(starts.first_seed)
                                       : "seeds " + std::to_string(starts.first_seed) + " to " +
                                             std::to_string(last_seed);
  text_element(
      out, CHART_LEFT, STARTS_TOP - 26, "heading",
      std::string(starts.weighed ? "The starts: the weighted cost that chose among them (over "
                                   "their shared A0 and L0), "
                                 : "The starts: the ending cost of each, ") +
          seeds);
}

// A dot for each start of a finite cost, the reported one larger, those that missed hollow.
void write_start_dots(const starts_chart& starts, const starts_frame& frame, std::ostream& out) {
  const double radius = std::clamp(CHART_WIDTH / static_cast<double>(frame.count) * 0.3, 1.5, 4.0);
  for (std::size_t i = 0; i < frame.count; ++i) {
    const auto cost = static_cast<double>(starts.ending_costs[i]);
    if (!std::isfinite(cost)) continue;
    const bool missed = i < starts.missed.size() && starts.missed[i];
    element(out, "circle",
            {{"cx", number(frame.x_of(static_cast<double>(i)))},
             {"cy", number(frame.y_of(cost))},
             {"r", number(i == starts.reported ? radius + 2.5 : radius)},
             {"class", std::string(i == starts.reported ? "start reported-start" : "start") +
                           (missed ? " missed-start" : "")}});
  }
}

// Round costs on the left axis; the seeds below, at most a tick for each.
void write_starts_axes(const starts_chart& starts, const starts_frame& frame, std::ostream& out) {
  const std::vector<double> cost_ticks = round_ticks<double>(frame.costs.low, frame.costs.high);
  const int decimals = decimals_for(cost_ticks.size() > 1 ? cost_ticks[1] - cost_ticks[0] : 0);
  for (const double cost : cost_ticks) {
    text_element(out, CHART_LEFT - 6, frame.y_of(cost) + 4, "axis area-axis",
                 number(cost, decimals));
    tick_element(out, CHART_LEFT, CHART_LEFT + 4, frame.y_of(cost));
  }
  for (const double index : round_ticks<double>(0, static_cast<double>(frame.count - 1))) {
    if (index != std::floor(index)) continue;  // between two seeds: a few starts' ticks
    const auto seed = starts.first_seed + static_cast<std::uint32_t>(index);
    text_element(out, frame.x_of(index), STARTS_BOTTOM + 16, "axis step-axis",
                 std::to_string(seed));
  }
  text_element(out, CHART_LEFT + CHART_WIDTH / 2, STARTS_BOTTOM + 34, "axis step-axis", "seed");
}

void write_starts_legend(const starts_chart& starts, bool some_missed, std::ostream& out) {
  text_element(out, CHART_LEFT, STARTS_TOP - 6, "legend area-legend",
               starts.weighed ? "● weighted cost" : "● ending cost");
  const std::uint32_t reported_seed =
      starts.first_seed + static_cast<std::uint32_t>(starts.reported);
  text_element(out, CHART_LEFT + 130, STARTS_TOP - 6, "legend reported-legend",
               "● the start drawn above, seed " + std::to_string(reported_seed));
  if (some_missed) {
    text_element(out, CHART_RIGHT, STARTS_TOP - 6, "legend missed-legend", "○ misses the outline");
  }
}

// The chart of many starts' costs, under the run's.
// REQUIRES: `starts` holds at least one cost.
void write_starts_chart(const starts_chart& starts, std::ostream& out) {
  const bool some_missed =
      std::find(starts.missed.begin(), starts.missed.end(), true) != starts.missed.end();
  write_starts_styles(some_missed, out);
  write_starts_heading(starts, out);
  rect_element(out, CHART_LEFT, STARTS_TOP, CHART_WIDTH, STARTS_HEIGHT, "frame");
  const starts_frame frame(starts);
  write_start_dots(starts, frame, out);
  write_starts_axes(starts, frame, out);
  write_starts_legend(starts, some_missed, out);
}

}  // namespace

bool is_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xf0 && lead < 0xf5 ? 4
                               : lead >= 0xe0                ? 3
                               : lead >= 0xc2 && lead < 0xe0 ? 2
                                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

chart_axes axes_of(const std::vector<step_point>& curve) {
  range costs;
  range temperatures;
  bool positive = true;
  for (const step_point& point : curve) {
    costs.add(point.current_area);
    positive = positive && !(point.current_area <= 0);
    temperatures.add(decade_of(point.temperature));
  }
  chart_axes axes;
  // Costs of one sign over more than two decades: on a linear axis all but the first steps
  // would lie flat along its foot.
  axes.logarithmic_cost = positive && std::isfinite(costs.low) && costs.low > 0 &&
                          decade_of(costs.high) - decade_of(costs.low) > 2;
  if (axes.logarithmic_cost) {
    costs = {std::floor(decade_of(costs.low)), std::ceil(decade_of(costs.high))};
  } else {
    costs.low = std::min(costs.low, 0.0L);
    costs.settle();
  }
  temperatures.settle();
  // A stage at the coldest or the hottest temperature would run along the frame.
  const long double margin = (temperatures.high - temperatures.low) * 0.04L;
  axes.cost_low = costs.low;
  axes.cost_high = costs.high;
  axes.temperature_low = temperatures.low - margin;
  axes.temperature_high = temperatures.high + margin;
  return axes;
}

std::string xml_escaped(const std::string& text) {
  // A byte of a name or a path that is not UTF-8 is taken as the Latin-1 character of its code.
  const bool utf8 = is_utf8(text);
  std::string escaped;
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    switch (character) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        if (code < 0x20 && character != '\t' && character != '\n') {
          // XML 1.0 has no place for the other control characters, even as references.
          escaped += "&#xfffd;";
        } else if (code >= 0x7f && !(utf8 && code >= 0x80)) {
          escaped += "&#" + std::to_string(code) + ";";
        } else {
          escaped += character;
        }
    }
  }
  return escaped;
}

namespace {

// The hatch of dead space and the look of every class of element.
constexpr const char* DEFINITIONS = R"svg(<defs>
<pattern id="hatch" width="8" height="8" patternUnits="userSpaceOnUse" patternTransform="rotate(45)"><rect width="8" height="8" fill="#f1f1f1"/><line x1="0" y1="0" x2="0" y2="8" stroke="#b0b0b0" stroke-width="2"/></pattern>
<style>
.heading{font-size:15px;font-weight:bold;fill:#222}
.caption{font-size:13px;fill:#222}
.topology{font-size:11px;font-family:'DejaVu Sans Mono',monospace;fill:#222}
.note{font-size:14px;fill:#555;text-anchor:middle}
.dead{fill:url(#hatch)}
.empty{fill:#fafafa;stroke:#ccc}
.module{stroke:#333;stroke-width:0.8}
.turned{fill:#333}
.label{text-anchor:middle;fill:#111}
.outline{fill:none;stroke:#000;stroke-width:2}
.frame{fill:#fff;stroke:#888}
.area{fill:none;stroke:#1d4ed8;stroke-width:1.2}
.best{fill:none;stroke:#15803d;stroke-width:1.6}
.temperature{fill:none;stroke:#dc2626;stroke-width:1.2;stroke-dasharray:5 3}
.axis{font-size:11px;fill:#333}
.area-axis{text-anchor:end;fill:#1d4ed8}
.temperature-axis{text-anchor:start;fill:#dc2626}
.step-axis{text-anchor:middle}
.tick{stroke:#888}
.legend{font-size:12px;font-weight:bold}
.area-legend{fill:#1d4ed8;text-anchor:start}
.best-legend{fill:#15803d;text-anchor:start}
.temperature-legend{fill:#dc2626;text-anchor:end}
</style>
</defs>
<rect width="100%" height="100%" fill="#fff"/>
)svg";

constexpr const char* BLOCK_LEGEND =
    " — hatched: dead space; a black corner: a block turned; each at its own scale";
constexpr const char* MODULE_LEGEND =
    " — hatched: dead space; a black corner: a module turned by a quarter turn";
// About the mean width of a character of the heading's font, in pixels.
constexpr double HEADING_CHARACTER_WIDTH = 8.6;

// The lines of a heading, and the most of them: the last takes the rest of the
// heading, narrowed to the page's width where it runs wider.
constexpr double HEADING_LINE = 19;
constexpr std::size_t MOST_HEADING_LINES = 6;

// Whether the byte `c` of UTF-8 text begins a character (is no continuation byte).
bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xc0U) != 0x80U; }

// The number of characters of UTF-8 `text`.
std::size_t characters_of(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_character));
}

// The heading of a picture, the command that repeats its run (a benchmark's with absolute paths
// and a topology of block names, any with many starts), often runs wider than the page: it is
// broken into lines that fit the page's width, at spaces, or within a word longer than a line.
// Every word shows.
std::vector<std::string> wrapped_heading(const std::string& heading) {
  const auto fitting =
      static_cast<std::size_t>((PAGE_WIDTH - 2 * MARGIN) / HEADING_CHARACTER_WIDTH);
  std::vector<std::string> lines;
  std::string_view rest = heading;
  while (characters_of(rest) > fitting && lines.size() + 1 < MOST_HEADING_LINES) {
    // The byte where the first character that does not fit begins.
    std::size_t end = 0;
    for (std::size_t counted = 0; end < rest.size(); ++end) {
      if (starts_character(rest[end]) && counted++ == fitting) break;
    }
    // At the last space, unless that leaves the line less than half full: a long word (a path,
    // a topology) is broken where the line ends.
    const std::size_t space = rest.substr(0, end + 1).rfind(' ');
    const std::size_t cut = space != std::string_view::npos && space >= end / 2 ? space : end;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  lines.emplace_back(rest);
  return lines;
}

// Writes `lines` from the top of the page, the last narrowed to the page's width when wider.
void write_heading(std::ostream& out, const std::vector<std::string>& lines) {
  const double room = PAGE_WIDTH - 2 * MARGIN;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double y = 28 + HEADING_LINE * static_cast<double>(k);
    const std::string text = xml_escaped(lines[k]);
    if (static_cast<double>(characters_of(lines[k])) * HEADING_CHARACTER_WIDTH <= room) {
      text_element(out, MARGIN, y, "heading", text);
      continue;
    }
    element(out, "text",
            {{"x", number(MARGIN)},
             {"y", number(y)},
             {"class", "heading"},
             {"textLength", number(room)},
             {"lengthAdjust", "spacingAndGlyphs"}},
            &text);
  }
}

// How far a panel's view holds the fixed outline, in parts of the floorplan's larger side: an
// outline far larger than the floorplan (one side of 1e25 for blocks of tens, say) would draw
// it at no size at all, so beyond that it runs off the panel.
constexpr long double FIXED_OUTLINE_REACH = 2;

// The box from (0, 0) that the view of a panel of `floorplan` holds: the floorplan, and the part
// of `fixed` within the reach above.
rectangle panel_box(const rectangle& floorplan, const std::optional<rectangle>& fixed) {
  if (!fixed) return {0, 0, floorplan.width, floorplan.height};
  const long double most = FIXED_OUTLINE_REACH * std::max(floorplan.width, floorplan.height);
  return {0, 0, std::max(floorplan.width, std::min(fixed->width, most)),
          std::max(floorplan.height, std::min(fixed->height, most))};
}

// How far beyond the floorplan and its fixed outline the ending panel's view reaches to hold
// the pins its net lines end at, in parts of the larger of their sides: nearer pins show where
// they lie and the floorplan keeps two thirds of its scale; a line to a pin farther out is cut
// at the panel's edge and marked there.
constexpr long double NET_VIEW_REACH = 0.25L;

// The view of a panel that holds the box from (0, 0) of `width` by `height` and the ends of
// `lines`, each end first brought within the reach.
panel_view view_holding(long double width, long double height,
                        const std::vector<std::pair<point, point>>& lines) {
  const long double reach = NET_VIEW_REACH * std::max(width, height);
  long double low_x = 0;
  long double low_y = 0;
  long double high_x = width;
  long double high_y = height;
  for (const auto& [from, to] : lines) {
    for (const point& end : {from, to}) {
      if (!std::isfinite(end.x) || !std::isfinite(end.y)) continue;
      const long double x = std::clamp(end.x, -reach, width + reach);
      const long double y = std::clamp(end.y, -reach, height + reach);
      low_x = std::min(low_x, x);
      low_y = std::min(low_y, y);
      high_x = std::max(high_x, x);
      high_y = std::max(high_y, y);
    }
  }
  panel_view view;
  view.scale = std::min(static_cast<long double>(PANEL_WIDTH) / (high_x - low_x),
                        static_cast<long double>(PANEL_HEIGHT) / (high_y - low_y));
  view.right = on_page(-low_x, view.scale);
  view.up = on_page(-low_y, view.scale);
  return view;
}

// One scale for both floorplans: the larger of them fills its panel. Taken in long double, as
// the bounding boxes are: their sides may lie beyond any double. Infinite where neither has a
// positive finite bounding box.
long double shared_scale(const run_recorder& run) {
  long double scale = std::numeric_limits<long double>::infinity();
  for (const recorded_floorplan* floorplan : {&run.initial(), &run.ending()}) {
    const rectangle& box = floorplan->layout.bounding_box;
    if (finite_positive(box.width) && finite_positive(box.height)) {
      scale = std::min({scale, static_cast<long double>(PANEL_WIDTH) / box.width,
                        static_cast<long double>(PANEL_HEIGHT) / box.height});
    }
  }
  return scale;
}

// The scale of a panel of `floorplan`: the shared one, but for hundreds of blocks shuffled,
// which spread far: each floorplan of them fills its own panel, with the fixed outline, where
// there is one.
long double own_scale(const recorded_floorplan& floorplan, long double shared,
                      const std::vector<std::string>* block_names, const picture_extras& extras) {
  const rectangle& box = floorplan.layout.bounding_box;
  if (block_names == nullptr || !finite_positive(box.width) || !finite_positive(box.height)) {
    return shared;
  }
  const rectangle held = panel_box(box, extras.fixed_outline);
  return std::min(static_cast<long double>(PANEL_WIDTH) / held.width,
                  static_cast<long double>(PANEL_HEIGHT) / held.height);
}

// The ending floorplan's view, which also holds the pins its net lines reach, where they are
// near.
panel_view ending_view(const recorded_floorplan& floorplan, long double shared,
                       const std::vector<std::string>* block_names, const picture_extras& extras) {
  const long double own = own_scale(floorplan, shared, block_names, extras);
  if (block_names == nullptr || extras.ending_net_lines.empty() || !finite_positive(own)) {
    return panel_view{own};
  }
  const rectangle held = panel_box(floorplan.layout.bounding_box, extras.fixed_outline);
  return view_holding(held.width, held.height, extras.ending_net_lines);
}

// The document's opening, `height` tall: its title, the definitions and the styles of the
// extras.
void write_document_start(const std::string& escaped_title, double height,
                          const picture_extras& extras, std::ostream& out) {
  const std::string width_text = number(PAGE_WIDTH, 0);
  const std::string height_text = number(height, 0);
  out << R"(<?xml version="1.0" encoding="UTF-8"?>)" << '\n'
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" << width_text << R"(" height=")"
      << height_text << R"(" viewBox="0 0 )" << width_text << ' ' << height_text
      << R"(" font-family="DejaVu Sans, Arial, sans-serif">)" << '\n';
  element(out, "title", {}, &escaped_title);
  out << DEFINITIONS;
  // Only a picture that draws them has their styles: every other stays as it always was.
  if (extras.fixed_outline || !extras.ending_net_lines.empty()) {
    out << "<style>\n"
           ".fixed-outline{fill:none;stroke:#c1121f;stroke-width:2;stroke-dasharray:8 4}\n"
           ".net{stroke:#222;stroke-width:0.8;opacity:0.75}\n"
           ".net-end{fill:#222;opacity:0.75}\n"
           "</style>\n";
  }
  if (!extras.ending_regions.empty()) {
    out << "<style>\n.cluster{fill:none;stroke:#1e3a8a;stroke-width:2}\n</style>\n";
  }
}

}  // namespace

void write_svg(const run_recorder& run, const std::string& title, std::ostream& out,
               const starts_chart& starts, const std::vector<std::string>* block_names,
               const picture_extras& extras) {
  const long double scale = shared_scale(run);
  // A heading of more lines than one moves the rest of the page down.
  const std::vector<std::string> heading_lines = wrapped_heading(
      block_names == nullptr
          ? title + MODULE_LEGEND
          : title + BLOCK_LEGEND + (extras.fixed_outline ? "; dashed red: the fixed outline" : "") +
                (extras.ending_regions.empty() ? "" : "; blue: the clusters of the top level"));
  const double lowered = HEADING_LINE * static_cast<double>(heading_lines.size() - 1);
  const std::string escaped_title = xml_escaped(title);
  write_document_start(escaped_title,
                       (starts.ending_costs.empty() ? PAGE_HEIGHT : STARTS_PAGE_HEIGHT) + lowered,
                       extras, out);
  write_heading(out, heading_lines);
  if (lowered > 0) out << "<g transform=\"translate(0 " << number(lowered, 0) << ")\">\n";
  write_floorplan(run.initial(), MARGIN,
                  panel_view{own_scale(run.initial(), scale, block_names, extras)},
                  "Initial floorplan", out, block_names, extras);
  write_floorplan(run.ending(), MARGIN + PANEL_WIDTH + PANEL_GAP,
                  ending_view(run.ending(), scale, block_names, extras), "Ending floorplan", out,
                  block_names, extras, true);
  write_chart(run.curve(), out, extras.weighted);
  if (!starts.ending_costs.empty()) write_starts_chart(starts, out);
  if (lowered > 0) out << "</g>\n";
  out << "</svg>\n";
}

}  // namespace floorplan
