// A topology as the shape curves have evaluated it: by position, the subtree that ends there,
// its curve and where it starts. The evaluation writes it; the placement reads it.
#ifndef FLOORPLAN_CURVE_VERTEX_H_
#define FLOORPLAN_CURVE_VERTEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shape_leaves.h"
#include "topology.h"

namespace floorplan {

// The subtree that ends at a position of an evaluated topology.
struct curve_vertex {
  const std::vector<shape_point>* at = nullptr;  // its curve
  double area = 0;                               // the area of its modules
  double least = 0;                              // the least area of its curve's shapes
  // Where it starts: 32 bits make a vertex 32 bytes, which evaluations copy by the hundred.
  std::uint32_t start = 0;
  int cell = -1;  // the cell of the curve store that holds a cut's curve; -1 for a leaf
};

// Where the first operand of the cut at `cut` ends: its second operand ends just before the
// cut, and the first just before the second's start.
inline std::size_t first_operand(const std::vector<curve_vertex>& vertices, std::size_t cut) {
  return vertices[cut - 1].start - 1;
}

// An evaluated topology: its symbols and its vertices, by position.
struct evaluated_topology {
  const symbols& topology;
  const std::vector<curve_vertex>& vertices;
};

}  // namespace floorplan

#endif  // FLOORPLAN_CURVE_VERTEX_H_
