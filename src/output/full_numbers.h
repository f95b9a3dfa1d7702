// A report whose figures are written in full: a stream given full_numbers_locale() writes each
// floating-point number it is not told to format otherwise (std::fixed, std::scientific) with
// the fewest digits that read back to the same value, in plain notation, never an exponent:
// 41319912.5 where the default format writes 4.13199e+07.
#ifndef FLOORPLAN_FULL_NUMBERS_H_
#define FLOORPLAN_FULL_NUMBERS_H_

#include <locale>
#include <ostream>

namespace floorplan {

// The locale of `base` with numbers written in full.
std::locale full_numbers_locale(const std::locale& base = std::locale::classic());

// Gives `out` full numbers while it lives, and its own locale back after.
class full_numbers_scope {
 public:
  explicit full_numbers_scope(std::ostream& out)
      : out_(out), kept_(out.imbue(full_numbers_locale(out.getloc()))) {}
  ~full_numbers_scope() { out_.imbue(kept_); }
  full_numbers_scope(const full_numbers_scope&) = delete;
  full_numbers_scope& operator=(const full_numbers_scope&) = delete;

 private:
  std::ostream& out_;
  std::locale kept_;
};

}  // namespace floorplan

#endif  // FLOORPLAN_FULL_NUMBERS_H_
