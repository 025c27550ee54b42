// The proof that the lanes' arctangent and sine give the library's bits:
// for each target with lanes that the processor has, against
// (float)std::atan((double)x) and (float)std::sin((double)x), the functions
// of the day-by-day formulas. A lane whose result is not sure (too near a
// rounding boundary, or an argument the lanes leave out) is left to the
// library; every other lane must agree, and the lanes must keep nearly all
// the arguments the formulas meet, or they would be correct and useless.
// Beside them, that the library's sine is odd bit for bit (SineIsOdd).
//
// With VEXLO_EXHAUSTIVE set every one of the 2^32 binary32 patterns goes
// through both functions (ctest's label `exhaustive`, a minute or so on
// eight processors); without it every 257th pattern stands for the rest.
// Each case prints its figures (ctest -V shows them).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "solar/elementary.h"
#include "solar/vector_math.h"

namespace vexlo::solar {
namespace {

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kSampleStride = 257;

int arctangentOf(const LaneTarget& t, const float* x, float* y) { return t.arctangent(x, y); }
int sineOf(const LaneTarget& t, const float* x, float* y) { return t.sine(x, y); }

// The arctangent meets every argument (A / sqrt(q)), the sine the sunset
// hour angles, which lie between 0 and pi.
const struct {
  const char* name;
  int (*lanes)(const LaneTarget&, const float*, float*);
  double (*reference)(double);
  bool (*met)(float);
} kFunctions[] = {
    {"arctangent", arctangentOf, [](double x) { return std::atan(x); },
     [](float x) { return !std::isnan(x); }},
    {"sine", sineOf, [](double x) { return std::sin(x); },
     [](float x) { return x >= 0.0f && x <= 3.14159274f; }},
};

struct Figures {
  std::atomic<std::uint64_t> checked{0}, leftOut{0}, mismatches{0}, met{0}, metLeftOut{0};
};

using Case = std::tuple<Lanes, int>;  // a target and an index of kFunctions

class LaneFunctions : public ::testing::TestWithParam<Case> {};

TEST_P(LaneFunctions, KeepOnlyTheLibrarysBits) {
  const auto [lanes, index] = GetParam();
  const auto& function = kFunctions[index];
  const Lanes before = lanesInUse();
  useLanes(lanes);
  const LaneTarget& target = laneTargetInUse();
  useLanes(before);
  if (target.lanes != lanes)
    GTEST_SKIP() << "the processor has no " << kLaneNames[static_cast<int>(lanes)];

  const char* exhaustive = std::getenv("VEXLO_EXHAUSTIVE");
  const std::uint64_t stride = exhaustive && *exhaustive ? 1 : kSampleStride;
  const std::uint64_t count = (kPatterns + stride - 1) / stride;
  // As many threads as ctest gives the proof processors (PROCESSORS 8).
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  Figures f;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::uint64_t checked = 0, leftOut = 0, met = 0, metLeftOut = 0;
      // A batch is the target's width of arguments.
      const auto width = static_cast<std::uint64_t>(target.width);
      const std::uint64_t groups = (count + width - 1) / width;
      for (std::uint64_t g = t; g < groups; g += threads) {
        float x[kMostLanes], y[kMostLanes];
        for (std::uint64_t i = 0; i < width; ++i) {
          const std::uint64_t k = std::min(g * width + i, count - 1);
          x[i] = std::bit_cast<float>(static_cast<std::uint32_t>(k * stride));
        }
        const int sure = function.lanes(target, x, y);
        for (std::uint64_t i = 0; i < width; ++i) {
          const bool isMet = function.met(x[i]);
          ++checked;
          met += isMet;
          if (!(sure >> i & 1)) {
            ++leftOut;
            metLeftOut += isMet;
            continue;
          }
          const float expected = static_cast<float>(function.reference(static_cast<double>(x[i])));
          if (std::bit_cast<std::uint32_t>(expected) != std::bit_cast<std::uint32_t>(y[i]) &&
              f.mismatches.fetch_add(1) < 5)
            ADD_FAILURE() << function.name << " of " << std::hexfloat << x[i] << ": " << y[i]
                          << " instead of " << expected;
        }
      }
      f.checked += checked;
      f.leftOut += leftOut;
      f.met += met;
      f.metLeftOut += metLeftOut;
    });
  }
  for (std::thread& w : workers) w.join();

  std::printf(
      "%s in %s lanes: %llu arguments, %llu left to the library; of the %llu the "
      "formulas meet, %llu left; %llu mismatches (%u threads)\n",
      function.name, target.name(), static_cast<unsigned long long>(f.checked.load()),
      static_cast<unsigned long long>(f.leftOut.load()),
      static_cast<unsigned long long>(f.met.load()),
      static_cast<unsigned long long>(f.metLeftOut.load()),
      static_cast<unsigned long long>(f.mismatches.load()), threads);
  EXPECT_EQ(f.mismatches.load(), 0u);
  // All of them, or the sample; at most one in 100,000 of the arguments met
  // goes to the library (some one in three million do).
  EXPECT_GE(f.checked.load(), count);
  EXPECT_LE(f.metLeftOut.load() * 100'000, f.met.load());
}

// The hourly periods' ends go through the lanes' sine as their magnitudes
// and take their signs back, which gives the library's bits only if its sine
// is odd bit for bit: (float)sin(-(double)x) == -(float)sin((double)x) for
// every binary32 x the sine accepts (the least of them -0 against +0). The
// negated argument goes through a volatile, as a compiler may itself turn
// sin(-x) into -sin(x) and make the check a tautology.
TEST(VectorMathProof, SineIsOdd) {
  const char* exhaustive = std::getenv("VEXLO_EXHAUSTIVE");
  const std::uint64_t stride = exhaustive && *exhaustive ? 1 : kSampleStride;
  // The magnitudes 0 to the sine's limit, every pattern below it.
  const std::uint64_t count = (std::uint64_t{kSineCosineLimitBits} + stride - 1) / stride;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::atomic<std::uint64_t> checked{0}, mismatches{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::uint64_t mine = 0;
      for (std::uint64_t k = t; k < count; k += threads) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(k * stride));
        volatile double negated = -static_cast<double>(x);
        const float ofNegated = static_cast<float>(std::sin(negated));
        const float negatedOf = -static_cast<float>(std::sin(static_cast<double>(x)));
        ++mine;
        if (std::bit_cast<std::uint32_t>(ofNegated) != std::bit_cast<std::uint32_t>(negatedOf) &&
            mismatches.fetch_add(1) < 5)
          ADD_FAILURE() << "sin(-" << std::hexfloat << x << ") is " << ofNegated << ", not "
                        << negatedOf;
      }
      checked += mine;
    });
  }
  for (std::thread& w : workers) w.join();
  std::printf("sine odd: %llu magnitudes from +0 below %a, %llu mismatches (%u threads)\n",
              static_cast<unsigned long long>(checked.load()),
              static_cast<double>(std::bit_cast<float>(kSineCosineLimitBits)),
              static_cast<unsigned long long>(mismatches.load()), threads);
  EXPECT_EQ(mismatches.load(), 0u);
  EXPECT_EQ(checked.load(), count);
}

// The name of a case: sse2_arctangent, ...
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(kLaneNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
         kFunctions[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(VectorMathProof, LaneFunctions,
                         ::testing::Combine(::testing::Values(Lanes::sse2, Lanes::avx2,
                                                              Lanes::avx512),
                                            ::testing::Values(0, 1)),
                         caseName);

}  // namespace
}  // namespace vexlo::solar
