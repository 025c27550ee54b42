#pragma once
// Editing of integers and single-precision reals into fixed-width fields.
//
// Fixed-point editing is digit generation (which digits, which decimal
// exponent) followed by field layout (sign, leading zero, point, width).
// Every step is binary64 arithmetic rounded on its own, so the digits are
// those of a fixed procedure rather than of a correctly rounded conversion:
//   0.0625 in F10.3 gives "     0.062", 0.1875 gives "     0.188",
//   43.8125 gives "    43.813" (the scaled value lands just above the tie),
//   1234567.125 in F11.3 gives "1234567.130" (nine significant digits).
#include <cstdint>
#include <string>

namespace vexlo::report {

// Widths and decimals beyond this give a field of asterisks.
inline constexpr int kMaxWidth = 255;

// Write exactly width characters to out.
void editInteger(std::int32_t value, int width, char* out);
void editFixed(float value, int width, int decimals, char* out);

// The same fields for a record buffer: out[0, width) receives the field and
// up to kFieldScratch bytes after it may be overwritten with scratch, which
// the next placement in the record covers. Writing whole blocks instead of
// exactly the field saves a loop per field.
inline constexpr int kFieldScratch = 32;
void editIntegerInRecord(std::int32_t value, int width, char* out);
void editFixedInRecord(float value, int width, int decimals, char* out);

std::string editInteger(std::int32_t value, int width);
std::string editFixed(float value, int width, int decimals);

// The 16-character exponent form of a real in a message: sign or blank,
// "0.", nine digits, "E", the exponent's sign and two digits. Infinities and
// NaNs stand at the left: "Inf", "-Inf", "NaN", "-NaN".
std::string exponentForm(float value);

}  // namespace vexlo::report
