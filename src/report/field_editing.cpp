#include "report/field_editing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vexlo::report {
namespace {

constexpr int kSignificantDigitLimit = 9;

constexpr double kPowerOfTen[14] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
constexpr double kScale[8] = {0.0, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};
// The decimal exponent estimate of each binary exponent, and the factor
// that scales a value of that estimate to about [0.1, 1): both are fixed
// double computations, so they are made once, at compile time.
constexpr int kLowestBinaryExponent = -149;
constexpr int kLowestDecimalExponent = -44;

constexpr auto kDecimalExponent = [] {
  std::array<int, 277> table{};
  for (int e = kLowestBinaryExponent; e <= 127; ++e)
    table[static_cast<std::size_t>(e - kLowestBinaryExponent)] = static_cast<int>(e * 0.301029995664);
  return table;
}();

constexpr auto kScaleFactor = [] {
  std::array<double, 84> table{};
  for (int h = kLowestDecimalExponent; h <= 39; ++h) {
    const int s = 56 - h;
    const int m = static_cast<int>(s * 0.07142857142857142);
    table[static_cast<std::size_t>(h - kLowestDecimalExponent)] = kPowerOfTen[s - 14 * m] * kScale[m];
  }
  return table;
}();

constexpr double kHalfUnit[10] = {5e-1, 5e-2, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

int truncateToInt(double v) { return static_cast<int>(v); }

void fillBlanks(char* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = ' ';
}

// 10.0 when the remainder is so close to one that its next digit, rounded to
// single precision, would be ten: the digits before it must carry.
bool remainderCarries(double remainder) {
  return truncateToInt(static_cast<double>(static_cast<float>(remainder * 10.0))) == 10;
}

// Adds one to the last digit that is not a 9 and zeroes the ones after it;
// nothing changes when every digit is a 9.
template <typename Digit>
void carryInto(Digit* digits, int count, Digit zero) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != zero + 9) {
      ++digits[i];
      for (int j = i + 1; j < count; ++j) digits[j] = zero;
      return;
    }
  }
}

int binaryExponent(std::uint32_t bits, float magnitude) {
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased != 0) return biased - 127;
  float scaled = static_cast<float>(static_cast<double>(magnitude) * 33554432.0);  // 2^25
  return static_cast<int>((std::bit_cast<std::uint32_t>(scaled) >> 23) & 0xFF) - 152;
}

// Whether the value counts as an exact tie at digit u + 1 and should be left
// unrounded.
bool keepTie(const int* sixteen, int u, int h) {
  if (sixteen[u] != 5) return false;
  for (int i = u + 1; i < 16; ++i)
    if (sixteen[i] != 0) return false;
  if (u > 0) return sixteen[u - 1] % 2 == 0;
  return h == 0;
}

bool shouldRound(double x, int u, int h) {
  // Only a 5 at digit u + 1, or a 4 that the carry below turns into a 5,
  // can make a tie; anything else is rounded without expanding further.
  double y = x;
  int digit = 0;
  for (int i = 0; i <= u; ++i) {
    y = y * 10.0;
    digit = truncateToInt(y);
    y = y - digit;
  }
  if (digit != 4 && digit != 5) return true;

  int sixteen[16];
  double remainder = 0.0;
  y = x;
  for (int i = 0; i < 16; ++i) {
    y = y * 10.0;
    sixteen[i] = truncateToInt(y);
    y = y - sixteen[i];
    if (i == 8) remainder = y;
  }
  if (remainderCarries(remainder)) carryInto(sixteen, 16, 0);
  return !keepTie(sixteen, u, h);
}

}  // namespace

DecimalDigits generateDigits(float value, int decimals, bool exponentForm) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const float magnitude = std::bit_cast<float>(bits & 0x7FFFFFFFu);
  int h = kDecimalExponent[static_cast<std::size_t>(binaryExponent(bits, magnitude) - kLowestBinaryExponent)];
  double x = kScaleFactor[static_cast<std::size_t>(h - kLowestDecimalExponent)] * static_cast<double>(magnitude);
  for (int pass = 0; pass < 2 && x >= 1.0; ++pass) {
    x = x * 0.1;
    ++h;
  }

  int u = exponentForm ? kSignificantDigitLimit : std::min(h + decimals, kSignificantDigitLimit);
  if (u >= 0) {
    if (shouldRound(x, u, h)) x = x + kHalfUnit[u];
    if (x >= 1.0) {
      ++h;
      x = x * 0.1;
      if (!exponentForm) u = std::min(u + 1, kSignificantDigitLimit);
    }
  }

  DecimalDigits result;
  const int count = u > 0 ? u : 0;
  for (int k = 0; k < count; ++k) {
    x = x * 10.0;
    const int digit = truncateToInt(x);
    x = x - digit;
    result.digits[k] = static_cast<char>('0' + digit);
  }
  if (count > 0 && remainderCarries(x)) carryInto(result.digits, count, '0');
  result.count = count;
  result.exponent = h;
  return result;
}

void editInteger(std::int32_t value, int width, char* out) {
  char digits[12];
  int count = 0;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int needed = count + (value < 0 ? 1 : 0);
  if (needed > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  fillBlanks(out, width - needed);
  char* p = out + (width - needed);
  if (value < 0) *p++ = '-';
  while (count > 0) *p++ = digits[--count];
}

namespace {

void fillStars(char* out, int width) { std::memset(out, '*', static_cast<std::size_t>(width)); }

// Infinity and NaN stand at the left end of the field.
void editSpecial(std::uint32_t bits, int width, char* out) {
  const char* text = (bits & 0x007FFFFFu) ? "NaN" : "Inf";
  const bool negative = (bits >> 31) != 0;
  const int length = 3 + (negative ? 1 : 0);
  if (length > width) return fillStars(out, width);
  fillBlanks(out, width);
  if (negative) *out++ = '-';
  std::memcpy(out, text, 3);
}

void editZero(int width, int decimals, char* out) {
  const int needed = decimals + 1;
  if (width < needed) return fillStars(out, width);
  fillBlanks(out, width);
  char* p = out + width - needed;
  if (width > needed) p[-1] = '0';
  *p++ = '.';
  std::memset(p, '0', static_cast<std::size_t>(decimals));
}

// D holds at least e + d digits here (editFixed pads it with zeros).
void layOut(const DecimalDigits& d, bool negative, int width, int decimals, char* out) {
  const int e = d.exponent;
  const bool sign = negative && (e > 0 || -e < decimals);
  const int needed = (sign ? 1 : 0) + (e > 0 ? e : 0) + 1 + decimals;
  if (needed > width) return fillStars(out, width);
  const bool leadingZero = e <= 0 && needed < width;
  const int blanks = width - needed - (leadingZero ? 1 : 0);
  fillBlanks(out, blanks);
  char* p = out + blanks;
  if (sign) *p++ = '-';
  if (leadingZero) *p++ = '0';
  const char* digit = d.digits;
  for (int k = 0; k < e; ++k) *p++ = *digit++;
  *p++ = '.';
  const int zeros = e > 0 ? 0 : (-e < decimals ? -e : decimals);
  for (int k = 0; k < zeros; ++k) *p++ = '0';
  for (int k = zeros; k < decimals; ++k) *p++ = *digit++;
}

}  // namespace

namespace {

void editFixedUncached(float value, int width, int decimals, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7FFFFFFFu) == 0) return editZero(width, decimals, out);
  if ((bits & 0x7F800000u) == 0x7F800000u) return editSpecial(bits, width, out);
  DecimalDigits digits = generateDigits(value, decimals, false);
  // Past nine significant digits the field shows zeros; digits that an
  // overflowing field never shows are zeros too.
  const int shown = std::min(digits.exponent + decimals, static_cast<int>(sizeof digits.digits));
  while (digits.count < shown) digits.digits[digits.count++] = '0';
  layOut(digits, (bits >> 31) != 0, width, decimals, out);
}

}  // namespace

void editFixed(float value, int width, int decimals, char* out) {
  if (width > kMaxWidth || decimals < 0 || decimals > kMaxWidth) return fillStars(out, width);
  editFixedUncached(value, width, decimals, out);
}

std::string editInteger(std::int32_t value, int width) {
  std::string field(static_cast<std::size_t>(width), ' ');
  editInteger(value, width, field.data());
  return field;
}

std::string editFixed(float value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), ' ');
  editFixed(value, width, decimals, field.data());
  return field;
}

std::string exponentForm(float value) {
  std::string field(16, ' ');
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7F800000u) == 0x7F800000u) {
    editSpecial(bits, 16, field.data());
    return field;
  }
  field[0] = (bits >> 31) ? '-' : ' ';
  field[1] = '0';
  field[2] = '.';
  int exponent = 0;
  if ((bits & 0x7FFFFFFFu) == 0) {
    std::memset(&field[3], '0', 9);
  } else {
    DecimalDigits digits = generateDigits(value, 0, true);
    for (int k = 0; k < 9; ++k) field[3 + static_cast<std::size_t>(k)] = k < digits.count ? digits.digits[k] : '0';
    exponent = digits.exponent;
  }
  field[12] = 'E';
  field[13] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  field[14] = static_cast<char>('0' + magnitude / 10);
  field[15] = static_cast<char>('0' + magnitude % 10);
  return field;
}

}  // namespace vexlo::report
