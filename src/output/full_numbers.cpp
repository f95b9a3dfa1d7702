/*
 * Supplies a locale under which streams print floating-point values in plain notation with just
 * enough digits to read back. It does so by replacing the standard number-writing facet; a stream
 * takes part once the locale is imbued, and integers still go through the inherited code.
 */
#include "full_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ios>
#include <string>

namespace floorplan {

namespace {

// The longest plain form of a long double: the digits of the least subnormal's fraction.
constexpr std::size_t LONGEST_PLAIN = 5000;

// `value` with the fewest digits that read back to it as its own type, in plain notation.
template <typename number>
std::string plain_digits(number value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  std::array<char, LONGEST_PLAIN> text;
  const auto written =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return std::string(text.data(), written.ptr);
}

class full_number_put : public std::num_put<char> {
 protected:
  iter_type do_put(iter_type out, std::ios_base& stream, char fill, double value) const override {
    // Each overload keeps its own type, since the shortest digits depend on it: a double 0.1
    // widened to a wider long double would need many more digits.
    return put_full(out, stream, fill, value);
  }
  iter_type do_put(iter_type out, std::ios_base& stream, char fill,
                   long double value) const override {
    return put_full(out, stream, fill, value);
  }

 private:
  template <typename number>
  iter_type put_full(iter_type out, std::ios_base& stream, char fill, number value) const {
    // A stream set to fixed, scientific or hexfloat gets the standard output, precision included;
    // otherwise precision is ignored.
    if ((stream.flags() & std::ios_base::floatfield) != 0) {
      return std::num_put<char>::do_put(out, stream, fill, value);
    }
    const std::string text = plain_digits(value);
    // width(0) also resets the field width, as standard output does, so the next value is not
    // padded. A negative width counts as 0 instead of becoming huge in the cast.
    const auto width = static_cast<std::size_t>(std::max<std::streamsize>(stream.width(0), 0));
    const std::string padding(width > text.size() ? width - text.size() : 0, fill);
    const bool left = (stream.flags() & std::ios_base::adjustfield) == std::ios_base::left;
    if (!left) out = std::copy(padding.begin(), padding.end(), out);
    out = std::copy(text.begin(), text.end(), out);
    if (left) out = std::copy(padding.begin(), padding.end(), out);
    return out;
  }
};

}  // namespace

// The locale owns the facet and deletes it with its last user.
std::locale full_numbers_locale(const std::locale& base) { return {base, new full_number_put}; }

}  // namespace floorplan
