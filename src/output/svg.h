// The lab's picture of a run, as one self-contained SVG document (no script, no outside
// resource): the initial and the ending floorplan side by side at one scale, each module a
// labelled rectangle (turned ones marked), dead space hatched, a caption under each floorplan,
// and under both the current and the best area over the steps with the temperature on a
// second axis.
#ifndef FLOORPLAN_SVG_H_
#define FLOORPLAN_SVG_H_

#include <ostream>
#include <string>
#include <vector>

#include "run_record.h"

// `title` heads the picture (the input's name, say). With `block_names`, each module is a
// numbered block named there: its name is its rectangle's tooltip (<title>) and its label only
// where the label fits, and a long topology is cut short in the caption.
void write_svg(const run_recorder& run, const std::string& title, std::ostream& out,
               const std::vector<std::string>* block_names = nullptr);

// `text` with the five characters that XML reserves written as references.
std::string xml_escaped(const std::string& text);

#endif  // FLOORPLAN_SVG_H_
