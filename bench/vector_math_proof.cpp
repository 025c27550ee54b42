// The proof that the lanes' arctangent and sine give the library's bits:
// every binary32 argument, in SSE2 and in AVX2 (where the processor has
// it), against (float)std::atan((double)x) and (float)std::sin((double)x),
// the functions of the day-by-day formulas. A lane whose result is not sure
// (too near a rounding boundary, or an argument the lanes leave out) is
// counted as left to the library; every other lane must agree.
//
//   build/bench/vector_math_proof [threads]
//
// Exits 1 on a mismatch. The arctangent meets every argument (A / sqrt(q)),
// the sine the sunset hour angles, which lie between 0 and pi; all 2^32 bit
// patterns are run through both.
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "solar/vector_math.h"

namespace {

using vexlo::solar::Lanes;

struct Figures {
  std::atomic<std::uint64_t> checked{0}, leftOut{0}, mismatches{0};
  std::atomic<std::uint64_t> saneChecked{0}, saneLeftOut{0};  // arguments the formulas meet
};

using LaneFunction = int (*)(const float*, float*);
using Reference = double (*)(double);

void run(LaneFunction lanes, Reference reference, bool (*met)(float), Figures& f, unsigned t,
         unsigned threads) {
  std::uint64_t checked = 0, leftOut = 0, mismatches = 0, saneChecked = 0, saneLeftOut = 0;
  constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
  const std::uint64_t share = kAll / threads / 4 * 4;
  const std::uint64_t begin = share * t;
  const std::uint64_t end = t + 1 == threads ? kAll : begin + share;
  for (std::uint64_t bits = begin; bits < end; bits += 4) {
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) x[i] = std::bit_cast<float>(static_cast<std::uint32_t>(bits + i));
    const int sure = lanes(x, y);
    for (int i = 0; i < 4; ++i) {
      const bool counted = met(x[i]);
      ++checked;
      saneChecked += counted;
      if (!(sure >> i & 1)) {
        ++leftOut;
        saneLeftOut += counted;
        continue;
      }
      const float expected = static_cast<float>(reference(static_cast<double>(x[i])));
      if (std::bit_cast<std::uint32_t>(expected) != std::bit_cast<std::uint32_t>(y[i])) {
        if (++mismatches <= 5)
          std::fprintf(stderr, "mismatch at %08x: %a instead of %a\n",
                       static_cast<unsigned>(bits + i), static_cast<double>(y[i]),
                       static_cast<double>(expected));
      }
    }
  }
  f.checked += checked;
  f.leftOut += leftOut;
  f.mismatches += mismatches;
  f.saneChecked += saneChecked;
  f.saneLeftOut += saneLeftOut;
}

bool anyNumber(float x) { return !std::isnan(x); }
bool sunsetAngle(float x) { return x >= 0.0f && x <= 3.14159274f; }

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                    : std::max(1u, std::thread::hardware_concurrency());
  std::vector<Lanes> widths;
  if (vexlo::solar::processorHasSse2()) widths.push_back(Lanes::sse2);
  if (vexlo::solar::processorHasAvx2()) widths.push_back(Lanes::avx2);
  if (widths.empty()) {
    std::printf("no lanes on this processor: every day goes through the library's functions\n");
    return 0;
  }
  const struct {
    const char* name;
    LaneFunction lanes;
    Reference reference;
    bool (*met)(float);
    const char* metName;
  } functions[] = {
      {"arctangent", vexlo::solar::arctangentInLanes, [](double x) { return std::atan(x); },
       anyNumber, "not NaN"},
      {"sine", vexlo::solar::sineInLanes, [](double x) { return std::sin(x); }, sunsetAngle,
       "0 to pi"},
  };
  bool failed = false;
  std::printf("%-11s %-5s %12s %10s %10s %14s %10s %8s\n", "function", "lanes", "arguments",
              "left out", "mismatches", "of them met", "left out", "seconds");
  for (Lanes width : widths) {
    vexlo::solar::useLanes(width);
    for (const auto& fn : functions) {
      Figures f;
      const auto start = std::chrono::steady_clock::now();
      std::vector<std::thread> workers;
      for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(run, fn.lanes, fn.reference, fn.met, std::ref(f), t, threads);
      for (std::thread& w : workers) w.join();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%-11s %-5s %12llu %10llu %10llu %14llu %10llu %8.1f\n", fn.name,
                  width == Lanes::avx2 ? "AVX2" : "SSE2",
                  static_cast<unsigned long long>(f.checked.load()),
                  static_cast<unsigned long long>(f.leftOut.load()),
                  static_cast<unsigned long long>(f.mismatches.load()),
                  static_cast<unsigned long long>(f.saneChecked.load()),
                  static_cast<unsigned long long>(f.saneLeftOut.load()), seconds);
      failed |= f.mismatches.load() != 0;
    }
  }
  std::printf(
      "(\"of them met\": arguments the formulas can meet, %s for the arctangent, %s for "
      "the sine; %u threads)\n",
      functions[0].metName, functions[1].metName, threads);
  return failed ? 1 : 0;
}
