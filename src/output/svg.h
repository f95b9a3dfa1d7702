// The lab's picture of a run, as one self-contained SVG document (no script, no outside
// resource): the initial and the ending floorplan side by side at one scale, each module a
// labelled rectangle (turned ones marked), dead space hatched, a caption under each floorplan,
// and under both the current and the best area over the steps with the temperature on a
// second axis.
#ifndef FLOORPLAN_SVG_H_
#define FLOORPLAN_SVG_H_

#include <ostream>
#include <string>

#include "run_record.h"

// `title` heads the picture (the input's name, say).
void write_svg(const run_recorder& run, const std::string& title, std::ostream& out);

// `text` with the five characters that XML reserves written as references.
std::string xml_escaped(const std::string& text);

#endif  // FLOORPLAN_SVG_H_
