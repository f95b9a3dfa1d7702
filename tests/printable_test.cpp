#include "printable.h"

#include <gtest/gtest.h>

#include <string>

namespace floorplan {

namespace {

// Every control character becomes an escape, so that no name or path can break a diagnostic's
// line or drive the terminal; the backslash is escaped too, so that an escape reads back.
TEST(PrintableTest, EscapesWhatCouldBreakTheLine) {
  struct printable_case {
    std::string text;
    std::string shown;
  };
  const printable_case cases[] = {
      {"", ""},
      {"plain name.txt", "plain name.txt"},
      {"a\nb", "a\\nb"},
      {"\r", "\\r"},
      {"\t", "\\t"},
      {"\\", "\\\\"},
      {"\\n", "\\\\n"},  // a backslash and an n, not a line end
      {std::string(1, '\0'), "\\x00"},
      {"\x01", "\\x01"},
      {"\x1b[2J", "\\x1b[2J"},  // a terminal's escape sequence, harmless as text
      {"\x1f", "\\x1f"},
      {" ", " "},
      {"~", "~"},
      {"\x7f", "\\x7f"},
      {"\x80\xff", "\x80\xff"},  // bytes of UTF-8 stand as they are
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const printable_case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printable(c.text), c.shown);
  }
}

TEST(QuotedNameTest, QuotesNamesThatPrintAndGivesTheCodeOfOthers) {
  struct name_case {
    char name;
    std::string shown;
  };
  const name_case cases[] = {
      {'a', "'a'"},
      {'!', "'!'"},
      {'~', "'~'"},
      {' ', "with character code 32"},
      {'\n', "with character code 10"},
      {'\x7f', "with character code 127"},
      {'\x80', "with character code 128"},
      {'\xff', "with character code 255"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(quoted_name(c.name), c.shown);
    EXPECT_EQ(prints_as_itself(c.name), c.shown[0] == '\'');
  }
}

TEST(CountedTest, MakesTheNounPluralButForOne) {
  EXPECT_EQ(counted(0, "block"), "0 blocks");
  EXPECT_EQ(counted(1, "block"), "1 block");
  EXPECT_EQ(counted(2, "net"), "2 nets");
  EXPECT_EQ(counted(18446744073709551615ULL, "pin"), "18446744073709551615 pins");
}

}  // namespace

}  // namespace floorplan
