#include "give_up_bound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace floorplan {

namespace {

// A bound gives up above itself only, with room for the rounding of sums; none gives up never;
// a sum that is no number gives up under any bound.
TEST(GiveUpBoundTest, PassedOnlyAboveTheBound) {
  give_up_bound bound;
  EXPECT_FALSE(bound.bounded());
  EXPECT_FALSE(bound.passed_by(1e300, 1e300));
  bound.set(100);
  EXPECT_TRUE(bound.bounded());
  EXPECT_FALSE(bound.passed_by(60, 40));
  EXPECT_FALSE(bound.passed_by(60, 40 + 1e-8));  // within the room for rounding
  EXPECT_TRUE(bound.passed_by(60, 40.001));
  EXPECT_TRUE(bound.passed_by(std::numeric_limits<double>::quiet_NaN(), 0));
  bound.give_up();
  EXPECT_TRUE(bound.gave_up());
  bound.set(HUGE_VALL);
  EXPECT_FALSE(bound.gave_up());
  EXPECT_FALSE(bound.bounded());
}

// The shapes that can still lead to a cost within the bound: those whose area with what lies
// outside them stays within it, and whose least box within the aspect bounds (or, aimed, with
// the outline) does too. Fails when a test of the three is dropped or turned round.
TEST(GiveUpBoundTest, KeepsTheShapesThatCanCostLessThanTheBound) {
  struct keep_case {
    const char* label;
    double outside;
    fixed_outline aim;
    std::vector<double> widths;  // of the shapes kept, in order
  };
  // Areas 8, 4, 4.5, 3.5 and 4, under a bound of 30.
  const std::vector<shape_point> curve = {{1, 8, 0, 0, 'V'},
                                          {2, 2, 1, 0, 'V'},
                                          {3, 1.5, 2, 0, 'V'},
                                          {7, 0.5, 3, 0, 'V'},
                                          {16, 0.25, 4, 0, 'V'}};
  const keep_case cases[] = {
      // Within the aspect bounds, 1 by 8 needs a box of 4 by 8, 7 by 0.5 one of 7 by 3.5 and 16
      // by 0.25 one of 16 by 8.
      {"by the aspect bounds", 0, {}, {2, 3, 7}},
      {"by the area outside", 25.75, {}, {2, 7}},
      {"none", 40, {}, {}},
      // Aimed at 3.5 by 8, whatever the aspect bounds: 1 by 8 fits it, 7 by 0.5 makes a box of
      // 7 by 8.
      {"aimed at an outline", 0, {3.5L, 8}, {1, 2, 3}},
      {"aimed, by the area outside", 25.75, {3.5L, 8}, {2}},
  };
  give_up_bound bound;
  bound.set(30);
  for (const keep_case& each : cases) {
    SCOPED_TRACE(each.label);
    std::vector<shape_point> kept = {{99, 99, 0, 0, 'V'}};
    EXPECT_EQ(bound.keep_within(curve, each.outside, each.aim, kept), !each.widths.empty());
    std::vector<double> widths;
    widths.reserve(kept.size());
    for (const shape_point& point : kept) widths.push_back(point.width);
    EXPECT_EQ(widths, each.widths);
  }
}

}  // namespace

}  // namespace floorplan
