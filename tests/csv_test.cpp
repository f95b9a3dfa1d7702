#include "csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace floorplan {

namespace {

TEST(CsvFieldTest, QuotesExactlyTheFieldsThatNeedIt) {
  struct field_case {
    std::string text;
    std::string field;
  };
  const field_case cases[] = {
      {"a", "a"},
      {"abVcH", "abVcH"},
      {"", ""},
      {" ;\t'", " ;\t'"},  // separators of other formats stand as they are
      {",", "\",\""},
      {"a,b", "\"a,b\""},
      {"\"", "\"\"\"\""},  // a quote doubled inside quotes
      {"a\"b\"", "\"a\"\"b\"\"\""},
      {"\r", "\"\r\""},
      {"a\rb", "\"a\rb\""},
      {"\n", "\"\n\""},
      {"\r\n", "\"\r\n\""},
  };
  for (const field_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(csv_field(c.text), c.field);
  }
}

TEST(CsvNumberTest, WorkedValues) {
  struct number_case {
    long double value;
    const char* written;
  };
  const number_case cases[] = {
      {0, "0"},
      {-0.0L, "-0"},
      {1, "1"},
      {10, "10"},
      {-10, "-10"},
      {100000, "100000"},
      {1e5L * 0.999L, "99900"},
      {1e20L, "100000000000000000000"},  // 21 digits: whole numbers stay plain
      {1e21L, "1e+21"},
      {3e30L, "3e+30"},
      {0.5L, "0.5"},
      {0.1L, "0.1"},  // not 0.1000000000000000000013553, the binary value's digits
      {7.5L, "7.5"},
      {12345.678L, "12345.678"},
      {0.00012L, "0.00012"},  // as long as 1.2e-04: plain
      {0.0001L, "1e-04"},     // shorter than 0.0001
      {1.5e-5L, "1.5e-05"},
      {-2.25e-300L, "-2.25e-300"},
      {1.0L / 3, "0.33333333333333333334"},  // 20 digits: 19 read back to another value
      // Two forms of 20 digits read back; the nearer one is written (...74560 exactly).
      {0xc.ca01e8287bcaeep+72L, "60394777501625857475000"},
      // A power of two: the 20 digits rounded from it read back to a smaller value, and 20
      // digits above it to itself.
      {0x1p-46L, "1.4210854715202003718e-14"},
      {-0x1p-46L, "-1.4210854715202003718e-14"},
      {0x1p63L, "9223372036854775808"},  // whole numbers at and past 2^63 stay exact
      {-0x1p62L - 1, "-4611686018427387905"},
      {static_cast<long double>(0.999), "0.9989999999999999991"},
      {std::numeric_limits<long double>::denorm_min(), "4e-4951"},
      {std::numeric_limits<long double>::max(), "1.189731495357231765e+4932"},
      {std::numeric_limits<long double>::infinity(), "inf"},
      {-std::numeric_limits<long double>::infinity(), "-inf"},
      {std::numeric_limits<long double>::quiet_NaN(), "nan"},
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(csv_number(c.value), c.written);
  }
}

// The number of significant digits in a plain or an exponent form: leading zeros do not count,
// and neither do the zeros that end a whole number.
int significant_digits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  digits.erase(0, first);
  if (text.find_first_of(".e") == std::string::npos) {
    digits.erase(digits.find_last_not_of('0') + 1);
  }
  return static_cast<int>(digits.size());
}

// Random values over the whole range: each reads back to itself, and no form with one digit
// fewer would.
TEST(CsvNumberTest, RandomValuesReadBackWithTheFewestDigits) {
  std::mt19937_64 random(29);
  std::uniform_int_distribution<int> exponent(-16400, 16380);
  for (int trial = 0; trial < 2000; ++trial) {
    long double value = std::ldexp(static_cast<long double>(random()), exponent(random));
    if (trial % 3 == 0) value = static_cast<long double>(random() % 100000) / 64;  // plain
    if (trial % 2 == 1) value = -value;
    const std::string written = csv_number(value);
    SCOPED_TRACE(written);
    char* end = nullptr;
    EXPECT_EQ(std::strtold(written.c_str(), &end), value);
    EXPECT_EQ(*end, '\0');
    const int digits = significant_digits(written);
    if (digits > 1) {
      char fewer[64];
      std::snprintf(fewer, sizeof fewer, "%.*Le", digits - 2, value);
      EXPECT_NE(std::strtold(fewer, nullptr), value) << fewer;
    }
  }
}

}  // namespace

}  // namespace floorplan
