#pragma once
// A real in a message: 16 characters, a minus sign or a blank, "0.", nine
// significant digits, "E", the exponent's sign and two digits.
//   1.0E6 gives " 0.100000000E+07", -0.25 gives "-0.250000000E+00",
//   0.1 gives " 0.100000001E+00", zero " 0.000000000E+00".
// Infinities and NaNs stand at the left as in a field: "Inf", "-Inf",
// "NaN", "-NaN", then blanks.
#include <string>

namespace vexlo::numbers {

inline constexpr int kExponentFormWidth = 16;

std::string exponentForm(float value);

}  // namespace vexlo::numbers
