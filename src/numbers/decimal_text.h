#pragma once
// A plain decimal number as vexlo-table takes it from a user (the scan of
// token_conversion.h without any leniency): an optional sign, digits with at
// most one point among them (at least one digit), and an optional exponent
// made of "e" or "E", an optional sign and at least one digit. Nothing else:
// no blanks, no other exponent letters, no "inf" or "nan", no second sign.
//
// The scan keeps every significant digit, so the number is exact:
//   "-89.99"   gives negative, digits "8999", exponent 2  (-0.8999e2)
//   "0.050e+1" gives digits "5", exponent 0                (0.5e0)
//   "-0"       gives no digits: zero (whose sign a latitude drops)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexlo::numbers {

struct DecimalText {
  bool negative = false;
  // The significant digits, without leading or trailing zeros; empty for 0.
  std::string digits;
  // The value is 0.digits times 10 to this power. Saturates far beyond any
  // useful magnitude, so any length of exponent digits is safe.
  std::int64_t exponent = 0;
  // The exponent's digits, as written, exceed 4968 in value: vexlo's reader
  // refuses such a number, zero or not.
  bool hugeExponent = false;
};

// Nothing when the text is not a plain decimal number.
std::optional<DecimalText> scanDecimal(std::string_view text);

}  // namespace vexlo::numbers
