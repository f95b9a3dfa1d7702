/*
 * Writes a placement as CSV, one row per placed module, in the order layout.modules holds them.
 */
#include "placement_table.h"

#include <string>

#include "csv.h"

namespace floorplan {

void write_placement_table(const placement& layout, std::ostream& out,
                           const std::vector<std::string>* block_names) {
  out << "name,x,y,width,height,turned\n";
  for (const placed_module& module : layout.modules) {
    // The block number indexes the names without a range check, so block_names needs an entry for
    // every module's block.
    const std::string name = block_names != nullptr
                                 ? (*block_names)[static_cast<std::size_t>(module.block)]
                                 : std::string(1, module.name);
    out << csv_field(name) << ',' << csv_number(module.shape.x) << ',' << csv_number(module.shape.y)
        << ',' << csv_number(module.shape.width) << ',' << csv_number(module.shape.height) << ','
        << (module.turned ? 1 : 0) << '\n';
  }
}

}  // namespace floorplan
