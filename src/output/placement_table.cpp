#include "placement_table.h"

#include <string>

#include "csv.h"

void write_placement_table(const placement& layout, std::ostream& out) {
  out << "name,x,y,width,height,turned\n";
  for (const placed_module& module : layout.modules) {
    out << csv_field(std::string(1, module.name)) << ',' << csv_number(module.shape.x) << ','
        << csv_number(module.shape.y) << ',' << csv_number(module.shape.width) << ','
        << csv_number(module.shape.height) << ',' << (module.turned ? 1 : 0) << '\n';
  }
}
