// The placement as a CSV table: the header name,x,y,width,height,turned and one row per module
// in the order of the topology. Numbers read back to the same long double; turned is 1 or 0.
#ifndef FLOORPLAN_PLACEMENT_TABLE_H_
#define FLOORPLAN_PLACEMENT_TABLE_H_

#include <ostream>
#include <string>
#include <vector>

#include "placement.h"

namespace floorplan {

// With `block_names`, each module is named by its block's number there (a floorplan of numbered
// blocks); else by its own name.
void write_placement_table(const placement& layout, std::ostream& out,
                           const std::vector<std::string>* block_names = nullptr);

}  // namespace floorplan

#endif  // FLOORPLAN_PLACEMENT_TABLE_H_
