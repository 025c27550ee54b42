// The proof of the report's fields F10.3 and F11.3: every binary32 pattern
// the fast path takes (numbers/fixed_point_fast.h) gives the characters of
// the step-by-step digit procedure. With VEXLO_EXHAUSTIVE set every one of
// the 2^32 patterns, both widths (ctest's label `exhaustive`, about a
// minute on eight processors); without it every 4099th pattern, beside
// fast_path_test.cpp's sweeps of the report's ranges. Each width prints how
// many patterns the fast path took and how many it left to the procedure
// (ctest -V shows them).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "numbers/field_editing.h"
#include "numbers/fixed_point_fast.h"

namespace vexlo::numbers {
namespace {

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kSampleStride = 4099;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;

template <int Width>
void proveWidth() {
  const char* exhaustive = std::getenv("VEXLO_EXHAUSTIVE");
  const std::uint64_t stride = exhaustive && *exhaustive ? 1 : kSampleStride;
  // As many threads as ctest gives the proof processors (PROCESSORS 8).
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::atomic<std::uint64_t> next{0}, taken{0}, declined{0}, differing{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        const std::uint64_t first = next.fetch_add(kSlice * stride);
        if (first >= kPatterns) return;
        const std::uint64_t last = std::min(first + kSlice * stride, kPatterns);
        std::uint64_t ownTaken = 0, ownDeclined = 0;
        for (std::uint64_t pattern = first; pattern < last; pattern += stride) {
          const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
          char fast[Width];
          if (!tryThreeDecimals<Width>(value, fast)) {
            ++ownDeclined;
            continue;
          }
          ++ownTaken;
          char exact[Width];
          editFixedExactly(value, Width, 3, exact);
          if (std::string_view(fast, Width) != std::string_view(exact, Width) &&
              differing.fetch_add(1) < 10)
            ADD_FAILURE() << "F" << Width << ".3 of pattern " << std::hex << pattern << ": fast \""
                          << std::string_view(fast, Width) << "\", procedure \""
                          << std::string_view(exact, Width) << '"';
        }
        taken += ownTaken;
        declined += ownDeclined;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::printf(
      "F%d.3: %llu patterns taken by the fast path, %llu left to the procedure, %llu "
      "differing (%u threads)\n",
      Width, static_cast<unsigned long long>(taken.load()),
      static_cast<unsigned long long>(declined.load()),
      static_cast<unsigned long long>(differing.load()), threads);
  EXPECT_EQ(differing.load(), 0u);
  EXPECT_EQ(taken + declined, (kPatterns + stride - 1) / stride);
}

TEST(FixedPointProof, F10Point3TakenByTheFastPathIsEditedAsByTheProcedure) { proveWidth<10>(); }

TEST(FixedPointProof, F11Point3TakenByTheFastPathIsEditedAsByTheProcedure) { proveWidth<11>(); }

}  // namespace
}  // namespace vexlo::numbers
