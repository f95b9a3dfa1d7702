/*
 * Turns a chosen point of the root's curve into positions by following, from each cut's point, the
 * indices of the two operand points it combines. The topology is in postfix order: the root is the
 * last position, a cut's second operand ends just before it, and first_operand finds where the
 * first one ends. One walk recurses and builds a full placement with its cuts, another loops
 * backwards and records the leaves alone in double, and a third rewrites the operators only.
 */
#include "curve_placement.h"

#include <algorithm>

namespace floorplan {

namespace {

rectangle region_of(long double x, long double y, const shape_point& shape) {
  return {x, y, width_of(shape), height_of(shape)};
}

void choose_cuts(const evaluated_topology& evaluated, std::size_t position, std::size_t point,
                 symbols& topology) {
  const shape_point& shape = (*evaluated.vertices[position].at)[point];
  // A leaf's `first` indexes its own shapes rather than an operand's points, so the walk must end
  // before following it.
  if (shape.cut == 0) return;  // a leaf
  topology[position] = cut_symbol(shape.cut);
  choose_cuts(evaluated, first_operand(evaluated.vertices, position),
              static_cast<std::size_t>(shape.first), topology);
  choose_cuts(evaluated, position - 1, static_cast<std::size_t>(shape.second), topology);
}

}  // namespace

placement curve_placement::place(const evaluated_topology& evaluated, std::size_t chosen) const {
  placement result;
  const shape_point& shape = (*evaluated.vertices.back().at)[chosen];
  result.bounding_box = region_of(0, 0, shape);
  const rectangle extent = place(evaluated, evaluated.topology.size() - 1, chosen, 0, 0, result);
  // The recursion's region is built from the leaves' long double sides, so it replaces the box
  // read from the root's curve.
  if (leaves_.exact_sums()) result.bounding_box = extent;
  return result;
}

rectangle curve_placement::place(const evaluated_topology& evaluated, std::size_t position,
                                 std::size_t point, long double x, long double y,
                                 placement& result) const {
  const shape_point& shape = (*evaluated.vertices[position].at)[point];
  const symbol code = evaluated.topology[position];
  const bool exact_sums = leaves_.exact_sums();
  if (!is_cut_operator(code)) {
    // The leaf's sides as given, which the curve holds as closely as a double can.
    const leaf_shapes& placed = leaves_.leaf(code);
    const leaf_sides& sides = placed.sides[static_cast<std::size_t>(shape.first)];
    result.modules.push_back(
        {placed.name, {x, y, sides.width, sides.height}, shape.first, sides.turned, code});
    // The parent places its second operand from this region, so with exact sums it must carry the
    // same sides as the module just stored.
    return exact_sums ? rectangle{x, y, sides.width, sides.height} : region_of(x, y, shape);
  }
  const std::size_t second = position - 1;
  const std::size_t first = first_operand(evaluated.vertices, position);
  // An index is kept instead of a reference because the recursive calls append to the same vector
  // and may reallocate it. Each cut thus comes before the cuts of its operands.
  const std::size_t index = result.cuts.size();
  result.cuts.push_back({shape.cut, 0, region_of(x, y, shape), {}, {}});
  const rectangle first_region =
      place(evaluated, first, static_cast<std::size_t>(shape.first), x, y, result);
  const corner at = second_operand_corner(shape.cut, first_region);
  const rectangle second_region =
      place(evaluated, second, static_cast<std::size_t>(shape.second), at.x, at.y, result);
  placed_cut& cut = result.cuts[index];
  cut.first = first_region;
  cut.second = second_region;
  if (exact_sums) {
    // The far edge of the wider reach, less the corner: from x = 2, operands spanning 2 to 5 and 5
    // to 9 give max(5, 9) - 2 = 7.
    cut.region.width =
        std::max(first_region.x + first_region.width, second_region.x + second_region.width) - x;
    cut.region.height =
        std::max(first_region.y + first_region.height, second_region.y + second_region.height) - y;
  }
  // Added only now, when the cut holds both operands' regions and its own final size.
  result.dead_area += dead_area(cut);
  return cut.region;
}

curve_placement::leaves_box curve_placement::place_leaves(const evaluated_topology& evaluated,
                                                          std::size_t chosen,
                                                          std::vector<leaf_spot>& spots) {
  const symbols& topology = evaluated.topology;
  const std::vector<curve_vertex>& vertices = evaluated.vertices;
  const std::size_t length = topology.size();
  spots.resize(leaves_.size());
  // Values left by an earlier call do no harm: a cut lies after its operands, so the backward loop
  // writes each position's point and corner before reading them.
  spot_point_.resize(length);
  spot_corner_.resize(length);
  spot_point_[length - 1] = chosen;
  spot_corner_[length - 1] = {0, 0};
  // From the root down: a cut's operands lie after it, read backwards, and each takes the
  // point of its curve that the cut's point combines.
  for (std::size_t position = length; position-- > 0;) {
    const shape_point& shape = (*vertices[position].at)[spot_point_[position]];
    const auto [x, y] = spot_corner_[position];
    const symbol code = topology[position];
    if (!is_cut_operator(code)) {
      const auto number = static_cast<std::size_t>(code);
      const bool turned = leaves_.turned(number, static_cast<std::size_t>(shape.first));
      // The sides come from the curve's shape in double, not from the leaf table as in place().
      spots[number] = {{x, y}, {shape.width, shape.height}, turned};
      continue;
    }
    const std::size_t first = first_operand(vertices, position);
    spot_point_[first] = static_cast<std::size_t>(shape.first);
    spot_point_[position - 1] = static_cast<std::size_t>(shape.second);
    spot_corner_[first] = {x, y};
    const shape_point& first_shape = (*vertices[first].at)[static_cast<std::size_t>(shape.first)];
    // The second operand lies beside the first or above it: its corner moves by the first's
    // width or height, each times 1 or 0, which is exact either way.
    const double beside = shape.cut == cut_character(SIDE_BY_SIDE_CUT) ? 1 : 0;
    // With a first operand 3 wide and 2 high at (1, 1), a side-by-side cut puts the second at (4,
    // 1), the other cut at (1, 3).
    spot_corner_[position - 1] = {x + first_shape.width * beside,
                                  y + first_shape.height * (1 - beside)};
  }
  const shape_point& root = (*vertices.back().at)[chosen];
  return {root.width, root.height};
}

symbols chosen_cuts(const evaluated_topology& evaluated, std::size_t chosen) {
  // Works on a copy, so `evaluated` keeps its operators; leaf symbols and the length stay the
  // same.
  symbols topology = evaluated.topology;
  choose_cuts(evaluated, evaluated.topology.size() - 1, chosen, topology);
  return topology;
}

}  // namespace floorplan
