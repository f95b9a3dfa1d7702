#include "curve_walks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

namespace floorplan {

namespace {

// The even picks of a thinning of `count` shapes to `most` (the least shapes apart), in
// increasing order, written to `picks`: spread by their place along the curve, which follows
// where its shapes crowd, the ends among them; the first half rounded to the nearest place, the
// second half as its mirror, so that the picks of a curve's mirror image are the mirror image of
// its picks.
void even_picks(std::size_t count, std::size_t most, std::vector<std::size_t>& picks) {
  const std::size_t intervals = most - 3;
  picks.clear();
  for (std::size_t k = 0; 2 * k <= intervals; ++k) {
    const std::size_t pick = (2 * k * (count - 1) + intervals) / (2 * intervals);
    picks.push_back(pick);
    picks.push_back(count - 1 - pick);
  }
  std::sort(picks.begin(), picks.end());
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
}

// Curves of the search are thinned to few shapes, many times a move: their even picks, the same
// for every curve of a count, are kept by count (up to a bound of this many shapes).
constexpr std::size_t MOST_TABLED_PICKS = 128;

// The even picks of `count` shapes thinned to `most`: for a `most` of at most MOST_TABLED_PICKS,
// from this thread's table, made once for each count; else made in `scratch`.
const std::vector<std::size_t>& tabled_picks(std::size_t count, std::size_t most,
                                             std::vector<std::size_t>& scratch) {
  if (most > MOST_TABLED_PICKS) {
    even_picks(count, most, scratch);
    return scratch;
  }
  thread_local std::size_t tabled_most = 0;
  thread_local std::vector<std::vector<std::size_t>> table;
  if (tabled_most != most) {
    table.clear();
    tabled_most = most;
  }
  if (table.size() <= count) table.resize(count + 1);
  std::vector<std::size_t>& picks = table[count];
  if (picks.empty()) even_picks(count, most, picks);
  return picks;
}

}  // namespace

std::size_t thin_points(shape_point* points, std::size_t count, std::size_t most,
                        std::vector<std::size_t>& scratch) {
  if (count == 0) return 0;
  double least = points[0].width * points[0].height;
  for (std::size_t k = 1; k < count; ++k) {
    least = std::min(least, points[k].width * points[k].height);
  }
  return thin_points(points, count, most, least, scratch);
}

std::size_t thin_points(shape_point* points, std::size_t count, std::size_t most, double least,
                        std::vector<std::size_t>& scratch) {
  if (count <= most) return count;
  // The first and the last shape of least area, where shapes tie: a product of sides is the
  // same either way round.
  const auto area = [points](std::size_t k) { return points[k].width * points[k].height; };
  std::size_t first_least = 0;
  while (first_least + 1 < count && area(first_least) != least) ++first_least;
  std::size_t last_least = count - 1;
  while (last_least > first_least && area(last_least) != least) --last_least;
  assert(area(first_least) == least && area(last_least) == least);
  // The even picks and the least shapes, in increasing order, each once: each pick lies at or
  // after where it goes.
  const std::array<std::size_t, 2> leasts{first_least, last_least};
  std::size_t next_least = 0;
  std::size_t kept = 0;
  std::size_t last_kept = count;
  const auto keep = [&](std::size_t pick) {
    if (pick == last_kept) return;
    points[kept++] = points[pick];
    last_kept = pick;
  };
  for (const std::size_t pick : tabled_picks(count, most, scratch)) {
    while (next_least < leasts.size() && leasts[next_least] <= pick) keep(leasts[next_least++]);
    keep(pick);
  }
  while (next_least < leasts.size()) keep(leasts[next_least++]);
  return kept;
}

}  // namespace floorplan
