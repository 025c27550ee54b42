#include "numbers/shortest.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "numbers/powers_of_ten.h"

namespace vexlo::numbers {
namespace {

__extension__ typedef unsigned __int128 Wide;

// The fast path, for the magnitudes a table mostly holds.
//
// A single x = m * 2^e (m below 2^24) reads back from every decimal strictly
// between the midpoints to its neighbours, and from the midpoints themselves
// when m is even (ties go to even). In quarter units of 2^e those midpoints
// are 4m - 2 (4m - 1 when x is a power of two, whose lower neighbour is
// closer) and 4m + 2, and x itself is 4m: all exact integers. Scaled by 10^j
// and divided by 2^t (the quarter unit's denominator) they give the interval
// [first, last] of the integers d for which d * 10^-j reads back as x: only
// products and shifts, all exact. j is chosen so that the interval surely
// holds one; then trailing digits are removed while a candidate with one
// digit fewer remains (a multiple of ten in the interval), which leaves the
// shortest digits. Among those the nearest to x wins, a tie going to the even
// one: the removed digits of x's own scaled value tell which.
//
// For 2^-14 <= |x| < 2^24, t is at most 39 and j at most 13, so the products
// fit in 128 bits. Other magnitudes go to std::to_chars.

constexpr int kFastLowestExponent = -14;  // |x| >= 2^-14
constexpr int kFastExponentLimit = 24;    // |x| < 2^24

// The value digits * 10^exponent.
struct Decimal {
  std::uint64_t digits;
  int exponent;
};

Decimal shortestDecimal(std::uint32_t m, int e, bool closerBelow) {
  const bool inclusive = (m & 1) == 0;
  const std::uint64_t value = 4 * std::uint64_t{m};
  const std::uint64_t low = value - (closerBelow ? 1 : 2);
  const std::uint64_t high = value + 2;
  const int t = 2 - e;  // value / 2^t is x
  const Wide below = (Wide{1} << t) - 1;

  // The interval is at least 3 * 10^j / 2^t wide; from 2 on it holds an
  // integer whichever ends it includes. floor(n * log10(2)) is
  // n * 78913 >> 18 for the n that occur here.
  const int j = (((3 - e) * 78913) >> 18) + 1;
  const std::uint64_t scale = kWholePowersOfTen[j];
  const Wide scaled = Wide{value} * scale;
  const Wide a = Wide{low} * scale;
  const Wide b = Wide{high} * scale;
  std::uint64_t first = static_cast<std::uint64_t>(inclusive ? (a + below) >> t : (a >> t) + 1);
  std::uint64_t last = static_cast<std::uint64_t>(inclusive ? b >> t : (b - 1) >> t);

  std::uint64_t q = static_cast<std::uint64_t>(scaled >> t);
  const Wide rest = scaled & below;
  int removed = 0;
  std::uint64_t lastRemoved = 0;
  bool zerosBelowLastRemoved = rest == 0;
  while (last / 10 >= (first + 9) / 10) {
    zerosBelowLastRemoved = zerosBelowLastRemoved && lastRemoved == 0;
    lastRemoved = q % 10;
    q /= 10;
    first = (first + 9) / 10;
    last /= 10;
    ++removed;
  }
  const bool tie =
      removed == 0 ? rest == (below >> 1) + 1 : lastRemoved == 5 && zerosBelowLastRemoved;
  const bool above = removed == 0 ? rest > (below >> 1) + 1
                                  : lastRemoved > 5 || (lastRemoved == 5 && !zerosBelowLastRemoved);
  if (above || (tie && (q & 1) != 0)) ++q;
  q = q < first ? first : q > last ? last : q;
  return {q, removed - j};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

template <class Unsigned>
char* writeDigitPairsBefore(char* end, Unsigned d) {
  while (d >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (d % 100), 2);
    d /= 100;
  }
  if (d >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * d, 2);
  } else {
    *--end = static_cast<char>('0' + d);
  }
  return end;
}

// Writes d (below 10^13) ending just before `end`; returns where it starts.
char* writeDigitsBefore(char* end, std::uint64_t d) {
  if (d <= 0xFFFFFFFFu) return writeDigitPairsBefore(end, static_cast<std::uint32_t>(d));
  return writeDigitPairsBefore(end, d);
}

// The pieces of a number are copied and filled in blocks of this size, which
// compile to a few moves; the room behind each piece takes the excess. No
// piece starts more than 10 characters in, and kShortestRoom are at hand.
constexpr std::size_t kBlock = 16;
static_assert(10 + kBlock <= kShortestRoom);

// As printf's %f or %e would show the decimal, whichever is shorter (%f on a
// tie), which is the form std::to_chars picks.
char* layOut(char* out, Decimal decimal) {
  char digitBuffer[16 + kBlock] = {};
  char* const digitsEnd = digitBuffer + 16;
  const char* digits = writeDigitsBefore(digitsEnd, decimal.digits);
  const int n = static_cast<int>(digitsEnd - digits);
  const int p = decimal.exponent;
  const int scientificExponent = p + n - 1;
  const int magnitude = scientificExponent < 0 ? -scientificExponent : scientificExponent;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  const int fixedLength = p >= 0 ? n + p : (n > -p ? n + 1 : 2 - p);
  const auto put = [&out](const char* from, int count) {
    std::memcpy(out, from, kBlock);
    out += count;
  };
  const auto zeros = [&out](int count) {
    std::memset(out, '0', kBlock);
    out += count;
  };
  if (fixedLength <= scientificLength) {
    if (p >= 0) {
      put(digits, n);
      zeros(p);
    } else if (n > -p) {
      put(digits, n + p);
      *out++ = '.';
      put(digits + n + p, -p);
    } else {
      *out++ = '0';
      *out++ = '.';
      zeros(-p - n);
      put(digits, n);
    }
    return out;
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    put(digits + 1, n - 1);
  }
  *out++ = 'e';
  *out++ = scientificExponent < 0 ? '-' : '+';
  if (magnitude < 10) *out++ = '0';
  const int exponentDigits = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
  writeDigitsBefore(out + exponentDigits, static_cast<std::uint64_t>(magnitude));
  return out + exponentDigits;
}

// The fast path, or nothing for a magnitude outside it.
char* writeShortestSingle(char* out, float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const int binaryExponent = biased - 127;  // of the leading bit
  if (binaryExponent < kFastLowestExponent || binaryExponent >= kFastExponentLimit) return nullptr;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::uint32_t m = fraction | 0x800000;
  const int e = biased - 150;
  if ((bits >> 31) != 0) *out++ = '-';
  return layOut(out, shortestDecimal(m, e, fraction == 0));
}

}  // namespace

char* writeShortest(char* out, float value) {
  if (char* end = writeShortestSingle(out, value)) return end;
  return std::to_chars(out, out + kShortestRoom, value).ptr;
}

}  // namespace vexlo::numbers
