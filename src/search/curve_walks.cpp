#include "curve_walks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

std::size_t thin_points(shape_point* points, std::size_t count, std::size_t most,
                        std::vector<std::size_t>& picks) {
  if (count <= most) return count;
  // The least area, first and last where shapes tie: a product of sides is the same either
  // way round.
  std::size_t first_least = 0;
  std::size_t last_least = 0;
  double least = points[0].width * points[0].height;
  for (std::size_t k = 1; k < count; ++k) {
    const double area = points[k].width * points[k].height;
    if (area < least) {
      least = area;
      first_least = last_least = k;
    } else if (area == least) {
      last_least = k;
    }
  }
  // Evenly spread by their place along the curve, which follows where its shapes crowd, the
  // ends among them: the first half rounded to the nearest place, the second half as its
  // mirror, so that the picks of a curve's mirror image are the mirror image of its picks.
  const std::size_t intervals = most - 3;
  picks.clear();
  for (std::size_t k = 0; 2 * k <= intervals; ++k) {
    const std::size_t pick = (2 * k * (count - 1) + intervals) / (2 * intervals);
    picks.push_back(pick);
    picks.push_back(count - 1 - pick);
  }
  picks.push_back(first_least);
  picks.push_back(last_least);
  std::sort(picks.begin(), picks.end());
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
  // In increasing order, each pick lies at or after where it goes.
  for (std::size_t k = 0; k < picks.size(); ++k) points[k] = points[picks[k]];
  return picks.size();
}
