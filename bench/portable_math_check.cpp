// The portable sine, cosine and arc tangent over every binary32 argument the
// daily computation can hand them, as one hash of the result bits per
// function, with its time: built natively and for WebAssembly (run under
// node), the two portable hashes must be equal, and natively each must
// equal the hash of the C library's route. portable_math_check.sh builds
// and runs both.
//
//   portable_math_check [--stride N] [--portable-only]
//
// --stride N takes every Nth pattern (a quick look); --portable-only leaves
// the library's route out.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "solar/portable_math.h"

namespace {

using vexlo::solar::portableArctangent;
using vexlo::solar::portableCosine;
using vexlo::solar::portableSine;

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

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint32_t kSineCosineLimitBits = 0x4948ED80u;  // 823000.0, as the guard's

// FNV-1a, 64 bits, over the little-endian bytes of each result.
struct Hash {
  std::uint64_t value = 0xcbf29ce484222325u;
  void add(float y) {
    const std::uint32_t bits = bitsOf(y);
    for (int i = 0; i < 4; ++i) value = (value ^ (bits >> (8 * i) & 0xFFu)) * 0x100000001b3u;
  }
};

bool belowLimit(float x) { return (bitsOf(x) & 0x7FFFFFFFu) < kSineCosineLimitBits; }
bool belowOne(float x) { return std::fabs(x) < 1.0f; }
bool every(float) { return true; }

float librarySine(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float libraryCosine(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
// The native build's arc tangent: a NaN made quiet by its bits.
float libraryArctangent(float x) {
  if (std::isnan(x)) return floatOf(bitsOf(x) | 0x00400000u);
  return static_cast<float>(std::atan(static_cast<double>(x)));
}

struct Pair {
  float first, second;
};
Pair portableBoth(float x) { return {portableSine(x), portableCosine(x)}; }
Pair libraryBoth(float x) {
  double s = 0.0, c = 0.0;
  ::sincos(static_cast<double>(x), &s, &c);
  return {static_cast<float>(s), static_cast<float>(c)};
}

template <class Compute>
void run(const char* route, const char* name, bool (*met)(float), std::uint64_t stride,
         Compute compute) {
  const auto start = std::chrono::steady_clock::now();
  Hash hash;
  std::uint64_t count = 0;
  for (std::uint64_t k = 0; k < kPatterns; k += stride) {
    const float x = floatOf(static_cast<std::uint32_t>(k));
    if (!met(x)) continue;
    ++count;
    compute(x, hash);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%-8s %-13s %10llu arguments  hash %016llx  %7.1f s\n", route, name,
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(hash.value),
              took.count());
  std::fflush(stdout);
}

template <class F>
auto single(F f) {
  return [f](float x, Hash& h) { h.add(f(x)); };
}
template <class F>
auto both(F f) {
  return [f](float x, Hash& h) {
    const Pair p = f(x);
    h.add(p.first);
    h.add(p.second);
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t stride = 1;
  bool library = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stride") == 0 && i + 1 < argc) {
      stride = std::strtoull(argv[++i], nullptr, 10);
      if (stride == 0) stride = 1;
    } else if (std::strcmp(argv[i], "--portable-only") == 0) {
      library = false;
    } else {
      std::fprintf(stderr, "usage: %s [--stride N] [--portable-only]\n", argv[0]);
      return 2;
    }
  }
  run("portable", "sine", belowLimit, stride, single(portableSine));
  if (library) run("library", "sine", belowLimit, stride, single(librarySine));
  run("portable", "cosine", belowLimit, stride, single(portableCosine));
  if (library) run("library", "cosine", belowLimit, stride, single(libraryCosine));
  run("portable", "sineAndCosine", belowOne, stride, both(portableBoth));
  if (library) run("library", "sineAndCosine", belowOne, stride, both(libraryBoth));
  run("portable", "arctangent", every, stride, single(portableArctangent));
  if (library) run("library", "arctangent", every, stride, single(libraryArctangent));
  return 0;
}
