// The shortest decimal of a single, in two steps: digit generation finds the
// decimal (digits x 10^exponent), layout writes it as %f or %e.
//
// Digit generation. A single v = c x 2^q (c below 2^24) reads back from
// every decimal strictly between the midpoints to its neighbours, and from
// the midpoints themselves when c is even (ties go to even). In quarter
// units of 2^q, v is 4c and the midpoints are 4c - 2 (4c - 1 when v is a
// power of two, whose lower neighbour is closer) and 4c + 2. The decimal
// exponent k is the one for which that interval, scaled by 10^-k, is between
// 1 and 10 units wide: it then holds an integer s or s + 1 next to v x 10^-k,
// and at most one multiple of 10. If it holds a multiple of 10, that (with
// its trailing zeros removed) is the shortest decimal, and the only one of
// its length; otherwise the shortest have the length of s, and the nearer
// of s and s + 1 that lies in the interval is taken, a tie going to the even
// one.
//
// The three scaled values are products of the quarter units with 10^-k,
// which is held as a 64-bit significand rounded up. Of each product only
// what the decisions need is kept: its integer part, and whether anything
// was cut off, folded into the lowest bit ("round to odd"). Every decision
// compares a scaled value with an even integer, and for those comparisons
// the odd-rounded value stands for the exact one. That the rounded-up
// significand of 10^-k gives the same odd rounding as the exact product for
// every single is checked by the exhaustive test against std::to_chars.
#include "numbers/shortest.h"

#include "numbers/number_format.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexlo::numbers {
namespace {

__extension__ typedef unsigned __int128 Wide;

// --- The scale of each binary exponent, tabulated at compile time. ---

constexpr int kLowestExponent = -149;  // q of the subnormals and of the least normals
constexpr int kLowestDecimal = -45;    // the decimal exponents k that occur
constexpr int kHighestDecimal = 31;

constexpr Wide powerOfFive(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 5;
  return p;
}

constexpr int bitLength(Wide v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

// 10^e as g x 2^(log2 - 63), g in [2^63, 2^64) rounded up: exact where
// 10^e has no more than 64 significant bits.
struct PowerOfTen {
  std::uint64_t g;
  int log2;  // floor(log2(10^e))
  bool exact;
};

constexpr PowerOfTen powerOfTen(int e) {
  if (e >= 0) {
    const Wide five = powerOfFive(e);  // 10^e = 5^e x 2^e
    const int length = bitLength(five);
    if (length <= 64)
      return {static_cast<std::uint64_t>(five << (64 - length)), length - 1 + e, true};
    const int cut = length - 64;
    const bool inexact = (five & ((Wide{1} << cut) - 1)) != 0;
    return {static_cast<std::uint64_t>(five >> cut) + (inexact ? 1 : 0), length - 1 + e, !inexact};
  }
  // 10^e = 2^e / 5^-e; 2^(length-1) < 5^-e < 2^length, so g is
  // 2^(63 + length) / 5^-e, by long division.
  const Wide divisor = powerOfFive(-e);
  const int length = bitLength(divisor);
  Wide quotient = 0;
  Wide remainder = 0;
  for (int bit = 63 + length; bit >= 0; --bit) {
    remainder = 2 * remainder + (bit == 63 + length ? 1 : 0);
    quotient *= 2;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient += 1;
    }
  }
  return {static_cast<std::uint64_t>(quotient) + (remainder != 0 ? 1 : 0), e - length, false};
}

// Whether m x 2^e2 >= 10^k, exactly (m below 4, the magnitudes of a single).
constexpr bool atLeastPowerOfTen(Wide m, int e2, int k) {
  if (k >= 0) {  // m x 2^(e2 - k) against 5^k
    const int shift = e2 - k;
    return shift >= 0 ? (m << shift) >= powerOfFive(k) : m >= (powerOfFive(k) << -shift);
  }
  const int shift = e2 - k;  // m x 5^-k x 2^shift against 1
  return shift >= 0 || m * powerOfFive(-k) >= (Wide{1} << -shift);
}

// floor(log10(m x 2^e2)).
constexpr int floorLog10(Wide m, int e2) {
  int k = kLowestDecimal - 1;
  while (atLeastPowerOfTen(m, e2, k + 1)) ++k;
  return k;
}

// How the quarter units of one binary exponent are scaled: by 10^-k, as the
// product of (units << h) with g, of which the upper 64 bits are kept.
//
// A scaled value is a whole number only where 10^-k is exact, or where 5^k
// divides the units: k at most 13, as the units are below 2^32. There, with
// g rounded up, a whole product comes out a little above (its lower 64 bits
// below 2^32, what the rounding of g adds), while the others have a fraction
// of at least 5^-13 (lower bits above 2^33): `wholeBelow` tells them apart.
struct Scale {
  std::uint64_t g;
  std::uint64_t wholeBelow;  // a product whose lower half is below this is whole
  int k;
  int h;
};

constexpr Scale scaleFor(int q, bool powerOfTwo) {
  // The interval is 2^q wide, or 3/4 of that for a power of two.
  const int k = powerOfTwo ? floorLog10(3, q - 2) : floorLog10(1, q);
  const PowerOfTen p = powerOfTen(-k);
  const bool roundedUpWholes = !p.exact && k >= 1 && k <= 13;
  return {p.g, roundedUpWholes ? std::uint64_t{1} << 32 : 1, k, q + p.log2 + 1};
}

struct Scales {
  Scale even[255];        // by biased exponent; 0 is that of the subnormals
  Scale powerOfTwo[255];  // c = 2^23, v a power of two above the least normal
};

constexpr Scales makeScales() {
  Scales s{};
  for (int biased = 0; biased < 255; ++biased) {
    const int q = biased == 0 ? kLowestExponent : biased - 150;
    s.even[biased] = scaleFor(q, false);
    s.powerOfTwo[biased] = scaleFor(q, biased > 1);
  }
  return s;
}

constexpr Scales kScales = makeScales();

constexpr bool scalesFit() {
  for (int biased = 0; biased < 255; ++biased) {
    for (const Scale& s : {kScales.even[biased], kScales.powerOfTwo[biased]}) {
      // (4c + 2) << h stays below 2^32, and the g are normalised.
      if (s.h < 0 || s.h > 5 || (s.g >> 63) != 1) return false;
      if (s.k < kLowestDecimal || s.k > kHighestDecimal) return false;
    }
  }
  return true;
}
static_assert(scalesFit());

// --- Digit generation ---

// The value digits x 10^exponent.
struct Decimal {
  std::uint32_t digits;
  int exponent;
};

// The integer part of (units x g) / 2^64, its lowest bit set when a
// fraction was cut off.
inline std::uint64_t scaledRoundedToOdd(const Scale& scale, std::uint64_t units) {
  const Wide product = Wide{scale.g} * (units << scale.h);
  const auto low = static_cast<std::uint64_t>(product);
  return static_cast<std::uint64_t>(product >> 64) | (low >= scale.wholeBelow ? 1 : 0);
}

// The shortest decimal of c x 2^q, where `scale` belongs to q, and c is
// 2^23 with a lower neighbour closer than the upper one when `closerBelow`.
// The digits may end in zeros.
[[gnu::always_inline]] inline Decimal shortestDecimal(std::uint32_t c, const Scale& scale,
                                                      bool closerBelow) {
  const std::uint64_t units = std::uint64_t{c} << 2;
  const std::uint64_t v = scaledRoundedToOdd(scale, units);
  const std::uint64_t low = scaledRoundedToOdd(scale, units - 2 + closerBelow);
  const std::uint64_t high = scaledRoundedToOdd(scale, units + 2);
  // The least and the greatest integer in the interval; an odd c excludes
  // the midpoints. The four units of each are even, so the odd rounding
  // decides as the exact value would.
  const std::uint64_t outside = c & 1;
  const std::uint64_t first = (low + outside + 3) >> 2;
  const std::uint64_t last = (high - outside) >> 2;

  // A multiple of ten in the interval is the shortest (its zeros may go on).
  const std::uint64_t tens = last / 10;
  if (tens * 10 >= first) return {static_cast<std::uint32_t>(tens), scale.k + 1};

  // Otherwise the nearer of s and s + 1 (a tie to the even one), or the
  // other where that one lies outside. v is 4 (s + f) rounded to odd: its
  // lowest two bits tell f below, at or above one half.
  const std::uint64_t s = v >> 2;
  const std::uint64_t nearer = (v + 1 + (s & 1)) >> 2;
  const std::uint64_t d = nearer < first ? first : nearer > last ? last : nearer;
  return {static_cast<std::uint32_t>(d), scale.k};
}

// --- The common magnitudes, in binary64 ---
//
// From 2^-16 to below 2^24 (q from -39 to 0) 10^-k is 10^j with j from 0 to
// 12, exact in binary64, and v x 10^j and the two midpoints, that is
// (2c - 1, 2c or 2c + 1) x 5^j x 2^(q + j - 1) with a first factor below
// 2^25 and 5^j below 2^28, are exact binary64 values: one multiplication
// and two additions make them, without rounding. As q + j - 1 is negative
// there, a midpoint, an odd multiple of that power of two, is never whole:
// the least integer in the interval is floor(low) + 1 and the greatest is
// floor(high), whether c is odd or even.

constexpr std::uint32_t kCommonLowest = 111;   // biased exponent of 2^-16
constexpr std::uint32_t kCommonHighest = 150;  // of 2^23

struct CommonScale {
  double power;    // 10^j
  double halfGap;  // 2^(q - 1) x 10^j, half the distance to a neighbour, scaled
  int k;
};

struct CommonScales {
  CommonScale at[kCommonHighest - kCommonLowest + 1];
};

constexpr CommonScales makeCommonScales() {
  CommonScales s{};
  for (std::uint32_t biased = kCommonLowest; biased <= kCommonHighest; ++biased) {
    const int q = static_cast<int>(biased) - 150;
    const int k = floorLog10(1, q);
    double power = 1;
    for (int j = 0; j < -k; ++j) power *= 10;
    double halfGap = power / 2;
    for (int i = q; i < 0; ++i) halfGap /= 2;  // exact: powers of two
    s.at[biased - kCommonLowest] = {power, halfGap, k};
  }
  return s;
}

constexpr CommonScales kCommonScales = makeCommonScales();

constexpr bool commonScalesFit() {
  for (std::uint32_t biased = kCommonLowest; biased <= kCommonHighest; ++biased) {
    const int q = static_cast<int>(biased) - 150;
    const int j = -kCommonScales.at[biased - kCommonLowest].k;
    if (j < 0 || j > 12 || q + j - 1 >= 0) return false;
  }
  return true;
}
static_assert(commonScalesFit());

// x (below 2^31) rounded to an integer, a tie to the even one, as the
// processor rounds by default.
inline std::int32_t nearestInteger(double x) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(x));
#else
  // Adding 2^52 rounds to an integer.
  constexpr double kToInteger = 4503599627370496.0;
  return static_cast<std::int32_t>((x + kToInteger) - kToInteger);
#endif
}

// The shortest decimal of the positive single `v` of a common magnitude,
// by the same decisions as shortestDecimal.
[[gnu::always_inline]] inline Decimal commonDecimal(float v, const CommonScale& scale) {
  const double x = static_cast<double>(v) * scale.power;
  const auto first = static_cast<std::uint32_t>(static_cast<std::int32_t>(x - scale.halfGap)) + 1;
  const auto last = static_cast<std::uint32_t>(static_cast<std::int32_t>(x + scale.halfGap));
  const std::uint32_t tens = last / 10;
  if (tens * 10 >= first) return {tens, scale.k + 1};
  const auto nearer = static_cast<std::uint32_t>(nearestInteger(x));
  return {nearer < first ? first : nearer > last ? last : nearer, scale.k};
}

// --- Layout ---

// The decimal digits of d (below 10^8), eight of them with leading zeros,
// as the values 0 to 9 in the bytes of the result, the first digit in the
// lowest byte. The two halves of four digits each go to lanes of four; a
// multiplication by a reciprocal, then one by a power of two (a shift) leave
// y / 1000, y / 100, y / 10 and y in them, and each lane less ten times the
// one before is a digit.
inline std::uint64_t eightDigits(std::uint32_t d) {
#if defined(__SSE2__)
  // upper = d / 10^4 as (d x ceil(2^45 / 10^4)) >> 45, and the lower half
  // as d - 10^4 upper, which 16 bits hold.
  const __m128i whole = _mm_cvtsi32_si128(static_cast<int>(d));
  const __m128i upper = _mm_srli_epi64(_mm_mul_epu32(whole, _mm_cvtsi32_si128(-776530087)), 45);
  const __m128i lower = _mm_sub_epi16(whole, _mm_mullo_epi16(upper, _mm_set1_epi16(10000)));
  __m128i v = _mm_unpacklo_epi16(upper, lower);  // 16-bit lanes: upper, lower, ...
  v = _mm_shufflelo_epi16(v, 0x50);              // upper, upper, lower, lower
  v = _mm_unpacklo_epi16(v, v);                  // upper four times, lower four times
  constexpr short kHalf = static_cast<short>(0x8000);
  // For y below 10^4: ((4y x m) >> 16) >> s is y / 10^e (checked for every y).
  v = _mm_mulhi_epu16(_mm_slli_epi16(v, 2),
                      _mm_setr_epi16(8389, 5243, 3277, kHalf, 8389, 5243, 3277, kHalf));
  v = _mm_mulhi_epu16(v,
                      _mm_setr_epi16(1 << 7, 1 << 11, kHalf, kHalf, 1 << 7, 1 << 11, kHalf, kHalf));
  // One multiplication by ten; unseen as a constant, it is not turned into
  // shifts and additions.
  __m128i ten = _mm_set1_epi16(10);
  __asm__("" : "+x"(ten));
  v = _mm_sub_epi16(v, _mm_mullo_epi16(_mm_slli_epi64(v, 16), ten));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
#else
  // The same in the lanes of a 64-bit integer.
  const std::uint32_t upper = d / 10000;
  std::uint64_t lanes = upper | std::uint64_t{d - upper * 10000} << 32;
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Full;
  lanes = hundreds | ((lanes - hundreds * 100) << 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Full;
  return tens | ((lanes - tens * 10) << 8);
#endif
}

// Each piece is copied as one block of this size; the room behind takes the
// excess.
constexpr int kBlock = 16;

inline char* put(char* out, const char* from, std::ptrdiff_t count) {
  std::memcpy(out, from, kBlock);
  return out + count;
}

inline char* zeros(char* out, std::ptrdiff_t count) {
  std::memset(out, '0', kBlock);
  return out + count;
}

// An integer of up to 20 digits, for the rare whole numbers below.
[[gnu::noinline]] char* writeWholeNumber(char* out, std::uint64_t n) {
  char text[20];
  char* start = text + sizeof text;
  do {
    *--start = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const auto length = static_cast<std::size_t>(text + sizeof text - start);
  std::memcpy(out, start, length);
  return out + length;
}

// The digits of a decimal as text, with the zeros around them counted: a
// leading 1 when there are nine, then eight digits that are not all zeros.
struct DigitText {
  int leadingZeros;   // of the nine places
  int trailingZeros;  // of the eight
};

// With `sixOrMore` the digits are known to be at least 10^5 (the common
// magnitudes give at least 2^23 / 10): the leading zeros are then counted
// among the leading digit and the first seven of the eight.
template <bool sixOrMore = false>
[[gnu::always_inline]] inline DigitText setDigits(char* text, bool nine, std::uint64_t eight) {
  text[0] = '1';
  const std::uint64_t ascii = eight | 0x3030303030303030ull;
  std::memcpy(text + 1, &ascii, 8);
  const auto clz = static_cast<unsigned>(__builtin_clzll(eight));
  if constexpr (sixOrMore) {
    const auto ctz = static_cast<unsigned>(__builtin_ctzll(eight << 8 | (nine ? 1 : 0)));
    return {static_cast<int>(ctz >> 3), static_cast<int>(clz >> 3)};
  }
  const auto ctz = static_cast<unsigned>(__builtin_ctzll(eight));
  return {nine ? 0 : static_cast<int>(1 + (ctz >> 3)), static_cast<int>(clz >> 3)};
}

// d.ddde+XX, in a function of its own: %e is rare in a table.
[[gnu::noinline]] char* writeScientific(char* out, bool nine, std::uint64_t eight, int e) {
  char text[32];
  const DigitText d = setDigits(text, nine, eight);
  const char* digits = text + d.leadingZeros;
  const int n = 9 - d.leadingZeros - d.trailingZeros;
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    out = put(out, digits + 1, n - 1);
  }
  const int e10 = e < 0 ? -e : e;
  out[0] = 'e';
  out[1] = e < 0 ? '-' : '+';
  out[2] = static_cast<char>('0' + e10 / 10);
  out[3] = static_cast<char>('0' + e10 % 10);
  return out + 4;
}

// Writes the decimal as printf's %f or %e would show it, whichever is
// shorter (%f on a tie); a single's decimal exponent has two digits. A whole
// number that %f shows with zeros after the shortest digits (33554592, not
// 33554590) is written exactly, as std::to_chars does: `magnitude` is the
// value's bits without the sign.
template <bool sixOrMore = false>
[[gnu::always_inline]] inline char* layOut(char* out, Decimal decimal, std::uint32_t magnitude) {
  // The digits are below 2 x 10^8 and do not end in 0 beyond the eighth.
  const bool nine = decimal.digits >= 100000000;
  const std::uint64_t eight = eightDigits(decimal.digits - (nine ? 100000000 : 0));
  char text[32];
  const DigitText d = setDigits<sixOrMore>(text, nine, eight);
  const char* digits = text + d.leadingZeros;
  const std::ptrdiff_t n = 9 - d.leadingZeros - d.trailingZeros;
  const std::ptrdiff_t e = decimal.exponent + 8 - d.leadingZeros;  // of the leading digit
  const std::ptrdiff_t fractionDigits = n - 1 - e;

  if (fractionDigits > 0) {
    if (e >= 0) {  // a point between the digits
      put(out, digits, e + 1);
      out[e + 1] = '.';
      return put(out + e + 2, digits + e + 1, fractionDigits);
    }
    if (e >= (n > 1 ? -4 : -3)) {  // 0.000ddd
      static constexpr char kZeroPoint[kBlock + 1] = "0.00000000000000";
      put(out, kZeroPoint, 1 - e);
      return put(out + 1 - e, digits, n);
    }
  } else if (-fractionDigits <= (n > 1 ? 5 : 4)) {  // ddd or ddd000
    const int q = static_cast<int>(magnitude >> 23) - 150;
    if (fractionDigits == 0 || q < 0) return zeros(put(out, digits, n), -fractionDigits);
    // From 2^24 on a single is a whole number c x 2^q: written exactly.
    const std::uint64_t c = (magnitude & 0x7FFFFF) | 0x800000;
    return writeWholeNumber(out, c << q);
  }
  return writeScientific(out, nine, eight, static_cast<int>(e));
}

// The layouts the common path leaves, in a function of their own; the
// decimal's parts come apart, as they are in registers.
[[gnu::noinline]] char* layOutOther(char* out, std::uint32_t digits, int exponent,
                                    std::uint32_t magnitude) {
  return layOut<true>(out, {digits, exponent}, magnitude);
}

// What puts the point after the first e + 1 of eight digits of text (e
// from 0 to 6): the digits above it are added 255 times (moved up a byte),
// and the point.
struct PointAfter {
  std::uint64_t digitsAfter;  // the mask of the bytes after the point
  std::uint64_t point;
};

constexpr std::array<PointAfter, 7> kPointAfter = [] {
  std::array<PointAfter, 7> table{};
  for (unsigned e = 0; e < 7; ++e) {
    const unsigned shift = 8 * (e + 1);
    table[e] = {~std::uint64_t{0} << shift, std::uint64_t{'.'} << shift};
  }
  return table;
}();

// The layouts of most values, ddd.ddd and 0.000ddd with up to eight digits,
// made in a register: the eight digits as text, first digit in the lowest
// byte, shifted down past the leading zeros; the one digit pushed out of the
// word by the point goes to the ninth byte. Nine digits, whole numbers and
// %e go to layOutOther.
[[gnu::always_inline]] inline char* layOutCommon(char* out, Decimal decimal,
                                                 std::uint32_t magnitude) {
  if (decimal.digits >= 100000000) [[unlikely]]
    return layOutOther(out, decimal.digits, decimal.exponent, magnitude);
  // Not zero: the common magnitudes have at least six digits.
  const std::uint64_t eight = eightDigits(decimal.digits);
  const auto leadingZeros = static_cast<std::int64_t>(__builtin_ctzll(eight) >> 3);
  const auto lastDigit = static_cast<std::int64_t>((63 - __builtin_clzll(eight)) >> 3);
  const std::uint64_t text = (eight | 0x3030303030303030ull) >> (8 * leadingZeros);
  const std::int64_t n = lastDigit + 1 - leadingZeros;
  const std::int64_t e = decimal.exponent + 7 - leadingZeros;  // of the leading digit
  if (e >= 0 && n - 1 - e > 0) {  // digits on both sides of the point, e < 7
    const PointAfter& p = kPointAfter[static_cast<std::size_t>(e)];
    const std::uint64_t word = text + (text & p.digitsAfter) * 255 + p.point;
    std::memcpy(out, &word, 8);
    out[8] = static_cast<char>(text >> 56);
    return out + n + 1;
  }
  // 0.000ddd where it is not longer than %e: to e = -3, and e = -4 with
  // more than one digit.
  if (e < 0 && (e >= -3 || (e == -4 && n > 1))) {
    std::memcpy(out, "0.000000", 8);
    std::memcpy(out + 1 - e, &text, 8);
    return out + 1 - e + n;
  }
  return layOutOther(out, decimal.digits, decimal.exponent, magnitude);
}

// Everything but the common magnitudes, powers of two excepted; a value
// that is not finite goes to writeNonFinite in `style`.
[[gnu::noinline]] char* writeUncommon(char* out, float value, NonFinite style) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  const std::uint32_t biased = magnitude >> 23;
  const std::uint32_t fraction = magnitude & 0x7FFFFF;
  if (biased == 0xFF) return writeNonFinite(out, static_cast<double>(value), style);
  *out = '-';
  out += bits >> 31;
  if (magnitude == 0) {
    *out = '0';
    return out + 1;
  }
  // The least normal power of two has a subnormal neighbour as close as
  // the one above.
  const Decimal decimal = biased == 0 ? shortestDecimal(fraction, kScales.even[0], false)
                          : fraction != 0 || biased == 1
                              ? shortestDecimal(fraction | 0x800000, kScales.even[biased], false)
                              : shortestDecimal(0x800000, kScales.powerOfTwo[biased], true);
  return layOut(out, decimal, magnitude);
}

// The one writer behind both entries.
[[gnu::always_inline]] inline char* writeAny(char* out, float value, NonFinite style) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  const std::uint32_t biased = magnitude >> 23;
  const std::uint32_t fraction = magnitude & 0x7FFFFF;
  if (biased - kCommonLowest > kCommonHighest - kCommonLowest || fraction == 0) [[unlikely]]
    return writeUncommon(out, value, style);
  *out = '-';
  out += bits >> 31;
  const Decimal decimal =
      commonDecimal(__builtin_fabsf(value), kCommonScales.at[biased - kCommonLowest]);
  return layOutCommon(out, decimal, magnitude);
}

}  // namespace

char* writeShortest(char* out, float value) { return writeAny(out, value, NonFinite::words); }

char* writeSingle(char* out, float value, NonFinite style) { return writeAny(out, value, style); }

}  // namespace vexlo::numbers
