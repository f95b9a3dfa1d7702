#include "html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "html_page.h"
#include "svg.h"

namespace floorplan {

void replay_recorder::started(const floorplan_view& /*initial*/) {
  gap_ = 1;
  frames_.clear();
}

void replay_recorder::reported_so_far(int step, const floorplan_view& floorplan) {
  frames_.push_back(
      {step, floorplan.area,
       floorplan.layout != nullptr ? *floorplan.layout : place_floorplan(*floorplan.root),
       floorplan.topology});
  if (frames_.size() <= most_frames_) return;
  // The frames stand every gap_ steps from gap_ on: those at the odd multiples go.
  gap_ *= 2;
  std::vector<frame> kept;
  kept.reserve(most_frames_);
  for (frame& each : frames_) {
    if (each.step % gap_ == 0) kept.push_back(std::move(each));
  }
  frames_.swap(kept);
}

std::string json_string(const std::string& text) {
  // A byte of a name that is not UTF-8 is taken as the Latin-1 character of its code, as the
  // picture takes it.
  const bool utf8 = is_utf8(text);
  std::string quoted = "\"";
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (character == '"' || character == '\\') {
      quoted += '\\';
      quoted += character;
    } else if (code < 0x20 || code == 0x7f || (code >= 0x80 && !utf8) || character == '<' ||
               character == '>' || character == '&') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      quoted += escape;
    } else {
      quoted += character;
    }
  }
  return quoted + "\"";
}

namespace {

// A number of the page's data: seven significant digits, enough to tell blocks apart on any
// zoom a screen shows; null where there is none.
std::string json_number(long double value) {
  if (!std::isfinite(value)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.7Lg", value);
  return text;
}

std::size_t number_of(const placed_module& module);

// The names of the page's blocks: a benchmark's, or by its code the letter of each module that
// the run placed.
std::vector<std::string> names_of(const page_contents& contents, const run_recorder& run) {
  if (!contents.names.empty()) return contents.names;
  std::vector<std::string> names(256);
  for (const recorded_floorplan* floorplan : {&run.initial(), &run.ending()}) {
    for (const placed_module& module : floorplan->layout.modules) {
      names[number_of(module)] = std::string(1, module.name);
    }
  }
  return names;
}

std::size_t number_of(const placed_module& module) {
  return module.block >= 0 ? static_cast<std::size_t>(module.block)
                           : static_cast<std::size_t>(static_cast<unsigned char>(module.name));
}

// A placement as the page reads it: its bounding box's sides and, for each module, its number, its
// lower-left corner, its sides and whether it is turned.
void write_layout(const placement& layout, std::ostream& out) {
  out << "{\"w\":" << json_number(layout.bounding_box.width)
      << ",\"h\":" << json_number(layout.bounding_box.height) << ",\"b\":[";
  bool first = true;
  for (const placed_module& module : layout.modules) {
    out << (first ? "" : ",") << number_of(module) << ',' << json_number(module.shape.x) << ','
        << json_number(module.shape.y) << ',' << json_number(module.shape.width) << ','
        << json_number(module.shape.height) << ',' << (module.turned ? 1 : 0);
    first = false;
  }
  out << "]}";
}

// The replay: the initial floorplan at step 0, the frames kept, the ending floorplan at the
// last step. A floorplan the same as the one before is written once and named by its index.
void write_replay(const run_recorder& run, const replay_recorder& replay, std::ostream& out) {
  const int last_step = run.curve().empty() ? 0 : run.curve().back().step;
  struct shown {
    int step;
    long double cost;
    const placement* layout;
    const std::string* topology;
  };
  std::vector<shown> frames = {
      {0, run.initial().area, &run.initial().layout, &run.initial().topology}};
  for (const replay_recorder::frame& each : replay.frames()) {
    if (each.step < last_step)
      frames.push_back({each.step, each.cost, &each.layout, &each.topology});
  }
  frames.push_back({last_step, run.ending().area, &run.ending().layout, &run.ending().topology});
  out << "\"layouts\":[";
  std::vector<std::size_t> layout_of;
  std::size_t layouts = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0 && *frames[i].topology == *frames[i - 1].topology &&
        frames[i].cost == frames[i - 1].cost) {
      layout_of.push_back(layout_of.back());
      continue;
    }
    if (layouts > 0) out << ",\n";
    write_layout(*frames[i].layout, out);
    layout_of.push_back(layouts++);
  }
  out << "],\n\"frames\":[";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    out << (i > 0 ? "," : "") << "[" << frames[i].step << ',' << json_number(frames[i].cost) << ','
        << layout_of[i] << ']';
  }
  out << "]";
}

// Most points of the run's curve on the page: each the least and the largest current cost of
// its steps, the best after them, the least and the largest temperature, and whether any packed.
constexpr std::size_t CURVE_POINTS = 800;
// Stage boundaries are marked only for a run of fewer stages than this: the classic run's
// temperature falls on every step.
constexpr std::size_t MOST_MARKED_STAGES = 400;

void write_curve(const std::vector<step_point>& curve, std::ostream& out) {
  const chart_axes axes = axes_of(curve);
  out << R"("axes":{"log":)" << (axes.logarithmic_cost ? "true" : "false") << ",\"cost\":["
      << json_number(axes.cost_low) << ',' << json_number(axes.cost_high) << "],\"temperature\":["
      << json_number(axes.temperature_low) << ',' << json_number(axes.temperature_high)
      << "]},\n\"curve\":[";
  const std::size_t per_point =
      std::max<std::size_t>(1, (curve.size() + CURVE_POINTS - 1) / CURVE_POINTS);
  for (std::size_t start = 0; start < curve.size(); start += per_point) {
    const std::size_t end = std::min(curve.size(), start + per_point);
    long double low = HUGE_VALL;
    long double high = -HUGE_VALL;
    long double coldest = HUGE_VALL;
    long double hottest = -HUGE_VALL;
    bool packing = false;
    for (std::size_t i = start; i < end; ++i) {
      if (std::isfinite(curve[i].current_area)) {
        low = std::min(low, curve[i].current_area);
        high = std::max(high, curve[i].current_area);
      }
      coldest = std::min(coldest, curve[i].temperature);
      hottest = std::max(hottest, curve[i].temperature);
      packing = packing || curve[i].packing;
    }
    out << (start > 0 ? "," : "") << '[' << curve[end - 1].step << ',' << json_number(low) << ','
        << json_number(high) << ',' << json_number(curve[end - 1].best_area) << ','
        << json_number(coldest) << ',' << json_number(hottest) << ',' << (packing ? 1 : 0) << ']';
  }
  out << "],\n\"stages\":[";
  std::vector<int> stages;
  for (std::size_t i = 1; i < curve.size() && stages.size() <= MOST_MARKED_STAGES; ++i) {
    if (curve[i].temperature != curve[i - 1].temperature) stages.push_back(curve[i].step);
  }
  if (stages.size() <= MOST_MARKED_STAGES) {
    for (std::size_t i = 0; i < stages.size(); ++i) out << (i > 0 ? "," : "") << stages[i];
  }
  out << "]";
}

void write_pins(const std::vector<page_pin>& pins, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < pins.size(); ++i) {
    out << (i > 0 ? "," : "") << pins[i].block << ',' << json_number(pins[i].at.x) << ','
        << json_number(pins[i].at.y);
  }
  out << ']';
}

void write_starts(const page_contents& contents, std::ostream& out) {
  out << "\"starts\":[";
  for (std::size_t i = 0; i < contents.starts.size(); ++i) {
    const page_start& start = contents.starts[i];
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", start.seconds);
    out << (i > 0 ? ",\n" : "") << '[' << start.seed << ',' << json_number(start.choice_cost) << ','
        << json_number(start.area) << ',' << json_number(start.wirelength) << ','
        << (start.fits ? "true" : "false") << ',' << seconds << ']';
  }
  out << "],\"reported\":" << contents.reported;
}

void write_data(const run_recorder& run, const replay_recorder& replay,
                const page_contents& contents, std::ostream& out) {
  out << "{\"title\":" << json_string(contents.title)
      << ",\n\"report\":" << json_string(contents.report) << ",\n\"names\":[";
  const std::vector<std::string> names = names_of(contents, run);
  for (std::size_t i = 0; i < names.size(); ++i) {
    out << (i > 0 ? "," : "") << json_string(names[i]);
  }
  out << "],\n\"weighted\":" << (contents.weighted ? "true" : "false") << ",\n\"outline\":";
  if (contents.fixed_outline) {
    out << '[' << json_number(contents.fixed_outline->width) << ','
        << json_number(contents.fixed_outline->height) << ']';
  } else {
    out << "null";
  }
  out << ",\n\"terminals\":";
  write_pins(contents.terminals, out);
  out << ",\n\"nets\":[";
  for (std::size_t i = 0; i < contents.nets.size(); ++i) {
    if (i > 0) out << ',';
    write_pins(contents.nets[i], out);
  }
  out << "],\n";
  write_replay(run, replay, out);
  out << ",\n";
  write_curve(run.curve(), out);
  out << ",\n";
  write_starts(contents, out);
  out << "}";
}

// A toggle for what the page has none of (the pads, nets or outline of a module file's run) is
// hidden: the script still reads it, but a user sees no control that does nothing.
void write_toggle(std::ostream& out, const char* id, const char* label, bool shown) {
  out << "<label" << (shown ? "" : R"( hidden="hidden")") << R"(><input id=")" << id
      << R"(" type="checkbox" checked="checked"/> )" << label << "</label>\n";
}

}  // namespace

void write_html(const run_recorder& run, const replay_recorder& replay,
                const page_contents& contents, std::ostream& out) {
  out << PAGE_HEAD << "<title>" << xml_escaped(contents.title) << "</title>\n"
      << PAGE_STYLE << "</head>\n"
      << PAGE_BODY;
  write_toggle(out, "show-pads", "pads", !contents.terminals.empty());
  write_toggle(out, "show-nets", "nets", !contents.nets.empty());
  write_toggle(out, "show-outline", "outline", contents.fixed_outline.has_value());
  out << PAGE_BODY_REST << R"(<script type="application/json" id="run-data">)";
  write_data(run, replay, contents, out);
  out << "</script>\n" << PAGE_SCRIPT << "</body>\n</html>\n";
}

}  // namespace floorplan
