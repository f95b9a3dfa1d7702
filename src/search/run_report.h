// The report a run prints, in one place: its initial and ending floorplans, the lines a
// benchmark's run adds after them (dead space, wirelength, the outline or the aspect ratio),
// and the check that the whole of it reached standard output. Every line is flushed.
#ifndef FLOORPLAN_RUN_REPORT_H_
#define FLOORPLAN_RUN_REPORT_H_

#include <iostream>
#include <optional>
#include <string>

#include "placement.h"
#include "shape_limits.h"

namespace floorplan {

struct fixed_outline;

// The report's two halves: an empty line, the initial topology and cost and an empty line;
// then the ending topology and cost and an empty line.
void write_initial_report(std::ostream& out, const std::string& topology, long double cost);
void write_ending_report(std::ostream& out, const std::string& topology, long double cost);

// Whether the floorplan of `layout` lies inside `outline`, sides equal included.
bool fits_outline(const fixed_outline& outline, const placement& layout);

// The line on the dead space of the ending floorplan `layout` (the share of its bounding box
// that the blocks' `block_area` leaves, in percent with two decimals), and with a `wirelength`
// the line on it.
void write_dead_space_report(long double block_area, const placement& layout,
                             const std::optional<long double>& wirelength, std::ostream& out);

// The lines on the outline: its sides, and whether the ending floorplan `layout` fits, or how
// large it is when it does not.
void write_outline_report(const fixed_outline& outline, const placement& layout, std::ostream& out);

// The line on an ending floorplan `layout` beyond the aspect `bounds`, whose Ending Cost is
// then its area times the penalty; nothing within them. Aimed at an outline, the cost holds
// no such penalty, and the report no such line.
void write_aspect_report(const aspect_bounds& bounds, const placement& layout, std::ostream& out);

// Flushes the report on `out`. When any of it could not be written (a closed or full standard
// output), says so in one line on `err`, headed by `program`, and returns false.
bool report_written(std::ostream& out, const std::string& program, std::ostream& err = std::cerr);

}  // namespace floorplan

#endif  // FLOORPLAN_RUN_REPORT_H_
