#include "floorplan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr long double INF = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// Equality that also matches NaN with NaN, so that the degenerate shapes can be tabled.
bool same(long double actual, long double expected) {
  return std::isnan(expected) ? std::isnan(actual) : actual == expected;
}

TEST(NodeTest, FreshRecordIsEmpty) {
  const node record;
  EXPECT_EQ(record.name, EMPTY_MARK);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(record.x[k], 0) << "slot " << k;
    EXPECT_EQ(record.y[k], 0) << "slot " << k;
  }
  EXPECT_EQ(record.ratio, 0);
  EXPECT_EQ(record.area, 0);
}

TEST(NodeTest, SetFillsSlotZeroAndItsTurnedCopy) {
  node record;
  record.set('a', 1.5L, 6);
  EXPECT_EQ(record.name, 'a');
  EXPECT_EQ(record.ratio, 1.5L);
  EXPECT_EQ(record.area, 6);
  EXPECT_EQ(record.x[0], 3);
  EXPECT_EQ(record.y[0], 2);
  EXPECT_EQ(record.x[1], 2);
  EXPECT_EQ(record.y[1], 3);
  for (int k = 2; k < 4; ++k) {
    EXPECT_EQ(record.x[k], 0) << "slot " << k;
    EXPECT_EQ(record.y[k], 0) << "slot " << k;
  }
}

// Guards against computing the width as ratio * height, which differs in the last place for
// this module and would break width * height == area.
TEST(NodeTest, WidthIsAreaDividedByHeight) {
  node record;
  record.set('a', 0.5L, 1);
  EXPECT_EQ(record.x[0], 1 / record.y[0]);
  EXPECT_NE(record.x[0], 0.5L * record.y[0]);
}

TEST(NodeTest, DegenerateNumbersGiveInfinitiesAndNaNs) {
  struct shape_case {
    const char* label;
    long double ratio, area;
    long double x0, y0, x1, y1;
  };
  const shape_case cases[] = {
      {"square", 1, 4, 2, 2, 2, 2},
      {"ratio 0", 0, 5, 0, INF, INF, 0},
      {"area 0", 2, 0, NaN, 0, 0, NaN},
      {"ratio and area 0", 0, 0, NaN, NaN, NaN, NaN},
      {"negative ratio", -1, 4, NaN, NaN, NaN, NaN},
      {"negative area", 1, -4, NaN, NaN, NaN, NaN},
      {"both negative", -1, -4, -2, 2, 2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    node record;
    record.set('m', c.ratio, c.area);
    EXPECT_PRED2(same, record.x[0], c.x0);
    EXPECT_PRED2(same, record.y[0], c.y0);
    EXPECT_PRED2(same, record.x[1], c.x1);
    EXPECT_PRED2(same, record.y[1], c.y1);
    EXPECT_EQ(record.x[2], 0);
    EXPECT_EQ(record.x[3], 0);
  }
}

TEST(NodeTest, SwapTurnsOneSlotIntoTheNext) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    node record;
    for (int k = 0; k < 4; ++k) {
      record.x[k] = 10 + k;
      record.y[k] = 20 + k;
    }
    record.swap(i);
    for (int k = 0; k < 4; ++k) {
      const bool turned = k == i + 1;
      EXPECT_EQ(record.x[k], turned ? 20 + i : 10 + k) << "slot " << k;
      EXPECT_EQ(record.y[k], turned ? 10 + i : 20 + k) << "slot " << k;
    }
  }
}

}  // namespace
