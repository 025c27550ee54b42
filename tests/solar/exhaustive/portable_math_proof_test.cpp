// The proof that the portable sine, cosine and arc tangent give glibc's
// bits: for every binary32 argument the daily computation can hand them,
// against (float)std::sin((double)x) and the rest, the functions of the
// native build. Sine and cosine meet what their guard accepts (|x| below
// 823000; NaNs and infinities are refused before), sine and cosine together
// the arguments below 1 that the native build gives one sincos call, the
// arc tangent every pattern, NaNs included.
//
// With VEXLO_EXHAUSTIVE set every one of the 2^32 binary32 patterns is
// tried (ctest's label `exhaustive`); without it every 257th pattern stands
// for the rest. The careful route alone, which the quick one hands only a
// few thousand arguments in all, is held to the same bits on a sample of
// every argument too (every 61st pattern when exhaustive), so that a fault
// of its own shows in every run, not only where the quick route gives up. Each case prints its
// figures (ctest -V shows them).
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
#include <vector>

#include "solar/elementary.h"
#include "solar/portable_math.h"

namespace vexlo::solar {
namespace {

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kSampleStride = 257;

// One or two results of an argument: sine and cosine together give two.
struct Results {
  float first, second;
};

bool same(Results a, Results b) {
  return std::bit_cast<std::uint32_t>(a.first) == std::bit_cast<std::uint32_t>(b.first) &&
         std::bit_cast<std::uint32_t>(a.second) == std::bit_cast<std::uint32_t>(b.second);
}

float library(double (*f)(double), float x) {
  return static_cast<float>(f(static_cast<double>(x)));
}

const struct Function {
  const char* name;
  bool (*met)(float);
  Results (*portable)(float);
  Results (*careful)(float);
  int (*notSure)(float);  // how many of the quick route's results are not sure
  Results (*reference)(float);
} kFunctions[] = {
    {"sine", sineCosineAccepts,
     [](float x) {
       return Results{portableSine(x), 0};
     },
     [](float x) {
       return Results{portable::carefulSine(x), 0};
     },
     [](float x) { return int{!portable::quickSine(x).sure}; },
     [](float x) {
       return Results{library(std::sin, x), 0};
     }},
    {"cosine", sineCosineAccepts,
     [](float x) {
       return Results{portableCosine(x), 0};
     },
     [](float x) {
       return Results{portable::carefulCosine(x), 0};
     },
     [](float x) { return int{!portable::quickCosine(x).sure}; },
     [](float x) {
       return Results{library(std::cos, x), 0};
     }},
    {"sineAndCosine", [](float x) { return std::fabs(x) < 1.0f; },
     [](float x) {
       return Results{portableSine(x), portableCosine(x)};
     },
     [](float x) {
       return Results{portable::carefulSine(x), portable::carefulCosine(x)};
     },
     [](float x) { return !portable::quickSine(x).sure + !portable::quickCosine(x).sure; },
     [](float x) {
       double s = 0.0, c = 0.0;
       ::sincos(static_cast<double>(x), &s, &c);
       return Results{static_cast<float>(s), static_cast<float>(c)};
     }},
    {"arctangent", [](float) { return true; },
     [](float x) {
       return Results{portableArctangent(x), 0};
     },
     [](float x) {
       return Results{portable::carefulArctangent(x), 0};
     },
     [](float x) { return int{!portable::quickArctangent(x).sure}; },
     [](float x) {
       return Results{library(std::atan, x), 0};
     }},
};

struct Figures {
  std::atomic<std::uint64_t> tried{0}, met{0}, careful{0}, mismatches{0};
};

// Patterns a sample may step over: the zeros, whose sign a careless sum
// loses, the smallest and largest subnormals and normals, the ends of the
// guard's range and the infinities.
constexpr std::uint32_t kEdges[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00800000u,
                                    0x80800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x4948ED7Fu, 0xC948ED7Fu,
                                    0x3F7FFFFFu, 0xBF7FFFFFu, 0x7F800000u, 0xFF800000u};

// Every stride-th pattern through `check`, and the edges when that leaves
// some out, on up to eight threads (ctest gives the proofs eight processors).
template <class Check>
unsigned everyPattern(std::uint64_t stride, Figures& f, Check check) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const std::uint64_t count = (kPatterns + stride - 1) / stride;
  if (stride > 1) {
    std::uint64_t met = 0, careful = 0;
    for (std::uint32_t edge : kEdges) check(std::bit_cast<float>(edge), met, careful);
    f.met += met;
    f.careful += careful;
  }
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::uint64_t met = 0, careful = 0;
      for (std::uint64_t k = t; k < count; k += threads) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(k * stride));
        check(x, met, careful);
      }
      f.tried += (count - t + threads - 1) / threads;
      f.met += met;
      f.careful += careful;
    });
  }
  for (std::thread& w : workers) w.join();
  return threads;
}

void reportMismatch(Figures& f, const char* route, const Function& function, float x, Results got,
                    Results expected) {
  if (f.mismatches.fetch_add(1) < 5)
    ADD_FAILURE() << route << ' ' << function.name << " of " << std::hexfloat << x << ": "
                  << got.first << ", " << got.second << " instead of " << expected.first << ", "
                  << expected.second;
}

class PortableFunctions : public ::testing::TestWithParam<int> {};

TEST_P(PortableFunctions, GiveTheLibrarysBits) {
  const Function& function = kFunctions[GetParam()];
  const char* exhaustive = std::getenv("VEXLO_EXHAUSTIVE");
  const std::uint64_t stride = exhaustive && *exhaustive ? 1 : kSampleStride;
  Figures f;
  const unsigned threads =
      everyPattern(stride, f, [&](float x, std::uint64_t& met, std::uint64_t& careful) {
        if (!function.met(x)) return;
        ++met;
        careful += function.notSure(x);
        const Results got = function.portable(x), expected = function.reference(x);
        if (!same(got, expected)) reportMismatch(f, "portable", function, x, got, expected);
      });
  std::printf(
      "portable %s: %llu patterns, %llu met, %llu results by the careful route, "
      "%llu mismatches (%u threads)\n",
      function.name, static_cast<unsigned long long>(f.tried.load()),
      static_cast<unsigned long long>(f.met.load()),
      static_cast<unsigned long long>(f.careful.load()),
      static_cast<unsigned long long>(f.mismatches.load()), threads);
  EXPECT_EQ(f.mismatches.load(), 0u);
  EXPECT_EQ(f.tried.load(), (kPatterns + stride - 1) / stride);
  // The quick route keeps nearly every argument, or it would be correct and
  // useless: at most one result in 100,000 goes to the careful one.
  EXPECT_LE(f.careful.load() * 100'000, f.met.load());
}

// The careful route costs some hundred times the quick one: even the
// exhaustive run takes every 61st pattern of it (and the edges), about as
// long as the quick route's every pattern.
constexpr std::uint64_t kCarefulStride = 61;

TEST_P(PortableFunctions, GiveTheLibrarysBitsByTheCarefulRouteAlone) {
  const Function& function = kFunctions[GetParam()];
  const char* exhaustive = std::getenv("VEXLO_EXHAUSTIVE");
  const std::uint64_t stride = exhaustive && *exhaustive ? kCarefulStride : kSampleStride;
  Figures f;
  const unsigned threads =
      everyPattern(stride, f, [&](float x, std::uint64_t& met, std::uint64_t&) {
        if (!function.met(x)) return;
        ++met;
        const Results got = function.careful(x), expected = function.reference(x);
        if (!same(got, expected)) reportMismatch(f, "careful", function, x, got, expected);
      });
  std::printf("careful %s: %llu patterns, %llu met, %llu mismatches (%u threads)\n", function.name,
              static_cast<unsigned long long>(f.tried.load()),
              static_cast<unsigned long long>(f.met.load()),
              static_cast<unsigned long long>(f.mismatches.load()), threads);
  EXPECT_EQ(f.mismatches.load(), 0u);
}

std::string caseName(const ::testing::TestParamInfo<int>& info) {
  return kFunctions[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(PortableMathProof, PortableFunctions, ::testing::Range(0, 4), caseName);

}  // namespace
}  // namespace vexlo::solar
