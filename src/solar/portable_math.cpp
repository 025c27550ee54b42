// The portable sine, cosine and arc tangent: a quick binary64 route guarded
// against rounding boundaries, and a careful double-double one for the
// arguments it is not sure of. Only +, -, *, / and comparisons of binary64,
// each rounded to nearest, so the bits are those of any IEEE 754 machine.
#include "solar/portable_math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vexlo::solar {
namespace portable {
namespace {

// ---- The quick route ------------------------------------------------------

// Polynomials in z = u^2 that approximate atan(u) / u for |u| <= tan(pi/8),
// and sin(u) / u for |u| <= pi/2 (relative errors below 7e-17 and 3e-17):
// the coefficients of the vector lanes.
constexpr double kArctangent[] = {
    0x1.0000000000000p+0, -0x1.55555555551e4p-2, 0x1.9999999934e50p-3, -0x1.2492490095732p-3,
    0x1.c71c648aca6a2p-4, -0x1.745baa2843f92p-4, 0x1.3afb01bbe7601p-4, -0x1.0ffbe63b09941p-4,
    0x1.d1fd545f28ae3p-5, -0x1.64314395b2626p-5, 0x1.5a482e20112ecp-6};
constexpr double kSine[] = {0x1.0000000000000p+0,   -0x1.5555555555555p-3,  0x1.11111111110bcp-7,
                            -0x1.a01a01a0147f4p-13, 0x1.71de3a528d19bp-19,  -0x1.ae6454d07634cp-26,
                            0x1.6123ccd99b00cp-33,  -0x1.ae439ef902726p-41, 0x1.883864938575ap-49};

// pi/4 and pi/2 as binary64 plus the remainder.
constexpr double kQuarterPi = 0x1.921fb54442d18p-1, kQuarterPiLow = 0x1.1a62633145c07p-55;
constexpr double kHalfPiHigh = 0x1.921fb54442d18p+0, kHalfPiLow = 0x1.1a62633145c07p-54;
constexpr double kTanEighthPi = 0x1.a827999fcef32p-2;
constexpr double kTanThreeEighthsPi = 0x1.3504f333f9de6p+1;  // 1 + sqrt(2)

// The quadrant number k of x, the integer nearest x / (pi/2), and pi/2 in
// four parts for x - k pi/2. For |x| < 823000, |k| < 2^19: the first two
// parts have 31 and 32 bits, so k times either is exact, and so is x minus
// the first product (both multiples of 2^-30 below 1 apart).
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kIntegerShift = 0x1.8p52;  // adding and taking it off rounds to an integer
constexpr double kHalfPi1 = 0x1.921fb544p+0, kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69, kHalfPi4 = 0x1.129024e088a68p-123;

constexpr double kMargin = 0x1p-44;

// y rounded to binary32, and whether it is surely the rounding of the true
// value: no rounding boundary lies within 2^-44 of it (relative), far more
// than the error of the polynomials and reduction here (below 2^-49) and of
// glibc's functions (below 2^-52).
Quick surely(double y) {
  const float below = static_cast<float>(y * (1 - kMargin));
  const float above = static_cast<float>(y * (1 + kMargin));
  return {static_cast<float>(y), below == above};
}

template <std::size_t N>
double polynomial(const double (&c)[N], double z) {
  double p = c[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) p = p * z + c[i];
  return p;
}

double quadrantOf(double x) { return (x * kTwoOverPi + kIntegerShift) - kIntegerShift; }

// The quadrant's place in the cycle sine, cosine, -sine, -cosine.
int turnOf(double k) { return static_cast<int>(static_cast<std::int64_t>(k) & 3); }

// sin(x) for x = k pi/2 + r, |r| <= pi/4 or a little more, at turn (k mod 4)
// of the cycle; cos(r) as sin(pi/2 - |r|).
double quickSineAtTurn(double r, int turn) {
  const double a = turn & 1 ? (kHalfPiHigh - (r < 0 ? -r : r)) + kHalfPiLow : r;
  const double y = a * polynomial(kSine, a * a);
  return turn & 2 ? -y : y;
}

double quickReduced(double x, double k) {
  return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// The bits of a binary32 and back, by memcpy: emscripten's C++ library has
// no std::bit_cast.
std::uint32_t bitsOf(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
float floatOf(std::uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

bool negative(float x) { return bitsOf(x) >> 31; }

float quiet(float nan) { return floatOf(bitsOf(nan) | 0x00400000u); }

// ---- The careful route: double-double arithmetic ---------------------------

// high + low, |low| at most half an ulp of high.
struct DoubleDouble {
  double high, low;
};

constexpr DoubleDouble twoSum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}

// |a| >= |b|, or a zero.
constexpr DoubleDouble quickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Dekker's product: a * b exactly, without a fused multiply-add.
constexpr DoubleDouble twoProduct(double a, double b) {
  constexpr double kSplitter = 0x1p27 + 1;
  const double p = a * b;
  const double ta = kSplitter * a, tb = kSplitter * b;
  const double ah = ta - (ta - a), bh = tb - (tb - b);
  const double al = a - ah, bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr DoubleDouble add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = twoSum(a.high, b.high);
  const DoubleDouble t = twoSum(a.low, b.low);
  s = quickTwoSum(s.high, s.low + t.high);
  return quickTwoSum(s.high, s.low + t.low);
}

constexpr DoubleDouble negated(DoubleDouble a) { return {-a.high, -a.low}; }

constexpr DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = twoProduct(a.high, b.high);
  return quickTwoSum(p.high, p.low + (a.high * b.low + a.low * b.high));
}

constexpr DoubleDouble divide(DoubleDouble a, double d) {
  const double q = a.high / d;
  const DoubleDouble p = twoProduct(q, d);
  return quickTwoSum(q, (((a.high - p.high) - p.low) + a.low) / d);
}

// Taylor coefficients, their signs alternating: (-1)^n / (2n + first)! for
// sine (first 1) and cosine (first 0), and (-1)^n / (2n + 1) for the arc
// tangent. The last term left out is below 2^-105 of the sum over the
// ranges used (|r| <= pi/4 and a little more, |u| <= tan(pi/8)).
constexpr std::size_t kCircularTerms = 16, kArctangentTerms = 41;

constexpr std::array<DoubleDouble, kCircularTerms> factorialSeries(int first) {
  std::array<DoubleDouble, kCircularTerms> c{};
  DoubleDouble term{1.0, 0.0};
  for (int m = 1; m <= first; ++m) term = divide(term, m);
  for (std::size_t n = 0; n < kCircularTerms; ++n) {
    c[n] = n % 2 ? negated(term) : term;
    const int m = static_cast<int>(2 * n) + first;
    term = divide(divide(term, m + 1), m + 2);
  }
  return c;
}

constexpr std::array<DoubleDouble, kArctangentTerms> oddReciprocalSeries() {
  std::array<DoubleDouble, kArctangentTerms> c{};
  for (std::size_t n = 0; n < kArctangentTerms; ++n) {
    const DoubleDouble term = divide({1.0, 0.0}, static_cast<double>(2 * n + 1));
    c[n] = n % 2 ? negated(term) : term;
  }
  return c;
}

constexpr auto kSineSeries = factorialSeries(1);
constexpr auto kCosineSeries = factorialSeries(0);
constexpr auto kArctangentSeries = oddReciprocalSeries();

template <std::size_t N>
DoubleDouble series(const std::array<DoubleDouble, N>& c, DoubleDouble z) {
  DoubleDouble p = c[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) p = add(multiply(p, z), c[i]);
  return p;
}

// x - k pi/2 to some 105 bits, for |x| < 823000.
DoubleDouble carefulReduced(double x, double k) {
  DoubleDouble r = twoSum(x - k * kHalfPi1, -(k * kHalfPi2));
  r = add(r, negated(twoProduct(k, kHalfPi3)));
  return add(r, {-(k * kHalfPi4), 0.0});
}

// The double-double rounded to binary64 and then to binary32.
float roundedTwice(DoubleDouble y) { return static_cast<float>(y.high + y.low); }

float carefulSineAtTurn(DoubleDouble r, int turn) {
  const DoubleDouble z = multiply(r, r);
  const DoubleDouble y = turn & 1 ? series(kCosineSeries, z) : multiply(r, series(kSineSeries, z));
  return roundedTwice(turn & 2 ? negated(y) : y);
}

}  // namespace

Quick quickSine(float x) {
  const double k = quadrantOf(x);
  return surely(quickSineAtTurn(quickReduced(x, k), turnOf(k)));
}

Quick quickCosine(float x) {
  const double k = quadrantOf(x);
  return surely(quickSineAtTurn(quickReduced(x, k), turnOf(k) + 1));
}

// Above tan(3pi/8) as pi/2 - atan(1/a), above tan(pi/8) as
// pi/4 + atan((a - 1) / (a + 1)), of a = |x|; a - 1 and a + 1 are exact.
Quick quickArctangent(float x) {
  if (x != x) return {quiet(x), true};
  const double a = negative(x) ? -static_cast<double>(x) : static_cast<double>(x);
  const bool inverted = a > kTanThreeEighthsPi;
  const bool shifted = a > kTanEighthPi && !inverted;
  const double u = shifted ? (a - 1.0) / (a + 1.0) : inverted ? 1.0 / a : a;
  double p = u * polynomial(kArctangent, u * u);
  if (inverted) p = -p;
  const double high = shifted ? kQuarterPi : inverted ? kHalfPiHigh : 0.0;
  const double low = shifted ? kQuarterPiLow : inverted ? kHalfPiLow : 0.0;
  const double y = high + (low + p);
  return surely(negative(x) ? -y : y);
}

float carefulSine(float x) {
  if (x == 0) return x;  // its sign, which a sum of zeros would lose
  const double k = quadrantOf(x);
  return carefulSineAtTurn(carefulReduced(x, k), turnOf(k));
}

float carefulCosine(float x) {
  const double k = quadrantOf(x);
  return carefulSineAtTurn(carefulReduced(x, k), turnOf(k) + 1);
}

float carefulArctangent(float x) {
  if (x != x) return quiet(x);
  constexpr DoubleDouble kQuarter{kQuarterPi, kQuarterPiLow}, kHalf{kHalfPiHigh, kHalfPiLow};
  const double a = negative(x) ? -static_cast<double>(x) : static_cast<double>(x);
  const bool inverted = a > kTanThreeEighthsPi;
  const bool shifted = a > kTanEighthPi && !inverted;
  DoubleDouble u{a, 0.0};
  if (shifted) u = divide({a - 1.0, 0.0}, a + 1.0);
  if (inverted) u = a - a == 0 ? divide({1.0, 0.0}, a) : DoubleDouble{0.0, 0.0};  // 1/inf is 0
  const DoubleDouble t = multiply(u, series(kArctangentSeries, multiply(u, u)));
  DoubleDouble y = t;
  if (shifted) y = add(kQuarter, t);
  if (inverted) y = add(kHalf, negated(t));
  return roundedTwice(negative(x) ? negated(y) : y);
}

}  // namespace portable

float portableSine(float x) {
  const portable::Quick q = portable::quickSine(x);
  return q.sure ? q.value : portable::carefulSine(x);
}

float portableCosine(float x) {
  const portable::Quick q = portable::quickCosine(x);
  return q.sure ? q.value : portable::carefulCosine(x);
}

float portableArctangent(float x) {
  const portable::Quick q = portable::quickArctangent(x);
  return q.sure ? q.value : portable::carefulArctangent(x);
}

}  // namespace vexlo::solar
