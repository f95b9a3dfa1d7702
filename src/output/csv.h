// The pieces of the lab's CSV files (RFC 4180): fields that need it are quoted, and numbers
// are written with enough digits to read back to the same long double.
#ifndef FLOORPLAN_CSV_H_
#define FLOORPLAN_CSV_H_

#include <string>

namespace floorplan {

// `text` as one CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or
// a line end (a module may be named by any of them but the line end).
std::string csv_field(const std::string& text);

// `value` with the fewest significant digits that strtold reads back to the same value (21 at
// most): in plain notation (10, 0.5, 0.00012) unless the exponent form is shorter (1e-05,
// 3e+30), and whole numbers of up to 21 digits always plain (100000); "inf", "-inf" and "nan"
// for the values that are not finite.
std::string csv_number(long double value);
// csv_number(value) appended to `text`, for a writer that builds a row at a time.
void append_csv_number(std::string& text, long double value);

}  // namespace floorplan

#endif  // FLOORPLAN_CSV_H_
