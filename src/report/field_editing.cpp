#include "report/field_editing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace vexlo::report {
namespace {

constexpr int kSignificantDigitLimit = 9;

constexpr double kPowerOfTen[14] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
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
    table[static_cast<std::size_t>(e - kLowestBinaryExponent)] =
        static_cast<int>(e * 0.301029995664);
  return table;
}();

constexpr auto kScaleFactor = [] {
  std::array<double, 84> table{};
  for (int h = kLowestDecimalExponent; h <= 39; ++h) {
    const int s = 56 - h;
    const int m = static_cast<int>(s * 0.07142857142857142);
    table[static_cast<std::size_t>(h - kLowestDecimalExponent)] =
        kPowerOfTen[s - 14 * m] * kScale[m];
  }
  return table;
}();

constexpr double kHalfUnit[10] = {5e-1, 5e-2, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Fields up to kBlockWidth columns with at most kBlock integer digits and
// kBlock decimals are written in whole blocks of kBlock bytes.
constexpr int kBlock = 16;
constexpr int kBlockWidth = 2 * kBlock;
static_assert(kFieldScratch >= kBlockWidth - 1, "a block write may pass the field's end");

constexpr char kBlanks[kBlockWidth + 1] = "                                ";
constexpr char kStars[kBlockWidth + 1] = "********************************";
constexpr char kZeros[kBlockWidth + 1] = "00000000000000000000000000000000";

int truncateToInt(double v) { return static_cast<int>(v); }

void fillBlanks(char* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = ' ';
}

void fillStars(char* out, int width) { std::memset(out, '*', static_cast<std::size_t>(width)); }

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

// A finite, non-zero magnitude scaled to about [0.1, 1), and its decimal
// exponent h.
struct Scaled {
  double x;
  int exponent;
};

Scaled scaleToFraction(std::uint32_t bits) {
  const float magnitude = std::bit_cast<float>(bits & 0x7FFFFFFFu);
  int h = kDecimalExponent[static_cast<std::size_t>(binaryExponent(bits, magnitude) -
                                                    kLowestBinaryExponent)];
  double x = kScaleFactor[static_cast<std::size_t>(h - kLowestDecimalExponent)] *
             static_cast<double>(magnitude);
  if (x >= 1.0) {
    x = x * 0.1;
    ++h;
    if (x >= 1.0) {
      x = x * 0.1;
      ++h;
    }
  }
  return {x, h};
}

// The digits of a finite, non-zero value: count digits (none when count is
// 0) and the decimal exponent e, the rounded magnitude being 0.D x 10^e.
// exponentForm keeps nine digits whatever the exponent, as a real in a
// message is printed. This is the procedure step by step; the record
// editor below takes a shorter way where it provably gives the same digits.
int generateDigits(std::uint32_t bits, int decimals, bool exponentForm, char* digits, int& count) {
  const Scaled scaled = scaleToFraction(bits);
  double x = scaled.x;
  int h = scaled.exponent;
  int u = exponentForm ? kSignificantDigitLimit : std::min(h + decimals, kSignificantDigitLimit);
  if (u >= 0) {
    if (shouldRound(x, u, h)) x = x + kHalfUnit[u];
    if (x >= 1.0) {
      ++h;
      x = x * 0.1;
      if (!exponentForm) u = std::min(u + 1, kSignificantDigitLimit);
    }
  }
  count = u > 0 ? u : 0;
  for (int k = 0; k < count; ++k) {
    x = x * 10.0;
    const int digit = truncateToInt(x);
    x = x - digit;
    digits[k] = static_cast<char>('0' + digit);
  }
  if (count > 0 && remainderCarries(x)) carryInto(digits, count, '0');
  return h;
}

// The shorter way. Where the procedure multiplies digit by digit, one
// product x * 10^u gives the same integer part unless it lies close to an
// integer: the procedure's at most ten products below 16 are each rounded by
// at most 2^-50 in their own digit, which moves the last digit's scale by
// less than 1.1e-6, and the one product errs by less than 1.2e-6. Away from
// an integer there is also no digit of ten and no carry from the remainder.
constexpr double kBoundaryMargin = 1.0 / 1024;

bool nearInteger(double fraction) {
  return fraction < kBoundaryMargin || fraction > 1.0 - kBoundaryMargin;
}

// The eight decimal digits of n < 10^8 as characters, the first in the
// lowest byte: the halves, quarters and single digits are split in lanes of
// one word. The multipliers divide exactly by 100 below 10^4 and by 10
// below 100.
std::uint64_t eightDigits(std::uint32_t n) {
  std::uint64_t v = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
  const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007Fu;
  v = ((v - hundreds * 100) << 16) | hundreds;
  const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000Fu;
  v = ((v - tens * 10) << 8) | tens;
  return v | 0x3030303030303030u;
}

// The same for n < 10^4 in four bytes.
std::uint32_t fourDigits(std::uint32_t n) {
  const std::uint32_t hundreds = (n * 5243) >> 19;
  std::uint32_t v = ((n - hundreds * 100) << 16) | hundreds;
  const std::uint32_t tens = ((v * 103) >> 10) & 0x000F000Fu;
  v = ((v - tens * 10) << 8) | tens;
  return v | 0x30303030u;
}

// The count (1 to 9) digits of n < 10^count, leading zeros included; up to
// eight bytes before digits are scratch.
void writeDecimal(std::uint32_t n, int count, char* digits) {
  if constexpr (std::endian::native == std::endian::little) {
    if (count <= 4) {
      const std::uint32_t four = fourDigits(n);
      std::memcpy(digits + count - 4, &four, 4);
      return;
    }
    if (count > 8) {
      *digits++ = static_cast<char>('0' + n / 100000000);
      n %= 100000000;
      count = 8;
    }
    const std::uint64_t eight = eightDigits(n);
    std::memcpy(digits + count - 8, &eight, 8);
  } else {
    for (int k = count - 1; k >= 0; --k, n /= 10) digits[k] = static_cast<char>('0' + n % 10);
  }
}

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

// D holds at least e + d digits here (editFixedWide pads it with zeros).
void layOut(const char* digit, int e, bool negative, int width, int decimals, char* out) {
  const bool sign = negative && (e > 0 || -e < decimals);
  const int needed = (sign ? 1 : 0) + (e > 0 ? e : 0) + 1 + decimals;
  if (needed > width) return fillStars(out, width);
  const bool leadingZero = e <= 0 && needed < width;
  const int blanks = width - needed - (leadingZero ? 1 : 0);
  fillBlanks(out, blanks);
  char* p = out + blanks;
  if (sign) *p++ = '-';
  if (leadingZero) *p++ = '0';
  for (int k = 0; k < e; ++k) *p++ = *digit++;
  *p++ = '.';
  const int zeros = e > 0 ? 0 : (-e < decimals ? -e : decimals);
  for (int k = 0; k < zeros; ++k) *p++ = '0';
  for (int k = zeros; k < decimals; ++k) *p++ = *digit++;
}

// Any width up to kMaxWidth, character by character.
void editFixedWide(float value, int width, int decimals, char* out) {
  if (width > kMaxWidth || decimals < 0 || decimals > kMaxWidth) return fillStars(out, width);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7FFFFFFFu) == 0) return editZero(width, decimals, out);
  if ((bits & 0x7F800000u) == 0x7F800000u) return editSpecial(bits, width, out);
  char digits[kMaxWidth + 48];
  int count = 0;
  const int exponent = generateDigits(bits, decimals, false, digits, count);
  // Past nine significant digits the field shows zeros; digits that an
  // overflowing field never shows are zeros too.
  const int shown = std::min(exponent + decimals, static_cast<int>(sizeof digits));
  while (count < shown) digits[count++] = '0';
  layOut(digits, exponent, (bits >> 31) != 0, width, decimals, out);
}

bool fitsBlocks(int width, int decimals) {
  return static_cast<unsigned>(width) <= kBlockWidth && static_cast<unsigned>(decimals) <= kBlock;
}

void zeroInRecord(int width, int decimals, char* out) {
  const int needed = decimals + 1;
  if (width < needed) {
    std::memcpy(out, kStars, kBlockWidth);
    return;
  }
  std::memcpy(out, kBlanks, kBlockWidth);
  char* p = out + width - needed;
  if (width > needed) p[-1] = '0';
  *p = '.';
  std::memcpy(p + 1, kZeros, kBlock);
}

void editIntegerWide(std::int32_t value, int width, char* out) {
  char digits[12];
  int count = 0;
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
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

// 10^k: a magnitude of at least kIntegerLimit[k] needs more than k digits.
constexpr std::uint32_t kIntegerLimit[10] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};

// The usual field: one to seven decimals, at least nine columns and room
// for a sign, a leading zero and the point, fewer than 10^8 units of the
// last decimal, so its characters never pass its left end. The procedure's
// rounded digits are then those of n = floor(|v| x 10^D + 0.5), nine
// significant digits are never reached, and the field shows n with the
// point D digits from its right: the one product here errs by less than
// 3e-8, so away from an integer it gives the same n as the product of the
// general path. A zero integer part shows as the leading zero, which always
// fits.
constexpr std::uint32_t kUnitsPerDecimal[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Writes the digits of n before end, two at a time, and returns the first.
char* digitsBefore(char* end, std::uint32_t n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (n % 100)], 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * n], 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

template <int D>
[[gnu::always_inline]] inline bool editUsualField(float value, int width, char* out) {
  const double all = std::fabs(static_cast<double>(value)) * kPowerOfTen[D] + 0.5;
  if (!(all < 1e8)) return false;
  const auto n = static_cast<std::uint32_t>(all);
  if (nearInteger(all - static_cast<double>(n))) return false;

  std::memcpy(out, kBlanks, kBlockWidth);
  char* const end = out + width;
  std::uint32_t fraction = n % kUnitsPerDecimal[D];
  char* p = end;
  for (int k = 0; k + 2 <= D; k += 2) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (fraction % 100)], 2);
    fraction /= 100;
  }
  if (D % 2 != 0) *--p = static_cast<char>('0' + fraction);
  *--p = '.';
  p = digitsBefore(p, n / kUnitsPerDecimal[D]);
  if (std::signbit(value) && n != 0) {
    if (p == out) {
      std::memcpy(out, kStars, kBlockWidth);
      return true;
    }
    *--p = '-';
  }
  return true;
}

// One product where the procedure takes a digit loop, and the field in a
// few block writes; whatever is unusual goes to the character-by-character
// editor instead.
[[gnu::noinline]] void editFixedGeneral(float value, int width, int decimals, char* out) {
  if (!fitsBlocks(width, decimals)) return editFixedWide(value, width, decimals, out);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7FFFFFFFu) == 0) return zeroInRecord(width, decimals, out);
  if ((bits & 0x7F800000u) == 0x7F800000u) return editSpecial(bits, width, out);

  const Scaled scaled = scaleToFraction(bits);
  double x = scaled.x;
  int e = scaled.exponent;
  int u = std::min(e + decimals, kSignificantDigitLimit);
  // Always rounded: a tie that the procedure leaves unrounded has digit
  // u + 1 of five followed by zeros, so the rounded value lies within a
  // millionth of a digit boundary and goes to the procedure below, before
  // anything depends on the exponent. With no digits to show (u = 0 and no
  // carry into a new digit), rounding or not gives the same field.
  if (u >= 0) {
    x = x + kHalfUnit[u];
    if (x >= 1.0) {
      ++e;
      x = x * 0.1;
      u = std::min(u + 1, kSignificantDigitLimit);
    }
  }

  // The digits, then zeros: past nine significant digits the field shows
  // zeros. Eight bytes before them are scratch.
  char buffer[8 + kBlockWidth];
  char* const digits = buffer + 8;
  std::memcpy(digits, kZeros, kBlockWidth);
  if (u > 0) {
    const double all = x * kPowerOfTen[u];
    const auto whole = static_cast<std::uint32_t>(all);
    if (nearInteger(all - static_cast<double>(whole)))
      return editFixedWide(value, width, decimals, out);
    writeDecimal(whole, u, digits);
  }

  const bool sign = (bits >> 31) != 0 && (e > 0 || -e < decimals);
  const int needed = (sign ? 1 : 0) + (e > 0 ? e : 0) + 1 + decimals;
  if (needed > width) {
    std::memcpy(out, kStars, kBlockWidth);
    return;
  }
  if (e > kBlock) return editFixedWide(value, width, decimals, out);

  // Each character below is written where it belongs or overwritten by the
  // next one: the sign by the first digit when there is no sign, and so on.
  std::memcpy(out, kBlanks, kBlockWidth);
  if (e > 0) {
    char* p = out + width - needed;
    *p = '-';
    p += sign ? 1 : 0;
    std::memcpy(p, digits, kBlock);
    p += e;
    *p = '.';
    std::memcpy(p + 1, digits + e, kBlock);
  } else {
    const bool leadingZero = needed < width;
    char* p = out + width - needed - (leadingZero ? 1 : 0);
    *p = '-';
    p += sign ? 1 : 0;
    *p = '0';
    p += leadingZero ? 1 : 0;
    *p = '.';
    std::memcpy(p + 1, kZeros, kBlock);
    if (-e < decimals) std::memcpy(p + 1 - e, digits, kBlock);
  }
}

}  // namespace

void editIntegerInRecord(std::int32_t value, int width, char* out) {
  if (static_cast<unsigned>(width) > kBlock) return editIntegerWide(value, width, out);
  const bool negative = value < 0;
  std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int room = width - (negative ? 1 : 0);
  if (room <= 0 || (room < 10 && magnitude >= kIntegerLimit[room])) {
    std::memcpy(out, kStars, kBlock);
    return;
  }
  std::memcpy(out, kBlanks, kBlock);
  char* p = digitsBefore(out + width, magnitude);
  if (negative) p[-1] = '-';
}

void editFixedInRecord(float value, int width, int decimals, char* out) {
  // Three decimals are by far the most common and are tried first.
  if (decimals == 3 && static_cast<unsigned>(width - 9) <= kBlockWidth - 9u) {
    if (editUsualField<3>(value, width, out)) return;
    return editFixedGeneral(value, width, decimals, out);
  }
  if (width >= 9 && width >= decimals + 3 && width <= kBlockWidth) {
    switch (decimals) {
      case 1:
        if (editUsualField<1>(value, width, out)) return;
        break;
      case 2:
        if (editUsualField<2>(value, width, out)) return;
        break;
      case 3:
        if (editUsualField<3>(value, width, out)) return;
        break;
      case 4:
        if (editUsualField<4>(value, width, out)) return;
        break;
      case 5:
        if (editUsualField<5>(value, width, out)) return;
        break;
      case 6:
        if (editUsualField<6>(value, width, out)) return;
        break;
      case 7:
        if (editUsualField<7>(value, width, out)) return;
        break;
      default:
        break;
    }
  }
  editFixedGeneral(value, width, decimals, out);
}

void editInteger(std::int32_t value, int width, char* out) {
  if (static_cast<unsigned>(width) > kBlock) return editIntegerWide(value, width, out);
  char field[kBlock + kFieldScratch];
  editIntegerInRecord(value, width, field);
  std::memcpy(out, field, static_cast<std::size_t>(width));
}

void editFixed(float value, int width, int decimals, char* out) {
  if (!fitsBlocks(width, decimals)) return editFixedWide(value, width, decimals, out);
  char field[kBlockWidth + kFieldScratch];
  editFixedInRecord(value, width, decimals, field);
  std::memcpy(out, field, static_cast<std::size_t>(width));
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
    char digits[kSignificantDigitLimit];
    int count = 0;
    exponent = generateDigits(bits, 0, true, digits, count);
    field.replace(3, kSignificantDigitLimit, digits, kSignificantDigitLimit);
  }
  field[12] = 'E';
  field[13] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  field[14] = static_cast<char>('0' + magnitude / 10);
  field[15] = static_cast<char>('0' + magnitude % 10);
  return field;
}

}  // namespace vexlo::report
