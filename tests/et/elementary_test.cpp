// The ET terms' own elementary functions: within 1 ulp of a long double
// reference over the arguments the terms meet and far beyond, nearly
// always correctly rounded, the special values, and the bits of a few
// results, which are those of every platform.
#include "et/elementary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vexlo::et {
namespace {

#ifdef VEXLO_SANITIZED_BUILD
constexpr int kDraws = 20000;
#else
constexpr int kDraws = 1000000;
#endif

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The error of y in units of the last place of binary64 at the reference.
long double ulpError(double y, long double reference) {
  int exponent = 0;
  std::frexp(reference, &exponent);
  // Values in [2^(e-1), 2^e) have an ulp of 2^(e-53), subnormals 2^-1074.
  const long double ulp = std::ldexp(1.0L, std::max(exponent - 53, -1074));
  return std::fabs(static_cast<long double>(y) - reference) / ulp;
}

struct Accuracy {
  long double worst = 0;
  double worstArgument = 0;
  double worstSecond = 0;
  std::int64_t rounded = 0;
  std::int64_t nearlyRounded = 0;  // within the reference's own blur of 1/2 ulp
  std::int64_t count = 0;

  void add(double y, long double reference, double x, double second = 0) {
    const long double error = ulpError(y, reference);
    if (error > worst) {
      worst = error;
      worstArgument = x;
      worstSecond = second;
    }
    rounded += y == static_cast<double>(reference);
    nearlyRounded += error < 0.5L + 0x1p-9L;
    ++count;
  }
  double share() const { return static_cast<double>(rounded) / static_cast<double>(count); }
  double nearShare() const {
    return static_cast<double>(nearlyRounded) / static_cast<double>(count);
  }
};

void expectAccurate(const Accuracy& a, const std::string& what) {
  std::cout << what << ": worst " << static_cast<double>(a.worst) << " ulp at " << std::hexfloat
            << a.worstArgument << " " << a.worstSecond << std::defaultfloat
            << ", correctly rounded " << 100.0 * a.share() << "% of " << a.count
            << " (within 1/2 ulp + 2^-9: " << 100.0 * a.nearShare() << "%)\n";
  EXPECT_LT(a.worst, 1.0L) << what << " at " << std::hexfloat << a.worstArgument << " "
                           << a.worstSecond;
  // Some 100 bits before the one rounding: a misrounding needs the true
  // value within 2^-45 ulp or so of a midpoint. The long double reference
  // has 11 bits beyond binary64's and so itself rounds wrongly now and
  // then: the share equal to its rounding is a bound from below.
  EXPECT_GT(a.share(), 0.999) << what;
  EXPECT_GT(a.nearShare(), 0.99999) << what;
}

class ElementaryAccuracy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LDBL_MANT_DIG < 64) GTEST_SKIP() << "long double is no wider than double here";
  }
  std::mt19937_64 random_{20270105};
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  // Every binary64 pattern between two positive finite values alike.
  double anyBetween(double low, double high) {
    const auto lowBits = std::bit_cast<std::uint64_t>(low);
    const auto highBits = std::bit_cast<std::uint64_t>(high);
    return std::bit_cast<double>(
        std::uniform_int_distribution<std::uint64_t>(lowBits, highBits)(random_));
  }
};

struct Range {
  const char* name;
  double low, high;
  bool everyPattern;  // drawn over the bit patterns, else uniformly
};

TEST_F(ElementaryAccuracy, ExponentialIsWithinAnUlp) {
  // e°(T)'s exponent for T in -60..60 °C, the clear-sky Kb's, the range.
  for (const Range& range : std::vector<Range>{{"saturation", -6.0, 4.0, false},
                                               {"clear sky", -40.0, 0.0, false},
                                               {"finite", -745.0, 709.7, false},
                                               {"small", 1e-30, 1e-3, true}}) {
    Accuracy a;
    for (int i = 0; i < kDraws; ++i) {
      double x =
          range.everyPattern ? anyBetween(range.low, range.high) : uniform(range.low, range.high);
      if (range.everyPattern && i % 2) x = -x;
      a.add(exponential(x), std::exp(static_cast<long double>(x)), x);
    }
    expectAccurate(a, std::string("exponential, ") + range.name);
  }
}

TEST_F(ElementaryAccuracy, LogarithmIsWithinAnUlp) {
  // FAO-56 eq. 47's 67.8 zw - 5.42 for heights up to 100 m, values near 1
  // (where the result is small and relative accuracy hardest), and every
  // positive binary64, subnormals too.
  for (const Range& range : std::vector<Range>{{"wind height", 1.3, 6776.0, false},
                                               {"near one", 0.99, 1.01, false},
                                               {"positive", 0x1p-1074, DBL_MAX, true}}) {
    Accuracy a;
    for (int i = 0; i < kDraws; ++i) {
      const double x =
          range.everyPattern ? anyBetween(range.low, range.high) : uniform(range.low, range.high);
      a.add(logarithm(x), std::log(static_cast<long double>(x)), x);
    }
    expectAccurate(a, std::string("logarithm, ") + range.name);
  }
}

TEST_F(ElementaryAccuracy, PowerIsWithinAnUlp) {
  struct PowerRange {
    const char* name;
    double xLow, xHigh, yLow, yHigh;
  };
  // The pressure ratio of elevations -500..9000 m to the 5.26th, the
  // clear-sky W / sin beta to the 0.4th, and wide bases and exponents.
  for (const PowerRange& range :
       std::vector<PowerRange>{{"pressure", 0.79, 1.012, 5.26, 5.26},
                               {"water over sine", 2.0, 15000.0, 0.4, 0.4},
                               {"wide", 1e-8, 1e8, -35.0, 35.0}}) {
    Accuracy a;
    for (int i = 0; i < kDraws; ++i) {
      const double x = uniform(range.xLow, range.xHigh);
      const double y = range.yLow == range.yHigh ? range.yLow : uniform(range.yLow, range.yHigh);
      a.add(power(x, y), std::pow(static_cast<long double>(x), static_cast<long double>(y)), x, y);
    }
    expectAccurate(a, std::string("power, ") + range.name);
  }
}

TEST_F(ElementaryAccuracy, SineAndCosineAreWithinAnUlp) {
  // Latitudes, declinations, hour angles and 2 pi J/365 - 1.39 are all
  // within a few tens; far arguments test the reduction.
  for (const Range& range : std::vector<Range>{
           {"met", -50.0, 50.0, false}, {"far", -1e6, 1e6, false}, {"small", 1e-12, 0.8, true}}) {
    Accuracy s;
    Accuracy c;
    for (int i = 0; i < kDraws; ++i) {
      double x =
          range.everyPattern ? anyBetween(range.low, range.high) : uniform(range.low, range.high);
      if (range.everyPattern && i % 2) x = -x;
      s.add(sine(x), std::sin(static_cast<long double>(x)), x);
      c.add(cosine(x), std::cos(static_cast<long double>(x)), x);
    }
    expectAccurate(s, std::string("sine, ") + range.name);
    expectAccurate(c, std::string("cosine, ") + range.name);
  }
}

TEST_F(ElementaryAccuracy, SineAndCosineNearMultiplesOfHalfPi) {
  // Where the reduced argument is smallest and its relative error largest.
  Accuracy s;
  Accuracy c;
  for (int k = -64; k <= 64; ++k) {
    const double centre = k * 1.5707963267948966;
    double x = centre;
    for (int step = 0; step < 64; ++step) x = std::nextafter(x, -kInf);
    for (int step = 0; step < 128; ++step, x = std::nextafter(x, kInf)) {
      s.add(sine(x), std::sin(static_cast<long double>(x)), x);
      c.add(cosine(x), std::cos(static_cast<long double>(x)), x);
    }
  }
  expectAccurate(s, "sine near k pi/2");
  expectAccurate(c, "cosine near k pi/2");
}

TEST_F(ElementaryAccuracy, ArcSineIsWithinAnUlp) {
  // The hour's sin beta over [-1, 1], the two branches' meeting at 1/2,
  // and the ends, where the root's argument is smallest.
  Accuracy a;
  for (int i = 0; i < kDraws; ++i) {
    const double x = uniform(-1.0, 1.0);
    a.add(arcSine(x), std::asin(static_cast<long double>(x)), x);
  }
  expectAccurate(a, "arcSine, [-1, 1]");
  Accuracy edges;
  for (const double centre : {0.5, -0.5, 1.0, -1.0}) {
    // 20000 neighbours on each side of 1/2, below 1.
    double x = centre;
    if (std::fabs(centre) < 1.0)
      for (int step = 0; step < 20000; ++step) x = std::nextafter(x, std::copysign(kInf, centre));
    for (int step = 0; step < 40000 && std::fabs(x) <= 1.0; ++step, x = std::nextafter(x, 0.0))
      edges.add(arcSine(x), std::asin(static_cast<long double>(x)), x);
    for (int e = 1; e <= 60; ++e) {
      const double near = std::copysign(1.0 - std::ldexp(1.0, -e), centre);
      edges.add(arcSine(near), std::asin(static_cast<long double>(near)), near);
    }
  }
  expectAccurate(edges, "arcSine near 1/2 and 1");
}

TEST(ElementarySpecialValues, AreThoseOfTheLibraryFunctions) {
  struct Case {
    const char* what;
    double got, expected;
  };
  const std::vector<Case> cases = {
      {"exp NaN", exponential(kNan), kNan},
      {"exp +inf", exponential(kInf), kInf},
      {"exp -inf", exponential(-kInf), 0.0},
      {"exp overflow", exponential(709.79), kInf},
      {"exp largest finite", exponential(709.78), 0x1.fe9ce5c4c52b4p+1023},
      {"exp underflow", exponential(-746.0), 0.0},
      {"exp smallest subnormal", exponential(-745.0), 0x1p-1074},
      {"exp 0", exponential(0.0), 1.0},
      {"log NaN", logarithm(kNan), kNan},
      {"log 0", logarithm(0.0), -kInf},
      {"log -0", logarithm(-0.0), -kInf},
      {"log negative", logarithm(-1.0), kNan},
      {"log +inf", logarithm(kInf), kInf},
      {"log 1", logarithm(1.0), 0.0},
      {"log smallest subnormal", logarithm(0x1p-1074), -0x1.74385446d71c3p+9},
      {"pow NaN base", power(kNan, 5.26), kNan},
      {"pow NaN exponent", power(2.0, kNan), kNan},
      {"pow x^0", power(kNan, 0.0), 1.0},
      {"pow 1^y", power(1.0, kNan), 1.0},
      {"pow negative base", power(-2.0, 0.4), kNan},
      {"pow 0^positive", power(0.0, 0.4), 0.0},
      {"pow 0^negative", power(0.0, -0.4), kInf},
      {"pow inf^positive", power(kInf, 0.4), kInf},
      {"pow overflow", power(10.0, 400.0), kInf},
      {"pow underflow", power(10.0, -400.0), 0.0},
      {"pow huge exponent", power(1.0000001, 1e300), kInf},
      {"sin NaN", sine(kNan), kNan},
      {"sin inf", sine(kInf), kNan},
      {"sin -0", sine(-0.0), -0.0},
      {"cos NaN", cosine(kNan), kNan},
      {"cos -inf", cosine(-kInf), kNan},
      {"cos 0", cosine(0.0), 1.0},
      {"asin NaN", arcSine(kNan), kNan},
      {"asin above 1", arcSine(1.0000000000000002), kNan},
      {"asin below -1", arcSine(-1.5), kNan},
      {"asin -0", arcSine(-0.0), -0.0},
      {"asin -1", arcSine(-1.0), -0x1.921fb54442d18p+0},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(c.got)) << c.what << ": " << c.got;
    } else {
      EXPECT_EQ(c.got, c.expected) << c.what;
      EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected)) << c.what;
    }
  }
}

// Correctly rounded values (from a 400-bit computation): the bits every
// platform must give, whatever its C library or its fused multiply-add.
TEST(ElementaryBits, AreTheCorrectlyRoundedOnes) {
  struct Case {
    const char* function;
    double x, expected;
  };
  const std::vector<Case> cases = {
      {"exponential", 0x1p+0, 0x1.5bf0a8b145769p+1},
      {"exponential", -0x1.4p+1, 0x1.50385c094f425p-4},
      {"exponential", 0x1p-1, 0x1.a61298e1e069cp+0},
      {"exponential", 0x1.3c083126e978dp+0, 0x1.b7e47790da685p+1},
      {"exponential", -0x1.ep+4, 0x1.a56e0c2ac7f75p-44},
      {"exponential", 0x1.5ep+9, 0x1.d945df4f8ec8ep+1009},
      {"exponential", -0x1.72p+9, 0x55p-1074},
      {"logarithm", 0x1p+1, 0x1.62e42fefa39efp-1},
      {"logarithm", 0x1.4p+3, 0x1.26bb1bbb55516p+1},
      {"logarithm", 0x1.8p-1, -0x1.269621134db92p-2},
      {"logarithm", 0x1.000001ad7f29bp+0, 0x1.ad7f2847b6492p-24},
      {"logarithm", 0x1.a77p+12, 0x1.1a45969035b5p+3},
      {"logarithm", 0x1.56e1fc2f8f359p-997, -0x1.5963447f87fb5p+9},
      {"sine", 0x1p+0, 0x1.aed548f090ceep-1},
      {"sine", -0x1.63d70a3d70a3dp+0, -0x1.f7a7a2195372dp-1},
      {"sine", 0x1.8p+1, 0x1.210386db6d55bp-3},
      {"sine", 0x1.6p+4, -0x1.220a29f6eb9f4p-7},
      {"sine", 0x1.7cp+5, -0x1.781ee4b8b5778p-2},
      {"sine", 0x1.0624dd2f1a9fcp-10, 0x1.0624da5218a62p-10},
      {"cosine", 0x1p+0, 0x1.14a280fb5068cp-1},
      {"cosine", -0x1.63d70a3d70a3dp+0, 0x1.7041c95403ea2p-3},
      {"cosine", 0x1.8p+1, -0x1.fae04be85e5d2p-1},
      {"cosine", 0x1.6p+4, -0x1.fffadd8d4acdap-1},
      {"cosine", 0x1.7cp+5, -0x1.dc361f19fb2edp-1},
      {"cosine", 0x1.0624dd2f1a9fcp-10, 0x1.ffffef390876cp-1},
      {"arcSine", 0x1p-2, 0x1.02be9ce0b87cdp-2},
      {"arcSine", -0x1p-1, -0x1.0c152382d7366p-1},
      {"arcSine", 0x1.8p-1, 0x1.b235315c680dcp-1},
      {"arcSine", 0x1.ff7ced916872bp-1, 0x1.86ac9ad18f803p+0},
      {"arcSine", 0x1p+0, 0x1.921fb54442d18p+0},
  };
  const std::vector<std::pair<const char*, std::function<double(double)>>> functions = {
      {"exponential", exponential},
      {"logarithm", logarithm},
      {"sine", sine},
      {"cosine", cosine},
      {"arcSine", arcSine}};
  for (const Case& c : cases) {
    for (const auto& [name, f] : functions) {
      if (std::string(name) == c.function) {
        EXPECT_EQ(f(c.x), c.expected) << name << "(" << std::hexfloat << c.x << ")";
      }
    }
  }
  struct PowerCase {
    double x, y, expected;
  };
  for (const PowerCase& c :
       std::vector<PowerCase>{{0x1.ccccccccccccdp-1, 0x1.50a3d70a3d70ap+2, 0x1.26294c0af40acp-1},
                              {0x1.f851eb851eb85p-1, 0x1.50a3d70a3d70ap+2, 0x1.d8df7e106cd88p-1},
                              {0x1.b666666666666p+3, 0x1.999999999999ap-2, 0x1.6cab1fd625f87p+1},
                              {0x1.f4p+7, 0x1.999999999999ap-2, 0x1.234a4f4c2a738p+3},
                              {0x1p+1, -0x1p-1, 0x1.6a09e667f3bcdp-1}})
    EXPECT_EQ(power(c.x, c.y), c.expected) << std::hexfloat << c.x << " " << c.y;
}

}  // namespace
}  // namespace vexlo::et
