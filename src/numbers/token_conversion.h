#pragma once
// Decimal text to single precision, in two steps: scanToken() reads the
// characters into a ParsedToken (sign, the used digits, the decimal
// exponent, where a bad character stands), toBinary32() turns that into the
// bits of a binary32. Neither step raises anything; the caller decides what
// a bad outcome means. Both programs read latitudes through these two, so a
// latitude typed at vexlo's prompt and given to vexlo-table is the same
// single.
//
// Without any flag a scan takes a plain decimal number: an optional sign,
// digits with at most one point among them (at least one digit), and an
// optional exponent of "e" or "E", an optional sign and at least one digit.
// The leniencies of vexlo's latitude line are flags, named at the call:
//   - kAllowSignAndZeroRuns: any leading run of "+", "-" and "0", a "-"
//     anywhere in it making the value negative ("--45", "-+45", "0-45" are
//     -45.0), and a run of zeros before the exponent's sign ("4.5e0-1");
//   - kAllowSignAsExponent: an exponent sign without a letter ("4.5+1" is
//     45.0);
//   - kAllowFortranExponents: the letters D and Q beside E, in either case;
//   - kAllowEmptyExponent: an exponent without digits ("4.5e" is 4.5);
//   - kAllowNoDigits: no digit at all gives +0.0 ("-", ".", "E5");
//   - kAllowSpecialValues: INF and NAN in any case give 0x7F800000 and
//     0x7FFFFFFF, with the sign bit set for a negative value.
// Whatever the flags, only the first 10 significant digits count, later
// ones are dropped without rounding ("1.0000000597" is 1.0), and a value
// without a significant digit is +0.0 whatever its sign ("-0").
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexlo::numbers {

enum ScanFlags : unsigned {
  kPlainDecimal = 0,
  kAllowSignAndZeroRuns = 1u << 0,
  kAllowSignAsExponent = 1u << 1,
  kAllowFortranExponents = 1u << 2,
  kAllowEmptyExponent = 1u << 3,
  kAllowNoDigits = 1u << 4,
  kAllowSpecialValues = 1u << 5,
  // The value tokens of vexlo's latitude line.
  kListInput = kAllowSignAndZeroRuns | kAllowSignAsExponent | kAllowFortranExponents |
               kAllowEmptyExponent | kAllowNoDigits | kAllowSpecialValues,
};

struct ParsedToken {
  enum class Kind { number, infinity, nan };
  Kind kind = Kind::number;
  bool negative = false;
  std::uint64_t digits = 0;          // D: the used significant digits, trailing zeros removed
  int digitCount = 0;                // k: 0 when the token has no significant digit
  std::int64_t decimalExponent = 0;  // X: the value is 0.d1d2...dk times 10^X
  bool exponentNegative = false;     // the exponent part has a minus sign
  bool exponentTooLarge = false;     // the exponent's digits exceed 4968 in value
};
// X saturates far beyond any useful magnitude, so any length of exponent
// digits is safe.

struct TokenScan {
  bool valid = true;
  ParsedToken token;
  std::size_t badOffset = 0;  // when not valid: the offending character's offset in the token
};

// "45" gives D=45, k=2, X=2; ".05e-1" gives D=5, k=1, X=-2; "45x" is not
// valid, with badOffset 2. A failed INF or NAN form ("INFO", "NANA") points at
// its first letter: the token as a whole is no special value. A text that
// ends too soon (no digit, or an exponent without one, where the flags want
// one) points at its end. `allDigits`, when given, receives every
// significant digit as written, for a caller that needs the exact decimal.
TokenScan scanToken(std::string_view token, unsigned flags, std::string* allDigits = nullptr);

enum class ConversionOutcome { converted, invalidCharacter, outOfRange };

struct ConversionResult {
  ConversionOutcome outcome = ConversionOutcome::converted;
  // Converted: the value. OutOfRange: what is stored when the range error is
  // let pass: +0.0 when the exponent part has a minus sign, otherwise the
  // largest finite single with the value's sign.
  std::uint32_t bits = 0;
  // OutOfRange: the magnitude lies below the smallest single, not above the
  // largest (by the whole decimal exponent X for an exponent past 4968).
  bool belowSmallest = false;
  std::size_t badOffset = 0;  // InvalidCharacter: offset in the token
};

// Scales D by the double constants 10^r and 10^(14q-56), each product rounded
// to double, then rounds once to single precision. "3.4028235E38" gives
// 0x7F7FFFFF and "1.5E-45" 0x00000001; "3.5E38" and "1E-45" are out of range.
ConversionResult toBinary32(const ParsedToken& token);

// Both steps in one.
ConversionResult convertToken(std::string_view token, unsigned flags);

// Told the offset in the token of each invalid character, in order.
using InvalidCharacterHandler = std::function<void(std::size_t offset)>;

// Both steps, letting invalid characters pass: each is handed to `mend` and
// then read as a "0", and the scan goes on from it. The outcome is that of
// mending the token and converting it again after each invalid character,
// found in one pass ("45x" gives 450.0 after one call, "abc" 0.0 after
// three). Never InvalidCharacter; for flags that allow every text to end
// where it does (kAllowNoDigits and kAllowEmptyExponent, as kListInput).
ConversionResult convertMending(std::string_view token, unsigned flags,
                                const InvalidCharacterHandler& mend);

}  // namespace vexlo::numbers
