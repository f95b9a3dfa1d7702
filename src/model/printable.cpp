/*
 * Builds pieces of message text in fresh strings, spelling out characters that would not show; no
 * state is kept between calls.
 */
#include "printable.h"

namespace floorplan {

std::string printable(const std::string& text) {
  std::string line;
  for (const char character : text) {
    // Unsigned, so that bytes from 0x80 up pass the range test below and stay unchanged, also
    // where char is signed.
    const auto code = static_cast<unsigned char>(character);
    if (character == '\\') {
      // Doubled, so that a backslash typed before an n differs from an escaped line feed.
      line += "\\\\";
    } else if (code >= 0x20 && code != 0x7f) {
      line += character;
    } else if (character == '\n') {
      line += "\\n";
    } else if (character == '\r') {
      line += "\\r";
    } else if (character == '\t') {
      line += "\\t";
    } else {
      static constexpr char DIGITS[] = "0123456789abcdef";
      line += "\\x";
      // High half first: code 27 gives 1 and b, hence \x1b.
      line += DIGITS[code >> 4];
      line += DIGITS[code & 0xf];
    }
  }
  return line;
}

std::string quoted_name(char name) {
  if (prints_as_itself(name)) return std::string("'") + name + "'";
  return "with character code " + std::to_string(static_cast<unsigned char>(name));
}

std::string counted(unsigned long long count, const std::string& singular) {
  return std::to_string(count) + ' ' + singular + (count == 1 ? "" : "s");
}

}  // namespace floorplan
