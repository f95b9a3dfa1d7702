#include "give_up_bound.h"

#include <algorithm>

namespace floorplan {

bool give_up_bound::keep_within(const std::vector<shape_point>& operand, double outside,
                                const fixed_outline& aim, std::vector<shape_point>& into) const {
  // Whatever floorplan holds a shape takes its area and at least the least area of what lies
  // outside it. And its cost, within the aspect bounds or penalised beyond them, is at least
  // the area of the smallest rectangle within them that holds the shape: its longer side, by
  // the shorter side or half the longer one, whichever is more.
  // Aimed at an outline, its cost is at least the area of the box that holds both the shape
  // and the outline.
  const auto give_up_above = static_cast<double>(above_);
  const bool aimed = aim.width > 0;
  const auto aim_width = static_cast<double>(aim.width);
  const auto aim_height = static_cast<double>(aim.height);
  into.clear();
  for (const shape_point& point : operand) {
    if (point.width * point.height + outside > give_up_above) continue;
    if (aimed) {
      if (std::max(point.width, aim_width) * std::max(point.height, aim_height) <= give_up_above) {
        into.push_back(point);
      }
      continue;
    }
    const double longer = std::max(point.width, point.height);
    const double shorter = std::min(point.width, point.height);
    if (longer * std::max(shorter, longer / 2) <= give_up_above) into.push_back(point);
  }
  return !into.empty();
}

}  // namespace floorplan
