// The lab's picture read back as a viewer reads it: every module's rectangle against the
// placement, and the chart's curves against the trace, on the picture's own axes.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "floorplan.h"
#include "placement.h"
#include "process.h"
#include "shape_curve.h"
#include "test_support.h"

namespace floorplan {

namespace {

// The page's layout: two panels of 550 by 420 whose lower-left corners are (30, 492) and
// (620, 492), y running down the page.
constexpr double PANEL_WIDTH = 550;
constexpr double PANEL_HEIGHT = 420;
constexpr double PANEL_BOTTOM = 492;
constexpr double PANEL_LEFTS[] = {30, 620};
// Lengths are written with two decimals.
constexpr double PIXEL_SLACK = 0.0051;

struct element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;

  [[nodiscard]] double number(const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    EXPECT_NE(found, attributes.end()) << name << " has no " << attribute;
    return found == attributes.end() ? std::nan("") : std::strtod(found->second.c_str(), nullptr);
  }
  [[nodiscard]] std::string get(const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    return found == attributes.end() ? "" : found->second;
  }
};

// The elements directly under the document's root, in order, parsed by libxml2.
std::vector<element> parse_picture(const std::string& svg) {
  std::vector<element> elements;
  const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document(
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "run.svg", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  EXPECT_NE(document, nullptr) << "the picture is not well-formed XML";
  if (document == nullptr) return elements;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root->name)), "svg");
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    element item{reinterpret_cast<const char*>(child->name), {}, ""};
    for (const xmlAttr* attribute = child->properties; attribute != nullptr;
         attribute = attribute->next) {
      xmlChar* value = xmlNodeListGetString(child->doc, attribute->children, 1);
      item.attributes[reinterpret_cast<const char*>(attribute->name)] =
          value != nullptr ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
    }
    xmlChar* text = xmlNodeGetContent(child);
    item.text = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    elements.push_back(item);
  }
  return elements;
}

std::vector<const element*> of_class(const std::vector<element>& elements, const std::string& name,
                                     const std::string& style) {
  std::vector<const element*> found;
  for (const element& item : elements) {
    if (item.name == name && item.get("class") == style) found.push_back(&item);
  }
  return found;
}

// A module's rectangle as the picture draws it: its label, its box and whether it is marked as
// turned.
struct drawn_module {
  char name = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool turned = false;
};

// The modules in drawing order: each rectangle of class "module", then its mark when turned,
// then its label.
std::vector<drawn_module> drawn_modules(const std::vector<element>& elements) {
  std::vector<drawn_module> modules;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const element& item = elements[i];
    if (item.name != "rect" || item.get("class") != "module") continue;
    drawn_module module{
        0, item.number("x"), item.number("y"), item.number("width"), item.number("height"), false};
    std::size_t next = i + 1;
    if (next < elements.size() && elements[next].get("class") == "turned") {
      module.turned = true;
      ++next;
    }
    EXPECT_LT(next, elements.size());
    if (next < elements.size()) {
      EXPECT_EQ(elements[next].get("class"), "label");
      EXPECT_EQ(elements[next].text.size(), 1u) << elements[next].text;
      module.name = elements[next].text.empty() ? '\0' : elements[next].text[0];
    }
    modules.push_back(module);
  }
  return modules;
}

// Checks the panel's modules and bounding box against `layout`, drawn at `scale` from the panel's
// lower-left corner with y flipped.
void expect_panel(const placement& layout, double left, double scale,
                  const std::vector<drawn_module>& drawn, const element& box) {
  ASSERT_EQ(drawn.size(), layout.modules.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const placed_module& module = layout.modules[i];
    SCOPED_TRACE(std::string("module ") + module.name);
    EXPECT_EQ(drawn[i].name, module.name);
    EXPECT_EQ(drawn[i].turned, module.turned);
    const auto x = static_cast<double>(module.shape.x);
    const auto y = static_cast<double>(module.shape.y);
    const auto width = static_cast<double>(module.shape.width);
    const auto height = static_cast<double>(module.shape.height);
    EXPECT_NEAR(drawn[i].x, left + x * scale, PIXEL_SLACK);
    EXPECT_NEAR(drawn[i].y, PANEL_BOTTOM - (y + height) * scale, PIXEL_SLACK);
    EXPECT_NEAR(drawn[i].width, width * scale, PIXEL_SLACK);
    EXPECT_NEAR(drawn[i].height, height * scale, PIXEL_SLACK);
  }
  const auto width = static_cast<double>(layout.bounding_box.width);
  const auto height = static_cast<double>(layout.bounding_box.height);
  EXPECT_NEAR(box.number("x"), left, PIXEL_SLACK);
  EXPECT_NEAR(box.number("y"), PANEL_BOTTOM - height * scale, PIXEL_SLACK);
  EXPECT_NEAR(box.number("width"), width * scale, PIXEL_SLACK);
  EXPECT_NEAR(box.number("height"), height * scale, PIXEL_SLACK);
}

long double read_number(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// The placement table as written: one placed module per row.
placement read_placement(const std::string& table) {
  placement layout;
  const auto rows = lines_of(table);
  EXPECT_EQ(rows.at(0), "name,x,y,width,height,turned");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto fields = fields_of(rows[i]);
    EXPECT_EQ(fields.size(), 6u) << rows[i];
    if (fields.size() != 6) continue;
    placed_module module;
    module.name = fields[0][0];
    module.shape = {read_number(fields[1]), read_number(fields[2]), read_number(fields[3]),
                    read_number(fields[4])};
    module.turned = fields[5] == "1";
    layout.bounding_box.width =
        std::max(layout.bounding_box.width, module.shape.x + module.shape.width);
    layout.bounding_box.height =
        std::max(layout.bounding_box.height, module.shape.y + module.shape.height);
    layout.modules.push_back(module);
  }
  return layout;
}

struct trace_row {
  int step;
  double temperature;
  double current_area;
};

std::vector<trace_row> read_trace(const std::string& trace) {
  std::vector<trace_row> rows;
  const auto lines = lines_of(trace);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto fields = fields_of(lines[i]);
    EXPECT_EQ(fields.size(), 7u) << lines[i];
    if (fields.size() != 7) continue;
    rows.push_back({std::atoi(fields[0].c_str()), std::strtod(fields[1].c_str(), nullptr),
                    std::strtod(fields[6].c_str(), nullptr)});
  }
  return rows;
}

struct point {
  double x;
  double y;
};

std::vector<point> points_of(const element& polyline) {
  std::vector<point> points;
  std::istringstream in(polyline.get("points"));
  for (std::string pair; in >> pair;) {
    const std::size_t comma = pair.find(',');
    points.push_back(
        {std::strtod(pair.c_str(), nullptr), std::strtod(pair.c_str() + comma + 1, nullptr)});
  }
  return points;
}

// One run of the lab and what it wrote.
struct lab_run {
  std::string report;
  std::string svg;
  std::string placement_table;
  std::string trace;
};

// The placement of `topology` as the search evaluates it: the classic run's tree, or the shape
// curves' chosen shape.
placement placement_of(const std::string& topology, node* const* modules, bool thorough) {
  if (thorough) {
    shape_curves curves(modules);
    EXPECT_TRUE(curves.evaluate(topology));
    return curves.place();
  }
  tree root;
  create_tree(&root, topology, modules);
  cost(&root, topology, modules);
  return place_floorplan(root);
}

struct picture_case {
  const char* label;
  std::string input;
  std::vector<std::string> arguments;
  bool thorough;
};

void PrintTo(const picture_case& run_case, std::ostream* out) { *out << run_case.label; }

std::vector<picture_case> picture_cases() {
  const std::string example = read_file(FLOORPLAN_EXAMPLE);
  const std::string own = read_file(FLOORPLAN_OWN_MODULES);
  return {
      {"ClassicSeed7", example, {"--seed", "7"}, false},
      {"ClassicSeed12", example, {"--seed", "12"}, false},
      {"ThoroughOwnModules", own, {"--seed", "3", "--all-modules", "--search", "thorough"}, true},
  };
}

// Both floorplans at one scale, the larger filling its panel; every module where the placement
// puts it, y flipped to the page, with its name and its turn; each bounding box around its modules.
void expect_modules_where_placed(const picture_case& c, const lab_run& result,
                                 const std::vector<element>& elements) {
  module_table modules;
  std::istringstream in(c.input);
  read_modules(in, modules);
  const placement layouts[] = {
      placement_of(value_after(result.report, "Initial Topology: "), modules.slots(), c.thorough),
      read_placement(result.placement_table)};
  double scale = std::numeric_limits<double>::infinity();
  for (const placement& layout : layouts) {
    scale = std::min({scale, PANEL_WIDTH / static_cast<double>(layout.bounding_box.width),
                      PANEL_HEIGHT / static_cast<double>(layout.bounding_box.height)});
  }
  const std::vector<drawn_module> drawn = drawn_modules(elements);
  const auto boxes = of_class(elements, "rect", "outline");
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(drawn.size(), layouts[0].modules.size() + layouts[1].modules.size());
  const auto split = drawn.begin() + static_cast<std::ptrdiff_t>(layouts[0].modules.size());
  {
    SCOPED_TRACE("initial");
    expect_panel(layouts[0], PANEL_LEFTS[0], scale, {drawn.begin(), split}, *boxes[0]);
  }
  {
    SCOPED_TRACE("ending");
    expect_panel(layouts[1], PANEL_LEFTS[1], scale, {split, drawn.end()}, *boxes[1]);
  }
  // The dead space is hatched inside each bounding box.
  const auto dead = of_class(elements, "rect", "dead");
  ASSERT_EQ(dead.size(), 2u);
  for (int panel = 0; panel < 2; ++panel) {
    for (const char* attribute : {"x", "y", "width", "height"}) {
      EXPECT_EQ(dead[panel]->get(attribute), boxes[panel]->get(attribute)) << attribute;
    }
  }
}

// The least and the largest current area of the rows from `from` up to `to`.
std::pair<double, double> extent(const std::vector<trace_row>& rows, std::size_t from,
                                 std::size_t to) {
  double least = std::numeric_limits<double>::infinity();
  double largest = -least;
  for (std::size_t i = from; i < to; ++i) {
    least = std::min(least, rows[i].current_area);
    largest = std::max(largest, rows[i].current_area);
  }
  return {least, largest};
}

// The chart's axes as the trace sets them: its frame holds the run's steps from left to right,
// the current area from 0 at the bottom to its largest at the top, and the temperature on a
// logarithmic axis from its least at the bottom to its highest at the top, each a twenty-fifth of
// their span within the frame, so that no stage runs along it.
class chart_axes {
 public:
  chart_axes(const element& frame, const std::vector<trace_row>& rows)
      : rows_(rows),
        left_(frame.number("x")),
        width_(frame.number("width")),
        height_(frame.number("height")),
        bottom_(frame.number("y") + height_),
        largest_area_(extent(rows, 0, rows.size()).second) {
    least_log_ = highest_log_ = std::log10(rows.front().temperature);
    for (const trace_row& row : rows) {
      least_log_ = std::min(least_log_, std::log10(row.temperature));
      highest_log_ = std::max(highest_log_, std::log10(row.temperature));
    }
    const double margin = (highest_log_ - least_log_) * 0.04;
    least_log_ -= margin;
    highest_log_ += margin;
  }

  [[nodiscard]] double area_y(double area) const {
    return bottom_ - height_ * area / largest_area_;
  }
  [[nodiscard]] double area_at(double y) const { return (bottom_ - y) / height_ * largest_area_; }
  [[nodiscard]] double temperature_y(double temperature) const {
    return bottom_ - height_ * (std::log10(temperature) - least_log_) / (highest_log_ - least_log_);
  }
  // The row of the step that `x` shows. Steps are 1000 / 20713 of a pixel apart, ten times the
  // rounding of x.
  [[nodiscard]] std::size_t row_at(double x) const {
    const int last = rows_.back().step;
    const auto step = static_cast<int>(std::lround((x - left_) / width_ * last));
    EXPECT_GE(step, 1);
    EXPECT_LE(step, last);
    return static_cast<std::size_t>(std::clamp(step, 1, last) - 1);
  }
  // An area's slack: the rounding of y in area units, and then some.
  [[nodiscard]] double area_slack() const { return 2 * PIXEL_SLACK * largest_area_ / height_; }

 private:
  const std::vector<trace_row>& rows_;
  double left_;
  double width_;
  double height_;
  double bottom_;
  double largest_area_;
  double least_log_ = 0;
  double highest_log_ = 0;
};

const element& the_one(const std::vector<element>& elements, const std::string& name,
                       const std::string& style) {
  const auto found = of_class(elements, name, style);
  EXPECT_EQ(found.size(), 1u) << name << " of class " << style;
  static const element none{};
  return found.empty() ? none : *found[0];
}

// The first row of each column of steps that the current area's curve draws, after checking
// its two points: the column's largest current area and its least.
std::vector<std::size_t> expect_area_columns(const chart_axes& axes,
                                             const std::vector<trace_row>& rows,
                                             const std::vector<point>& points) {
  std::vector<std::size_t> starts;
  EXPECT_GE(points.size(), 200u);
  EXPECT_EQ(points.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    EXPECT_EQ(points[i].x, points[i + 1].x);
    starts.push_back(axes.row_at(points[i].x));
  }
  EXPECT_EQ(starts.front(), 0u);
  for (std::size_t column = 0; column < starts.size(); ++column) {
    const std::size_t end = column + 1 < starts.size() ? starts[column + 1] : rows.size();
    SCOPED_TRACE("column from step " + std::to_string(starts[column] + 1));
    EXPECT_LT(starts[column], end);
    const auto [least, largest] = extent(rows, starts[column], end);
    EXPECT_NEAR(points[2 * column].y, axes.area_y(largest), 2 * PIXEL_SLACK);
    EXPECT_NEAR(points[2 * column + 1].y, axes.area_y(least), 2 * PIXEL_SLACK);
  }
  return starts;
}

// The best area's curve: one point per column, the least area so far where the column ends.
// In a thorough run the last stage keeps a floorplan as its cuts were taken, which may cost
// more than the current one: there the best only never rises and lies at or below the current
// area.
void expect_best_curve(const chart_axes& axes, const std::vector<trace_row>& rows,
                       const std::vector<std::size_t>& starts, const std::vector<point>& points,
                       double initial_area, bool thorough) {
  ASSERT_EQ(points.size(), starts.size());
  double best = initial_area;
  std::size_t next_row = 0;
  for (std::size_t column = 0; column < starts.size(); ++column) {
    SCOPED_TRACE("column from step " + std::to_string(starts[column] + 1));
    EXPECT_EQ(axes.row_at(points[column].x), starts[column]);
    const std::size_t end = column + 1 < starts.size() ? starts[column + 1] : rows.size();
    for (; next_row < end; ++next_row) best = std::min(best, rows[next_row].current_area);
    const double drawn = axes.area_at(points[column].y);
    if (!thorough) {
      EXPECT_NEAR(drawn, best, axes.area_slack());
      continue;
    }
    EXPECT_LE(drawn, extent(rows, starts[column], end).first + axes.area_slack());
    if (column > 0) {
      EXPECT_GE(points[column].y, points[column - 1].y - PIXEL_SLACK);
    }
  }
}

// The temperature's curve: one point per column, its first step's.
void expect_temperature_curve(const chart_axes& axes, const std::vector<trace_row>& rows,
                              const std::vector<std::size_t>& starts,
                              const std::vector<point>& points) {
  ASSERT_EQ(points.size(), starts.size());
  for (std::size_t column = 0; column < starts.size(); ++column) {
    EXPECT_EQ(axes.row_at(points[column].x), starts[column]);
    EXPECT_NEAR(points[column].y, axes.temperature_y(rows[starts[column]].temperature),
                2 * PIXEL_SLACK);
  }
}

// The labels of an axis stand at their values: each label's text, put through `y_of`, gives
// the height of its line (its baseline lies 4 below).
template <typename axis>
void expect_axis_labels(const std::vector<element>& elements, const std::string& style,
                        std::size_t fewest, const axis& y_of) {
  const auto labels = of_class(elements, "text", style);
  EXPECT_GE(labels.size(), fewest) << style;
  for (const element* label : labels) {
    EXPECT_NEAR(label->number("y") - 4, y_of(std::strtod(label->text.c_str(), nullptr)),
                2 * PIXEL_SLACK)
        << style << " " << label->text;
  }
}

// Each curve of the chart read back at its points against the trace, on its axis.
void expect_chart_of_trace(const picture_case& c, const lab_run& result,
                           const std::vector<element>& elements) {
  const std::vector<trace_row> rows = read_trace(result.trace);
  ASSERT_FALSE(rows.empty());
  const chart_axes axes(the_one(elements, "rect", "frame"), rows);
  const std::vector<std::size_t> starts =
      expect_area_columns(axes, rows, points_of(the_one(elements, "polyline", "area")));
  expect_best_curve(axes, rows, starts, points_of(the_one(elements, "polyline", "best")),
                    std::strtod(value_after(result.report, "Initial Cost: ").c_str(), nullptr),
                    c.thorough);
  expect_temperature_curve(axes, rows, starts,
                           points_of(the_one(elements, "polyline", "temperature")));
  expect_axis_labels(elements, "axis area-axis", 3,
                     [&axes](double area) { return axes.area_y(area); });
  expect_axis_labels(elements, "axis temperature-axis", 2,
                     [&axes](double temperature) { return axes.temperature_y(temperature); });
}

class PictureTest : public ProcessTest, public ::testing::WithParamInterface<picture_case> {
 protected:
  lab_run run_lab(const std::string& input, std::vector<std::string> arguments) {
    write_input(input);
    for (const char* option :
         {"--svg", "run.svg", "--placement", "run.csv", "--trace", "run.trace"}) {
      arguments.emplace_back(option);
    }
    const program_output result = run(FLOORPLAN_LAB_EXE, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return {result.out, read_file(work_dir() / "run.svg"), read_file(work_dir() / "run.csv"),
            read_file(work_dir() / "run.trace")};
  }
};

TEST_P(PictureTest, ModulesAndCurvesReadBackAsPlacedAndTraced) {
  const lab_run result = run_lab(GetParam().input, GetParam().arguments);
  const std::vector<element> elements = parse_picture(result.svg);
  expect_modules_where_placed(GetParam(), result, elements);
  expect_chart_of_trace(GetParam(), result, elements);
}

INSTANTIATE_TEST_SUITE_P(Runs, PictureTest, ::testing::ValuesIn(picture_cases()),
                         [](const ::testing::TestParamInfo<picture_case>& run_info) {
                           return std::string(run_info.param.label);
                         });

}  // namespace

}  // namespace floorplan
