#include "csv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

// `value` in exponent notation with `digits` significant digits: "-1.25e+07".
std::string exponent_form(long double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", digits - 1, value);
  return text;
}

// The fewest significant digits whose exponent form strtold reads back to `value`. Reading
// back holds for every count above the least one, so the least is found by halving.
int fewest_digits(long double value) {
  int fewest = 1;
  int most = std::numeric_limits<long double>::max_digits10;
  while (fewest < most) {
    const int middle = (fewest + most) / 2;
    if (std::strtold(exponent_form(value, middle).c_str(), nullptr) == value) {
      most = middle;
    } else {
      fewest = middle + 1;
    }
  }
  return fewest;
}

// The exponent form without the zeros that end its digits ("1.50e+01" becomes "1.5e+01"),
// and the same digits in plain notation ("15"). The plain one is built from the digits, never
// printed from the value: printf would write every digit of the binary value.
struct written_forms {
  std::string exponent;
  std::string plain;
  bool whole = false;  // the plain form has no fraction
};

written_forms forms_of(const std::string& exponent_text) {
  const std::size_t mark = exponent_text.find('e');
  const bool negative = exponent_text[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < mark; ++i) {
    if (exponent_text[i] != '.') digits += exponent_text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const long exponent = std::strtol(exponent_text.c_str() + mark + 1, nullptr, 10);
  const std::string sign = negative ? "-" : "";

  written_forms forms;
  forms.exponent = sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") +
                   exponent_text.substr(mark);
  const auto length = static_cast<long>(digits.size());
  if (exponent < 0) {
    forms.plain = sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= length) {
    forms.plain = sign + digits + std::string(static_cast<std::size_t>(exponent + 1 - length), '0');
    forms.whole = true;
  } else {
    const auto point = static_cast<std::size_t>(exponent + 1);
    forms.plain = sign + digits.substr(0, point) + "." + digits.substr(point);
  }
  return forms;
}

// Whole numbers up to this many digits are written out in full: 100000, not 1e+05.
constexpr std::size_t MOST_WHOLE_DIGITS = 21;

}  // namespace

std::string csv_number(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const written_forms forms = forms_of(exponent_form(value, fewest_digits(value)));
  const std::size_t plain_digits = forms.plain.size() - (std::signbit(value) ? 1 : 0);
  if (forms.plain.size() <= forms.exponent.size() ||
      (forms.whole && plain_digits <= MOST_WHOLE_DIGITS)) {
    return forms.plain;
  }
  return forms.exponent;
}
