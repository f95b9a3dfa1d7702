/*
 * Supplies the scanner's steps for the mark and the numbers; the byte-by-byte skipping and line
 * counting are inline in the header. Peeking before each read leaves a byte that does not match in
 * the stream.
 */
#include "line_scanner.h"

#include <string>

namespace floorplan {

line_scanner::line_scanner(std::istream& in)
    : in_(in), locale_(in.getloc()), ctype_(std::use_facet<std::ctype<char>>(locale_)) {}

line_scanner::byte_order_mark line_scanner::skip_byte_order_mark(char& first_byte) {
  if (in_.peek() != 0xef) return byte_order_mark::none;
  first_byte = static_cast<char>(in_.get());
  if (in_.peek() != 0xbb) return byte_order_mark::cut_short;
  in_.get();
  if (in_.peek() != 0xbf) return byte_order_mark::broken;
  in_.get();
  return byte_order_mark::whole;
}

bool line_scanner::extract(long double& value) {
  // In CR 5 LF the number separates the two, so the LF must count as a line end of its own.
  after_carriage_return_ = false;
  in_ >> value;
  return !in_.fail();
}

std::optional<char> line_scanner::glued() const {
  const int next = in_.peek();
  if (next == std::char_traits<char>::eof() || is_space(next)) return std::nullopt;
  return static_cast<char>(next);
}

}  // namespace floorplan
