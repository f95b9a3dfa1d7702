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

std::string csv_number(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The fewest digits that read back exactly keep the files readable (0.5, not
  // 0.500000000000000000000). Reading back holds for every count above the least one, so the
  // least is found by halving.
  const auto written = [value](int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lg", digits, value);
    return std::string(text);
  };
  int fewest = 1;
  int most = std::numeric_limits<long double>::max_digits10;
  while (fewest < most) {
    const int middle = (fewest + most) / 2;
    if (std::strtold(written(middle).c_str(), nullptr) == value) {
      most = middle;
    } else {
      fewest = middle + 1;
    }
  }
  return written(fewest);
}
