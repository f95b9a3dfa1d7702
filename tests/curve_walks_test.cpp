#include "curve_walks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace floorplan {

namespace {

using shape = std::pair<double, double>;

// A random curve of up to `most` shapes: integer sides, so that sums are exact, in increasing
// width and strictly decreasing height.
std::vector<shape_point> random_curve(std::mt19937& random, int most) {
  std::uniform_int_distribution<int> side(1, 40);
  std::set<shape> front;
  const int count = std::uniform_int_distribution<int>(1, most)(random);
  for (int k = 0; k < count; ++k) front.emplace(side(random), side(random));
  std::vector<shape_point> curve;
  for (const shape& each : front) {
    if (!curve.empty() && each.second >= curve.back().height) continue;
    curve.push_back({each.first, each.second, static_cast<int>(curve.size()), -1});
  }
  return curve;
}

// The shapes of `all` that no other beats in both dimensions (one of each tie), in increasing
// width: what a walk must make, reckoned the plain way.
std::vector<shape> front_of(std::vector<shape> all) {
  std::sort(all.begin(), all.end());
  std::vector<shape> front;
  for (const shape& each : all) {
    if (front.empty() || each.second < front.back().second) front.push_back(each);
  }
  return front;
}

std::vector<shape> every_combination(const std::vector<shape_point>& first,
                                     const std::vector<shape_point>& second, char cut) {
  std::vector<shape> all;
  for (const shape_point& a : first) {
    for (const shape_point& b : second) {
      all.push_back(cut == 'V' ? shape{a.width + b.width, std::max(a.height, b.height)}
                               : shape{std::max(a.width, b.width), a.height + b.height});
    }
  }
  return all;
}

double least_area(const std::vector<shape>& shapes) {
  double least = shapes.front().first * shapes.front().second;
  for (const shape& each : shapes) least = std::min(least, each.first * each.second);
  return least;
}

// What a walk made, in increasing width, each shape checked against the operands' points it
// names: the combination of those two is the shape itself.
std::vector<shape> checked_shapes(std::vector<shape_point> made,
                                  const std::vector<shape_point>& first,
                                  const std::vector<shape_point>& second) {
  std::sort(made.begin(), made.end(),
            [](const shape_point& a, const shape_point& b) { return a.width < b.width; });
  std::vector<shape> shapes;
  for (const shape_point& point : made) {
    const shape_point& a = first.at(static_cast<std::size_t>(point.first));
    const shape_point& b = second.at(static_cast<std::size_t>(point.second));
    const shape combined = point.cut == 'V'
                               ? shape{a.width + b.width, std::max(a.height, b.height)}
                               : shape{std::max(a.width, b.width), a.height + b.height};
    EXPECT_EQ(combined, shape(point.width, point.height));
    shapes.emplace_back(point.width, point.height);
  }
  return shapes;
}

// Each walk, and the merge of both, makes exactly the front of every combination of its
// operands' shapes, names the shapes it combines, and gives the least area of what it makes,
// against the plain reckoning over every pair. Fails when a walk steps past the wrong shape,
// keeps a beaten one, or reckons its least area from part of its shapes.
TEST(CurveWalksTest, WalksMakeTheFrontOfEveryCombination) {
  enum class walk { side_by_side, stacked, both_ways };
  struct walk_case {
    const char* label;
    walk kind;
  };
  const walk_case cases[] = {
      {"side by side", walk::side_by_side},
      {"stacked", walk::stacked},
      {"both ways", walk::both_ways},
  };
  std::mt19937 random(5);
  for (const walk_case& each : cases) {
    SCOPED_TRACE(each.label);
    for (int trial = 0; trial < 300; ++trial) {
      const std::vector<shape_point> first = random_curve(random, 8);
      const std::vector<shape_point> second = random_curve(random, 8);
      std::vector<shape_point> room(4 * (first.size() + second.size()));
      double least = -1;
      std::vector<shape_point> made;
      std::vector<shape> all;
      if (each.kind == walk::side_by_side) {
        made.assign(room.data(), combine_side_by_side(first, second, room.data(), least));
        all = every_combination(first, second, 'V');
      } else if (each.kind == walk::stacked) {
        made.assign(room.data(), combine_stacked(first, second, room.data(), least));
        all = every_combination(first, second, 'H');
      } else {
        double unused = 0;
        shape_point* const side_end = combine_side_by_side(first, second, room.data(), unused);
        shape_point* const stacked_end = combine_stacked(first, second, side_end, unused);
        shape_point* const merged = room.data() + 2 * (first.size() + second.size());
        least = HUGE_VAL;  // the merge lowers it
        made.assign(merged, merge_both_ways(room.data(), side_end, stacked_end, merged, least));
        all = every_combination(first, second, 'V');
        const std::vector<shape> stacked = every_combination(first, second, 'H');
        all.insert(all.end(), stacked.begin(), stacked.end());
      }
      const std::vector<shape> front = front_of(all);
      ASSERT_EQ(checked_shapes(made, first, second), front) << "trial " << trial;
      EXPECT_EQ(least, least_area(front)) << "trial " << trial;
    }
  }
}

// Thinning a curve keeps at most the number asked (the searches ask an even number), its two
// ends and every shape of least area, in their order, and keeps the mirror image of a curve's
// picks for its mirror image (the shapes turned, in reverse), as the turns of subtrees rely on.
// A curve of no more than that many shapes stays whole.
TEST(CurveWalksTest, ThinningKeepsTheEndsTheLeastAreaAndItsMirror) {
  struct thin_case {
    const char* label;
    std::size_t count;
    std::size_t most;
    std::size_t first_least;  // the two shapes of least area, tied
    std::size_t last_least;
  };
  const thin_case cases[] = {
      {"as many as the bound", 12, 12, 3, 7}, {"one more", 13, 12, 3, 7},
      {"many more", 200, 40, 65, 131},        {"a small bound", 30, 6, 9, 19},
      {"an odd count", 101, 10, 32, 65},      {"ties next to each other", 60, 9, 20, 21},
  };
  // Along the hyperbola of this area, every shape of integer sides lies just above it, but
  // where a width divides it.
  constexpr double hyperbola = 720720;
  for (const thin_case& each : cases) {
    SCOPED_TRACE(each.label);
    std::vector<shape_point> curve;
    for (std::size_t k = 0; k < each.count; ++k) {
      const double width = 1.0 + static_cast<double>(k);
      const bool least = k == each.first_least || k == each.last_least;
      const double height = std::floor(hyperbola / width) + (least ? 0 : 1);
      curve.push_back({width, height, static_cast<int>(k), -1});
    }
    std::vector<shape_point> mirror(curve.rbegin(), curve.rend());
    for (shape_point& point : mirror) std::swap(point.width, point.height);

    std::vector<std::size_t> picks;
    std::vector<shape_point> thinned = curve;
    const std::size_t kept = thin_points(thinned.data(), thinned.size(), each.most, picks);
    thinned.resize(kept);
    std::vector<shape_point> thinned_mirror = mirror;
    thinned_mirror.resize(thin_points(thinned_mirror.data(), mirror.size(), each.most, picks));

    EXPECT_LE(kept, each.most);
    if (each.count <= each.most) {
      EXPECT_EQ(kept, each.count);
    }
    EXPECT_EQ(thinned.front().first, curve.front().first);
    EXPECT_EQ(thinned.back().first, curve.back().first);
    std::vector<int> kept_points;
    kept_points.reserve(thinned.size());
    for (const shape_point& point : thinned) kept_points.push_back(point.first);
    EXPECT_TRUE(std::is_sorted(kept_points.begin(), kept_points.end()));
    for (const std::size_t least : {each.first_least, each.last_least}) {
      EXPECT_NE(std::find(kept_points.begin(), kept_points.end(), static_cast<int>(least)),
                kept_points.end())
          << least;
    }
    ASSERT_EQ(thinned_mirror.size(), kept);
    for (std::size_t k = 0; k < kept; ++k) {
      EXPECT_EQ(thinned_mirror[kept - 1 - k].width, thinned[k].height) << k;
      EXPECT_EQ(thinned_mirror[kept - 1 - k].height, thinned[k].width) << k;
    }
  }
}

}  // namespace

}  // namespace floorplan
