// Double-double arithmetic (Dekker, Knuth): a value as an unevaluated sum
// hi + lo with |lo| <= ulp(hi) / 2, each operation exact but for a few
// units of 2^-104 relative. Every function reduces its argument exactly or
// in double-double, sums a series whose leading terms are double-double
// and whose small tail is plain binary64, and rounds hi + lo once.
#include "et/elementary.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace vexlo::et {

namespace {

struct DoubleDouble {
  double hi;
  double lo;
};

// a + b exactly, for |a| >= |b| or a == 0.
DoubleDouble fastTwoSum(double a, double b) noexcept {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly, whatever their sizes.
DoubleDouble twoSum(double a, double b) noexcept {
  const double s = a + b;
  const double bPart = s - a;
  return {s, (a - (s - bPart)) + (b - bPart)};
}

// a as two halves of 26 bits or fewer, whose products are exact.
DoubleDouble split(double a) noexcept {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b exactly (for |a|, |b| below 2^996, which the reductions keep to).
DoubleDouble twoProduct(double a, double b) noexcept {
  const double p = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DoubleDouble add(DoubleDouble a, DoubleDouble b) noexcept {
  DoubleDouble s = twoSum(a.hi, b.hi);
  const DoubleDouble t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

DoubleDouble add(DoubleDouble a, double b) noexcept {
  const DoubleDouble s = twoSum(a.hi, b);
  return fastTwoSum(s.hi, s.lo + a.lo);
}

DoubleDouble negated(DoubleDouble a) noexcept { return {-a.hi, -a.lo}; }

DoubleDouble multiply(DoubleDouble a, DoubleDouble b) noexcept {
  const DoubleDouble p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble multiply(DoubleDouble a, double b) noexcept {
  const DoubleDouble p = twoProduct(a.hi, b);
  return fastTwoSum(p.hi, p.lo + a.lo * b);
}

// a * b exactly, a already split.
DoubleDouble twoProduct(double a, DoubleDouble aSplit, double b) noexcept {
  const double p = a * b;
  const DoubleDouble y = split(b);
  return {p, ((aSplit.hi * y.hi - p) + aSplit.hi * y.lo + aSplit.lo * y.hi) + aSplit.lo * y.lo};
}

// head[0] + z (head[1] + z (... + z tail(z))), the tail's terms small
// enough that binary64 keeps them to some 2^-70 of the sum. Each head
// term is larger than z times the rest (the series' terms fall), so the
// sums need no ordering of their high parts; z's halves serve every level.
template <std::size_t HeadSize, std::size_t TailSize>
DoubleDouble series(DoubleDouble z, const std::array<DoubleDouble, HeadSize>& head,
                    const std::array<double, TailSize>& tail) noexcept {
  double t = tail[TailSize - 1];
  for (std::size_t i = TailSize - 1; i-- > 0;) t = t * z.hi + tail[i];
  const DoubleDouble zSplit = split(z.hi);
  const auto step = [&](DoubleDouble c, DoubleDouble rest) {
    const DoubleDouble p = twoProduct(z.hi, zSplit, rest.hi);
    const DoubleDouble zRest = fastTwoSum(p.hi, p.lo + (z.hi * rest.lo + z.lo * rest.hi));
    const DoubleDouble s = fastTwoSum(c.hi, zRest.hi);
    return fastTwoSum(s.hi, s.lo + (c.lo + zRest.lo));
  };
  DoubleDouble sum = step(head[HeadSize - 1], {t, 0.0});
  for (std::size_t i = HeadSize - 1; i-- > 0;) sum = step(head[i], sum);
  return sum;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// ln 2 in three parts, the first of 33 bits: k times it is exact for the
// exponents of binary64.
constexpr double kLn2A = 0x1.62e42feep-1;
constexpr double kLn2B = 0x1.a39ef35793c76p-33;
constexpr double kLn2C = 0x1.cc01f97b57a08p-87;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;

// 1/n! for n = 0..5, then 6..18: e^r for |r| <= ln 2 / 2.
constexpr std::array<DoubleDouble, 6> kExpHead{{{0x1p+0, 0.0},
                                                {0x1p+0, 0.0},
                                                {0x1p-1, 0.0},
                                                {0x1.5555555555555p-3, 0x1.5555555555555p-57},
                                                {0x1.5555555555555p-5, 0x1.5555555555555p-59},
                                                {0x1.1111111111111p-7, 0x1.1111111111111p-63}}};
constexpr std::array<double, 13> kExpTail{
    0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19,
    0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
    0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-41, 0x1.ae7f3e733b81fp-45, 0x1.952c77030ad4ap-49,
    0x1.6827863b97d97p-53};

// 2/(2n + 1) for n = 0..2, then 3..14: ln m = 2 atanh s as a series in
// s^2, s = (m - 1)/(m + 1), |s| <= 0.172 for m in [sqrt(1/2), sqrt(2)).
constexpr std::array<DoubleDouble, 3> kLogHead{{{0x1p+1, 0.0},
                                                {0x1.5555555555555p-1, 0x1.5555555555555p-55},
                                                {0x1.999999999999ap-2, -0x1.999999999999ap-56}}};
constexpr std::array<double, 12> kLogTail{
    0x1.2492492492492p-2, 0x1.c71c71c71c71cp-3, 0x1.745d1745d1746p-3, 0x1.3b13b13b13b14p-3,
    0x1.1111111111111p-3, 0x1.e1e1e1e1e1e1ep-4, 0x1.af286bca1af28p-4, 0x1.8618618618618p-4,
    0x1.642c8590b2164p-4, 0x1.47ae147ae147bp-4, 0x1.2f684bda12f68p-4, 0x1.1a7b9611a7b96p-4};
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

// pi/2 in four parts, the first two of 30 bits: k times them is exact for
// |k| < 2^23.
constexpr double kHalfPiA = 0x1.921fb54p+0;
constexpr double kHalfPiB = 0x1.10b46118p-30;
constexpr double kHalfPiC = 0x1.313198a2e037p-61;
constexpr double kHalfPiD = 0x1.cd129024e088ap-115;
constexpr DoubleDouble kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// (-1)^n/(2n + 1)! and (-1)^n/(2n)!: sin r / r and cos r as series in r^2,
// |r| <= pi/4.
constexpr std::array<DoubleDouble, 4> kSinHead{{{0x1p+0, 0.0},
                                                {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
                                                {0x1.1111111111111p-7, 0x1.1111111111111p-63},
                                                {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73}}};
constexpr std::array<double, 8> kSinTail{
    0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41,
    0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66, -0x1.761b41316381ap-75};
constexpr std::array<DoubleDouble, 5> kCosHead{{{0x1p+0, 0.0},
                                                {-0x1p-1, 0.0},
                                                {0x1.5555555555555p-5, 0x1.5555555555555p-59},
                                                {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
                                                {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76}}};
constexpr std::array<double, 7> kCosTail{
    -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,
    -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62, -0x1.0ce396db7f853p-70};

// (2n)!/(4^n (n!)^2 (2n + 1)) for n = 0..6, then 7..35: asin s / s as a
// series in s^2, |s| <= 1/2.
constexpr std::array<DoubleDouble, 7> kAsinHead{{{0x1p+0, 0.0},
                                                 {0x1.5555555555555p-3, 0x1.5555555555555p-57},
                                                 {0x1.3333333333333p-4, 0x1.999999999999ap-59},
                                                 {0x1.6db6db6db6db7p-5, -0x1.2492492492492p-60},
                                                 {0x1.f1c71c71c71c7p-6, 0x1.c71c71c71c71cp-62},
                                                 {0x1.6e8ba2e8ba2e9p-6, -0x1.1745d1745d174p-60},
                                                 {0x1.1c4ec4ec4ec4fp-6, -0x1.d89d89d89d89ep-61}}};
constexpr std::array<double, 29> kAsinTail{
    0x1.c99999999999ap-7,  0x1.7a87878787878p-7,  0x1.3fde50d79435ep-7,  0x1.12ef3cf3cf3cfp-7,
    0x1.df3bd37a6f4dfp-8,  0x1.a6863d70a3d71p-8,  0x1.782dda12f684cp-8,  0x1.51ba308d3dcb1p-8,
    0x1.31683bdef7bdfp-8,  0x1.15ee9d45d1746p-8,  0x1.fcaf8fb6db6dbp-9,  0x1.d3d2a8e0dd67dp-9,
    0x1.b026f57b13b14p-9,  0x1.90cb77f60c7cep-9,  0x1.750de64d7d05fp-9,  0x1.5c5f56efaaaabp-9,
    0x1.464c0950f7d47p-9,  0x1.3275586c5f2f0p-9,  0x1.208d3570ae5a6p-9,  0x1.1052bc5fa960ap-9,
    0x1.018f963c229bfp-9,  0x1.e82be60d9127ep-10, 0x1.cf7dea5b6e830p-10, 0x1.b8d2e5667ce6cp-10,
    0x1.a3f1ef82137eep-10, 0x1.90a9f747db95dp-10, 0x1.7ed079ed4c037p-10, 0x1.6e40790442038p-10,
    0x1.5ed9a0bd901b6p-10};

// e^x as m 2^k, m in [sqrt(1/2), sqrt(2)], for |x| below some 750.
struct Scaled {
  DoubleDouble m;
  int k;
};

Scaled exponentialParts(DoubleDouble x) noexcept {
  const double k = std::nearbyint(x.hi * kInverseLn2);
  // x - k ln 2: the first difference is exact (k ln2A is exact and within a
  // factor 2 of x), the others are carried in double-double.
  DoubleDouble r = twoSum(x.hi - k * kLn2A, x.lo);
  r = add(r, negated(twoProduct(k, kLn2B)));
  r = add(r, -(k * kLn2C));
  return {series(r, kExpHead, kExpTail), static_cast<int>(k)};
}

// m 2^k rounded once: a subnormal result is rounded from m's double-double
// in units of 2^-1074, not from m rounded to binary64 first.
double scaled(const Scaled& e) noexcept {
  if (e.k > -1022) return std::ldexp(e.m.hi + e.m.lo, e.k);
  // m 2^(k + 1074) is below 2^53: its integer part and the rest, exactly.
  const double units = std::ldexp(e.m.hi, e.k + 1074);
  double whole = std::nearbyint(units);
  const double rest = (units - whole) + std::ldexp(e.m.lo, e.k + 1074);
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (rest < -0.5 || (rest == -0.5 && std::fmod(whole, 2.0) != 0.0)) whole -= 1.0;
  return std::ldexp(whole, -1074);
}

// e^x past which the result is surely infinite, or surely rounds to zero.
constexpr double kExpOverflow = 709.8;
constexpr double kExpUnderflow = -745.2;

// ln x for a positive finite x.
DoubleDouble logarithmOf(double x) noexcept {
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < kSqrtHalf) {
    m *= 2.0;
    --e;
  }
  // s = (m - 1)/(m + 1): m - 1 is exact, m + 1 in double-double, the
  // quotient's remainder exact.
  const double numerator = m - 1.0;
  const DoubleDouble denominator = twoSum(m, 1.0);
  const double sHi = numerator / denominator.hi;
  const DoubleDouble product = twoProduct(sHi, denominator.hi);
  const double sLo =
      ((numerator - product.hi) - product.lo - sHi * denominator.lo) / denominator.hi;
  const DoubleDouble s = fastTwoSum(sHi, sLo);
  const DoubleDouble lnM = multiply(s, series(multiply(s, s), kLogHead, kLogTail));
  const double exponent = e;
  DoubleDouble eLn2 = twoSum(exponent * kLn2A, 0.0);
  eLn2 = add(eLn2, twoProduct(exponent, kLn2B));
  eLn2 = add(eLn2, exponent * kLn2C);
  return add(eLn2, lnM);
}

struct Reduced {
  DoubleDouble r;  // |r| <= pi/4 and a little
  int quadrant;    // x = r + quadrant pi/2 modulo 2 pi
};

// Cody and Waite's reduction: x - k pi/2 with pi/2 in parts.
Reduced reduced(double x) noexcept {
  const double k = std::nearbyint(x * kTwoOverPi);
  DoubleDouble r = twoSum(x - k * kHalfPiA, -(k * kHalfPiB));
  r = add(r, negated(twoProduct(k, kHalfPiC)));
  r = add(r, -(k * kHalfPiD));
  const double quadrant = k - 4.0 * std::floor(k / 4.0);
  return {r, static_cast<int>(quadrant)};
}

DoubleDouble sineOfReduced(DoubleDouble r) noexcept {
  return multiply(r, series(multiply(r, r), kSinHead, kSinTail));
}

DoubleDouble cosineOfReduced(DoubleDouble r) noexcept {
  return series(multiply(r, r), kCosHead, kCosTail);
}

// sin x or cos x from x's reduction: the quadrant picks the series and the
// sign, a cosine being a sine a quadrant on.
double sineOrCosine(double x, int quadrantShift) noexcept {
  const Reduced reduction = reduced(x);
  const int quadrant = (reduction.quadrant + quadrantShift) % 4;
  const DoubleDouble v =
      quadrant % 2 == 0 ? sineOfReduced(reduction.r) : cosineOfReduced(reduction.r);
  const double value = v.hi + v.lo;
  return quadrant >= 2 ? -value : value;
}

// Below it, sin x rounds to x and cos x to 1.
constexpr double kTinyAngle = 0x1p-27;

DoubleDouble arcSineOfSmall(DoubleDouble s) noexcept {
  return multiply(s, series(multiply(s, s), kAsinHead, kAsinTail));
}

}  // namespace

double exponential(double x) noexcept {
  if (std::isnan(x)) return x + x;
  if (x > kExpOverflow) return kInfinity;
  if (x < kExpUnderflow) return 0.0;
  return scaled(exponentialParts({x, 0.0}));
}

double logarithm(double x) noexcept {
  if (std::isnan(x)) return x + x;
  if (x < 0.0) return kNan;
  if (x == 0.0) return -kInfinity;
  if (x == kInfinity) return x;
  const DoubleDouble l = logarithmOf(x);
  return l.hi + l.lo;
}

double power(double x, double y) noexcept {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x < 0.0) return kNan;
  const bool grows = (x > 1.0) == (y > 0.0);
  // Zero, infinity, or an exponent so large that |y ln x| is past the
  // range whatever x is (|ln x| >= 2^-53 for x other than 1).
  if (x == 0.0 || x == kInfinity || std::fabs(y) > 0x1p60) return grows ? kInfinity : 0.0;
  const DoubleDouble yLnX = multiply(logarithmOf(x), y);
  if (yLnX.hi > kExpOverflow) return kInfinity;
  if (yLnX.hi < kExpUnderflow) return 0.0;
  return scaled(exponentialParts(yLnX));
}

double sine(double x) noexcept {
  if (!(std::fabs(x) <= std::numeric_limits<double>::max())) return x - x;
  if (std::fabs(x) < kTinyAngle) return x;
  return sineOrCosine(x, 0);
}

double cosine(double x) noexcept {
  if (!(std::fabs(x) <= std::numeric_limits<double>::max())) return x - x;
  if (std::fabs(x) < kTinyAngle) return 1.0;
  return sineOrCosine(x, 1);
}

double arcSine(double x) noexcept {
  if (std::isnan(x)) return x + x;
  const double a = std::fabs(x);
  if (a > 1.0) return kNan;
  DoubleDouble result{};
  if (a <= 0.5) {
    result = arcSineOfSmall({a, 0.0});
  } else {
    // asin a = pi/2 - 2 asin sqrt((1 - a)/2); (1 - a)/2 is exact, its root
    // carried in double-double by the exact remainder of std::sqrt's.
    const double w = (1.0 - a) / 2.0;
    DoubleDouble s{0.0, 0.0};
    if (w > 0.0) {
      const double root = std::sqrt(w);
      const DoubleDouble square = twoProduct(root, root);
      s = fastTwoSum(root, ((w - square.hi) - square.lo) / (2.0 * root));
    }
    const DoubleDouble half = arcSineOfSmall(s);
    result = add(kHalfPi, DoubleDouble{-2.0 * half.hi, -2.0 * half.lo});
  }
  return std::copysign(result.hi + result.lo, x);
}

}  // namespace vexlo::et
