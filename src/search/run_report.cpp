/*
 * Writes a run's results as text, judging the ending floorplan by its placement's bounding box. A
 * failed write leaves the stream's error state set, so report_written, called last, answers for
 * every earlier line with one check.
 */
#include "run_report.h"

#include <iomanip>

#include "shape_curve.h"

namespace floorplan {

void write_initial_report(std::ostream& out, const std::string& topology, long double cost) {
  out << std::endl;
  out << "Initial Topology: " << topology << std::endl;
  out << "Initial Cost: " << cost << std::endl;
  out << std::endl;
}

void write_ending_report(std::ostream& out, const std::string& topology, long double cost) {
  out << "Ending Topology: " << topology << std::endl;
  out << "Ending Cost: " << cost << std::endl;
  out << std::endl;
}

bool report_written(std::ostream& out, const std::string& program, std::ostream& err) {
  // Flushed before the test, since an error may show only when buffered text goes out.
  out.flush();
  if (out) return true;
  err << program << ": the report could not be written to standard output" << std::endl;
  return false;
}

bool fits_outline(const fixed_outline& outline, const placement& layout) {
  // Compared exactly, without the margin of 1e-9 of each side that outline_measure grants.
  return layout.bounding_box.width <= outline.width && layout.bounding_box.height <= outline.height;
}

void write_dead_space_report(long double block_area, const placement& layout,
                             const std::optional<long double>& wirelength, std::ostream& out) {
  const long double box_area = layout.bounding_box.width * layout.bounding_box.height;
  // Blocks of 90 in a box of 10 by 12 give 100 * (120 - 90) / 120 = 25; a box of no area gives 0
  // instead of a division by zero.
  const long double dead = box_area > 0 ? 100 * (box_area - block_area) / box_area : 0;
  // Notation and precision persist on a stream, so both return to the defaults for later numbers.
  out << "Dead space: " << std::fixed << std::setprecision(2) << dead << " %" << std::defaultfloat
      << std::setprecision(6) << std::endl;
  if (wirelength) out << "Wirelength (HPWL): " << *wirelength << std::endl;
}

void write_outline_report(const fixed_outline& outline, const placement& layout,
                          std::ostream& out) {
  out << "Outline: " << outline.width << " x " << outline.height << std::endl;
  const rectangle& extent = layout.bounding_box;
  if (fits_outline(outline, layout)) {
    out << "Fits: yes" << std::endl;
  } else {
    out << "Fits: no (" << extent.width << " x " << extent.height << ")" << std::endl;
  }
}

void write_aspect_report(const aspect_bounds& bounds, const placement& layout, std::ostream& out) {
  const long double ratio = layout.bounding_box.width / layout.bounding_box.height;
  if (bounds.within(ratio)) return;
  // With a high bound of 2, a ratio of 3 gives a penalty of 1.5 squared, 2.25.
  out << "Aspect ratio: " << ratio << ", beyond the bounds " << bounds.low << " to " << bounds.high
      << ": the Ending Cost is the area times a penalty of " << aspect_penalty(ratio, bounds)
      << " (see --aspect)" << std::endl;
}

}  // namespace floorplan
