// Arbitrary single-precision bit patterns through the fixed-point editor.
// Input: four bytes of the value (little-endian), then a byte for the width
// (1 to 40) and one for the decimals (0 to width - 1).
//
// Checked on every input:
//   - exactly `width` characters are written, none before or after them;
//   - the field is all asterisks, or "Inf"/"NaN" (with '-' for a set sign
//     bit) at the left, or blanks, an optional '-', digits, '.' and exactly
//     `decimals` digits;
//   - the width only decides between the field and asterisks: the same value
//     in a wide field gives the same text, without its leading zero when the
//     field is exactly as wide as the rest;
//   - at most nine significant digits are shown;
//   - the field reads back through the latitude reader's token conversion,
//     and its decimal value is within half a unit of the last digit shown of
//     the value, or half a unit of its ninth significant digit when that is
//     coarser (ties inclusive, whichever way the editor breaks them);
//   - a minus sign stands exactly when the value is negative and the field
//     shows a digit other than zero;
//   - the same value gives the same text twice;
//   - the field is the one the step-by-step procedure gives, whichever
//     shorter way the editor took, and so is every field of the report's
//     fast path (F10.3 to F16.3) that it does not decline.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "numbers/field_editing.h"
#include "numbers/fixed_point_fast.h"
#include "numbers/token_conversion.h"

namespace {

namespace numbers = vexlo::numbers;

constexpr int kMaxFuzzWidth = 40;
// Wide enough for any single with 39 decimals: sign, 39 digits, point, 39.
constexpr int kWideWidth = 100;
constexpr std::size_t kGuard = 16;
constexpr char kGuardByte = '\xA5';
constexpr char kUnwritten = '\x01';

[[noreturn]] void fail() { __builtin_trap(); }
void check(bool condition) {
  if (!condition) fail();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Edits into a buffer of exactly the field's size with guard bytes around it
// (the heap buffer lets the address sanitizer see a stray write too).
std::string edit(float value, int width, int decimals) {
  const std::size_t total = kGuard + static_cast<std::size_t>(width) + kGuard;
  std::unique_ptr<char[]> buffer(new char[total]);
  std::memset(buffer.get(), kGuardByte, kGuard);
  std::memset(buffer.get() + kGuard, kUnwritten, static_cast<std::size_t>(width));
  std::memset(buffer.get() + kGuard + width, kGuardByte, kGuard);
  numbers::editFixed(value, width, decimals, buffer.get() + kGuard);
  for (std::size_t i = 0; i < kGuard; ++i) {
    check(buffer[i] == kGuardByte);
    check(buffer[kGuard + static_cast<std::size_t>(width) + i] == kGuardByte);
  }
  std::string field(buffer.get() + kGuard, static_cast<std::size_t>(width));
  check(field.find(kUnwritten) == std::string::npos);
  return field;
}

std::string editExactly(float value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), kUnwritten);
  numbers::editFixedExactly(value, width, decimals, field.data());
  return field;
}

// The fast path of the report's fields, in every width it serves: the
// procedure's field, or it declines.
template <int Width>
void checkThreeDecimals(float value) {
  char fast[Width];
  if (numbers::tryThreeDecimals<Width>(value, fast))
    check(std::string_view(fast, Width) == editExactly(value, Width, 3));
}

void checkThreeDecimalFields(float value) {
  checkThreeDecimals<10>(value);
  checkThreeDecimals<11>(value);
  checkThreeDecimals<12>(value);
  checkThreeDecimals<13>(value);
  checkThreeDecimals<14>(value);
  checkThreeDecimals<15>(value);
  checkThreeDecimals<16>(value);
}

bool allStars(std::string_view field) {
  return field.find_first_not_of('*') == std::string_view::npos;
}

std::string_view trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  const std::size_t last = field.find_last_not_of(' ');
  if (first == std::string_view::npos) return {};
  return field.substr(first, last - first + 1);
}

// Blanks, an optional '-', digits, '.', exactly `decimals` digits.
bool isNumericField(std::string_view field, int decimals) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && field[i] == '-') ++i;
  while (i < field.size() && isDigit(field[i])) ++i;
  if (i == field.size() || field[i] != '.') return false;
  ++i;
  if (field.size() - i != static_cast<std::size_t>(decimals)) return false;
  for (; i < field.size(); ++i)
    if (!isDigit(field[i])) return false;
  return true;
}

void checkSpecial(std::uint32_t bits, std::string_view field) {
  std::string text = (bits >> 31) ? "-" : "";
  text += (bits & 0x007FFFFFu) ? "NaN" : "Inf";
  if (text.size() > field.size()) {
    check(allStars(field));
    return;
  }
  check(field.substr(0, text.size()) == text);
  check(field.find_first_not_of(' ', text.size()) == std::string_view::npos);
}

// The text of a numeric field without its blanks and without a leading zero
// in front of the point: what a field exactly as wide as the value shows.
std::string tightText(std::string_view text) {
  std::string result(text);
  const std::size_t digits = result[0] == '-' ? 1 : 0;
  if (result.size() > digits + 1 && result[digits] == '0' && result[digits + 1] == '.')
    result.erase(digits, 1);
  return result;
}

// The field in `width` columns, given the value's text in a wide field.
void checkAgainstWide(std::string_view field, std::string_view wideText, int width) {
  const std::string tight = tightText(wideText);
  const std::size_t w = static_cast<std::size_t>(width);
  if (tight.size() > w) {
    check(allStars(field));
  } else if (tight.size() == w) {
    check(field == tight);
  } else {
    check(trimmed(field) == wideText);
    check(field.size() - wideText.size() == static_cast<std::size_t>(field.find_first_not_of(' ')));
  }
}

// The decimal exponent p with 10^(p-1) <= |x| < 10^p.
int decimalExponent(long double magnitude) {
  int p = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  while (std::pow(10.0L, p) <= magnitude) ++p;
  while (std::pow(10.0L, p - 1) > magnitude) --p;
  return p;
}

int significantDigits(std::string_view text) {
  const std::size_t first = text.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  const std::size_t last = text.find_last_of("123456789");
  int count = 0;
  for (std::size_t i = first; i <= last; ++i) count += isDigit(text[i]) ? 1 : 0;
  return count;
}

void checkValueShown(float value, int decimals, std::string_view text) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const bool showsDigit = text.find_first_of("123456789") != std::string_view::npos;
  check((text[0] == '-') == (negative && showsDigit));
  check(significantDigits(text) <= 9);

  // The reader takes the field as a value.
  const numbers::ConversionResult readBack = numbers::convertToken(text, numbers::kListInput);
  check(readBack.outcome == numbers::ConversionOutcome::converted);
  if (!showsDigit) check(readBack.bits == 0);

  // The field's exact decimal value: at most nine significant digits, so the
  // scan keeps them all.
  const numbers::TokenScan scan = numbers::scanToken(text, numbers::kListInput);
  check(scan.valid && scan.token.kind == numbers::ParsedToken::Kind::number);
  long double shown = 0.0L;
  if (scan.token.digitCount > 0) {
    shown = static_cast<long double>(scan.token.digits) *
            std::pow(10.0L, static_cast<int>(scan.token.decimalExponent - scan.token.digitCount));
  }
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const long double halfUnit = 0.5L * std::pow(10.0L, -decimals);
  const long double halfNinth =
      magnitude == 0.0L ? 0.0L : 0.5L * std::pow(10.0L, decimalExponent(magnitude) - 9);
  const long double unit = std::fmax(halfUnit, halfNinth) * 2.0L;
  // Ties go either way; the digit loop's carry on a remainder that rounds to
  // ten in single precision may add up to 10^-7.3 of a unit; the binary64
  // scaling adds a few ulps.
  const long double bound = unit * (0.5L + 5e-8L) + magnitude * 1e-14L;
  check(std::fabs(shown - magnitude) <= bound);

  // The reader's single is the nearest single to the shown value (within
  // the conversion's own binary64 steps), so within the bound and half an
  // ulp of the value.
  if (showsDigit) {
    const long double back =
        std::fabs(static_cast<long double>(std::bit_cast<float>(readBack.bits)));
    const long double ulp =
        std::ldexp(1.0L, std::ilogb(std::fmax(static_cast<float>(magnitude), 1.1754944e-38f)) - 23);
    check(std::fabs(back - magnitude) <= bound + ulp);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | data[i];
  const int width = 1 + data[4] % kMaxFuzzWidth;
  const int decimals = data[5] % width;
  const float value = std::bit_cast<float>(bits);

  const std::string field = edit(value, width, decimals);
  check(edit(value, width, decimals) == field);
  // Whatever shorter way the editor took, the field is the procedure's.
  check(field == editExactly(value, width, decimals));
  checkThreeDecimalFields(value);

  if ((bits & 0x7F800000u) == 0x7F800000u) {
    checkSpecial(bits, field);
    return 0;
  }
  check(allStars(field) || isNumericField(field, decimals));
  // The widths up to 40 may overflow; the wide one never does.
  const std::string wide = edit(value, kWideWidth, decimals);
  check(isNumericField(wide, decimals));
  const std::string_view wideText = trimmed(wide);
  checkAgainstWide(field, wideText, width);
  checkValueShown(value, decimals, wideText);
  return 0;
}
