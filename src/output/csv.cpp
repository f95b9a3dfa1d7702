#include "csv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

namespace floorplan {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char character : text) {
    if (character == '"') quoted += '"';
    quoted += character;
  }
  return quoted + "\"";
}

namespace {

// Whole numbers up to this many digits are written out in full: 100000, not 1e+05.
constexpr std::size_t MOST_WHOLE_DIGITS = 21;

// Room for either form of any finite long double: 21 digits, a sign, a point and a five-digit
// exponent in the exponent form; in the plain form a whole number of up to 21 digits, or
// digits after zeros that make it longer than the exponent form, which is then written.
constexpr std::size_t MOST_CHARACTERS = 64;

// A number in exponent notation ("-1.25e+07"): the exponent form itself, and what the plain
// form is built from.
struct exponent_form {
  char text[MOST_CHARACTERS];
  std::size_t length;
  std::size_t mark;  // where 'e' stands
};

// `value` in exponent notation, with the shortest digits that read back to it, or with
// `precision` digits after the point.
exponent_form exponent_form_of(long double value, std::optional<int> precision) {
  exponent_form form{};
  char* const end = form.text + sizeof form.text;
  const std::to_chars_result written =
      precision ? std::to_chars(form.text, end, value, std::chars_format::scientific, *precision)
                : std::to_chars(form.text, end, value, std::chars_format::scientific);
  form.length = static_cast<std::size_t>(written.ptr - form.text);
  form.mark = static_cast<std::size_t>(
      static_cast<const char*>(std::memchr(form.text, 'e', form.length)) - form.text);
  return form;
}

bool reads_back(const exponent_form& form, long double value) {
  long double read = 0;
  const std::from_chars_result result = std::from_chars(form.text, form.text + form.length, read);
  return result.ec == std::errc() && read == value;
}

// The shortest digits that read back to `value`, and of those the nearest to it. std::to_chars
// promises the nearest, but GCC 12's library can miss it by one in the last digit (a whole
// number of 23 digits, 1 in some millions of values); the same count of digits rounded from
// the value is the nearest, and stands when it reads back too. (It does not always: at a power
// of two the values above lie twice as far apart as those below, and the shortest digits can
// lie above while the nearest of their count lies below, out of reach.)
exponent_form shortest_exponent_form(long double value) {
  const exponent_form shortest = exponent_form_of(value, std::nullopt);
  const std::size_t first_digit = shortest.text[0] == '-' ? 1 : 0;
  const bool point = shortest.text[first_digit + 1] == '.';
  const auto digits = static_cast<int>(shortest.mark - first_digit - (point ? 1 : 0));
  const exponent_form rounded = exponent_form_of(value, digits - 1);
  if (rounded.length == shortest.length &&
      std::memcmp(rounded.text, shortest.text, shortest.length) == 0) {
    return shortest;
  }
  return reads_back(rounded, value) ? rounded : shortest;
}

// The same digits in plain notation ("15", "0.00012", "-2.5"), built from the digits, never
// printed from the value: printf would write every digit of the binary value. Returns its
// length, or 0 when it would not fit in `plain` (it is then far longer than the exponent
// form); sets `whole` when it has no fraction.
std::size_t plain_form(const exponent_form& form, char* plain, bool& whole) {
  const char* text = form.text;
  const bool negative = text[0] == '-';
  char digits[MOST_CHARACTERS];
  std::size_t count = 0;
  for (std::size_t i = negative ? 1 : 0; i < form.mark; ++i) {
    if (text[i] != '.') digits[count++] = text[i];
  }
  long exponent = 0;
  std::from_chars(text + form.mark + (text[form.mark + 1] == '+' ? 2 : 1), text + form.length,
                  exponent);

  std::size_t length = 0;
  const auto put = [&](const char* from, std::size_t size) {
    std::memcpy(plain + length, from, size);
    length += size;
  };
  const auto pad = [&](std::size_t zeros) {
    std::memset(plain + length, '0', zeros);
    length += zeros;
  };
  const auto signed_count = static_cast<long>(count);
  const auto magnitude = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
  if (magnitude + count > MOST_CHARACTERS - 3) return 0;  // room for a sign, "0." and the digits
  if (negative) plain[length++] = '-';
  whole = false;
  if (exponent < 0) {
    put("0.", 2);
    pad(static_cast<std::size_t>(-exponent - 1));
    put(digits, count);
  } else if (exponent + 1 >= signed_count) {
    put(digits, count);
    pad(static_cast<std::size_t>(exponent + 1 - signed_count));
    whole = true;
  } else {
    const auto point = static_cast<std::size_t>(exponent + 1);
    put(digits, point);
    plain[length++] = '.';
    put(digits + point, count - point);
  }
  return length;
}

}  // namespace

std::string csv_number(long double value) {
  std::string text;
  append_csv_number(text, value);
  return text;
}

void append_csv_number(std::string& text, long double value) {
  if (std::isnan(value)) {
    text += "nan";
    return;
  }
  if (std::isinf(value)) {
    text += value > 0 ? "inf" : "-inf";
    return;
  }
  // A whole number below 2^63 needs every one of its digits, and is written plain: its
  // neighbours lie at most 1 apart, so no shorter digits read back to it. (Not -0.)
  if (std::fabs(value) < 0x1p63L && value == std::trunc(value) &&
      (value != 0 || !std::signbit(value))) {
    char whole[24];
    const std::to_chars_result written =
        std::to_chars(whole, whole + sizeof whole, static_cast<std::int64_t>(value));
    text.append(whole, static_cast<std::size_t>(written.ptr - whole));
    return;
  }
  const exponent_form exponent = shortest_exponent_form(value);
  char plain[MOST_CHARACTERS];
  bool whole = false;
  const std::size_t plain_length = plain_form(exponent, plain, whole);
  const std::size_t plain_digits = plain_length - (std::signbit(value) ? 1 : 0);
  if (plain_length != 0 &&
      (plain_length <= exponent.length || (whole && plain_digits <= MOST_WHOLE_DIGITS))) {
    text.append(plain, plain_length);
  } else {
    text.append(exponent.text, exponent.length);
  }
}

}  // namespace floorplan
