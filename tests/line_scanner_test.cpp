#include "line_scanner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace floorplan {

namespace {

// The items of `text` (runs of characters between whitespace), each with the line it starts on.
std::vector<std::pair<std::string, std::uint64_t>> items_of(const std::string& text) {
  std::istringstream in(text);
  line_scanner scanner(in);
  std::vector<std::pair<std::string, std::uint64_t>> items;
  while (scanner.skip_space()) {
    const std::uint64_t line = scanner.line();
    std::string item(1, scanner.get());
    while (scanner.glued()) item += scanner.get();
    items.emplace_back(item, line);
  }
  return items;
}

// CR, LF and CR LF each end one line; an LF after a CR of its own does not end another.
TEST(LineScannerTest, CountsEachKindOfLineEndOnce) {
  using items = std::vector<std::pair<std::string, std::uint64_t>>;
  struct line_case {
    std::string text;
    items expected;
  };
  const line_case cases[] = {
      {"", {}},
      {"a", {{"a", 1}}},
      {"a b\tc", {{"a", 1}, {"b", 1}, {"c", 1}}},
      {"a\nb", {{"a", 1}, {"b", 2}}},
      {"a\rb", {{"a", 1}, {"b", 2}}},
      {"a\r\nb", {{"a", 1}, {"b", 2}}},
      {"a\n\rb", {{"a", 1}, {"b", 3}}},  // LF then CR: two line ends
      {"a\r\rb", {{"a", 1}, {"b", 3}}},
      {"a\r\n\r\nb", {{"a", 1}, {"b", 3}}},
      {"a\r \nb", {{"a", 1}, {"b", 3}}},  // a space between: the LF is a line end of its own
      {"\n\n\nlast\n", {{"last", 4}}},
      {"a\vb\fc", {{"a", 1}, {"b", 1}, {"c", 1}}},  // whitespace, not line ends
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(items_of(c.text), c.expected);
  }
}

// A number's extraction ends the CR it may follow: an LF after the number ends a line.
TEST(LineScannerTest, ExtractsNumbersAndCountsTheLinesAfterThem) {
  std::istringstream in("\r1.5\n2e3x\r\n-7");
  line_scanner scanner(in);
  long double value = 0;
  ASSERT_TRUE(scanner.skip_space());
  EXPECT_EQ(scanner.line(), 2u);
  ASSERT_TRUE(scanner.extract(value));
  EXPECT_EQ(value, 1.5L);
  EXPECT_EQ(scanner.glued(), std::nullopt);
  ASSERT_TRUE(scanner.skip_space());
  EXPECT_EQ(scanner.line(), 3u);
  ASSERT_TRUE(scanner.extract(value));
  EXPECT_EQ(value, 2000.0L);
  EXPECT_EQ(scanner.glued(), 'x');
  EXPECT_EQ(scanner.get(), 'x');
  ASSERT_TRUE(scanner.skip_space());
  EXPECT_EQ(scanner.line(), 4u);
  ASSERT_TRUE(scanner.extract(value));
  EXPECT_EQ(value, -7.0L);
  EXPECT_FALSE(scanner.skip_space());
  EXPECT_FALSE(scanner.lost());
}

TEST(LineScannerTest, ReportsANumberThatDoesNotRead) {
  std::istringstream in("abc");
  line_scanner scanner(in);
  long double value = 3;
  ASSERT_TRUE(scanner.skip_space());
  EXPECT_FALSE(scanner.extract(value));
}

TEST(LineScannerTest, SkipsAByteOrderMarkAndTellsWhatStoodInItsPlace) {
  using mark = line_scanner::byte_order_mark;
  struct mark_case {
    std::string text;
    mark found;
    std::string rest;  // what the scanner reads after it
  };
  const mark_case cases[] = {
      {"\xef\xbb\xbf"
       "a",
       mark::whole, "a"},
      {"\xef\xbb\xbf", mark::whole, ""},
      {"a\xef\xbb\xbf", mark::none, "a\xef\xbb\xbf"},
      {"", mark::none, ""},
      {"\xef"
       "a",
       mark::cut_short, "a"},
      {"\xef\xbb"
       "a",
       mark::broken, "a"},
      {"\xbb\xbf", mark::none, "\xbb\xbf"},
  };
  for (const mark_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    std::istringstream in(c.text);
    line_scanner scanner(in);
    char first = '\0';
    EXPECT_EQ(scanner.skip_byte_order_mark(first), c.found);
    if (c.found != mark::none) {
      EXPECT_EQ(first, '\xef');
    }
    std::string rest;
    while (scanner.skip_space()) rest += scanner.get();
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(scanner.line(), 1u);
  }
}

}  // namespace

}  // namespace floorplan
