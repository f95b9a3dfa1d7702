// The pieces of the lab's CSV files (RFC 4180): fields that need it are quoted, and numbers
// are written with enough digits to read back to the same long double.
#ifndef FLOORPLAN_CSV_H_
#define FLOORPLAN_CSV_H_

#include <string>

// `text` as one CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or
// a line end (a module may be named by any of them but the line end).
std::string csv_field(const std::string& text);

// `value` in the shortest general form that strtold reads back to the same value: 21
// significant digits at most; "inf", "-inf" and "nan" for the values that are not finite.
std::string csv_number(long double value);

#endif  // FLOORPLAN_CSV_H_
