#include "full_numbers.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace floorplan {

namespace {

TEST(FullNumbersTest, WritesTheFewestDigitsThatReadBackInPlainNotation) {
  const struct {
    long double value;
    const char* written;
  } cases[] = {
      {41319912.5L, "41319912.5"},  // 4.13199e+07 by default
      {359198.5L, "359198.5"},      // 359198 by default
      {0, "0"},
      {-2.5L, "-2.5"},
      {2.5e25L, "25000000000000000000000000"},
      {0.00001L, "0.00001"},
      {1.0L / 3, "0.33333333333333333334"},
      {std::numeric_limits<long double>::infinity(), "inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    std::ostringstream out;
    out.imbue(full_numbers_locale());
    out << c.value;
    EXPECT_EQ(out.str(), c.written);
  }
}

// A double reads back as a double: 0.1, not the digits of its binary value as a long double.
TEST(FullNumbersTest, ADoubleHasTheDigitsOfADouble) {
  std::ostringstream out;
  out.imbue(full_numbers_locale());
  out << 0.1 << ' ' << 1e22;
  EXPECT_EQ(out.str(), "0.1 10000000000000000000000");
}

// A format asked for is kept, and so are the width and the fill; the scope gives the stream
// its own locale back.
TEST(FullNumbersTest, KeepsTheFormatsAskedForAndEndsWithItsScope) {
  std::ostringstream out;
  {
    const full_numbers_scope scope(out);
    out << std::fixed << std::setprecision(2) << 10.299L << std::defaultfloat
        << std::setprecision(6) << ' ' << std::setw(6) << std::setfill('.') << 2.5L << '|'
        << std::left << std::setw(4) << 1.5 << '|' << 7 << ' ';
  }
  out << 41319912.5L;
  EXPECT_EQ(out.str(), "10.30 ...2.5|1.5.|7 4.13199e+07");
}

}  // namespace

}  // namespace floorplan
