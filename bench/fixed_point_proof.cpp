// Every single-precision bit pattern through the report's fields, F10.3 and
// F11.3, both ways: the fast path against the step-by-step procedure. Run
// by hand (it takes minutes, not seconds), never by the tests:
//
//   build/bench/fixed_point_proof [threads]
//
// For each width it prints how many patterns the fast path took and how
// many it left to the procedure, and every pattern where the two differ
// (the first few in full). The exit status is 0 only when none differ.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "numbers/field_editing.h"
#include "numbers/fixed_point_fast.h"

namespace {

namespace numbers = vexlo::numbers;

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;
constexpr int kShownDifferences = 10;

struct Tally {
  std::atomic<std::uint64_t> taken{0};
  std::atomic<std::uint64_t> declined{0};
  std::atomic<std::uint64_t> differing{0};
};

std::mutex printing;

template <int Width>
void provePatterns(std::uint64_t first, std::uint64_t last, Tally& tally) {
  std::uint64_t taken = 0;
  std::uint64_t declined = 0;
  std::uint64_t differing = 0;
  for (std::uint64_t pattern = first; pattern < last; ++pattern) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
    char fast[Width];
    if (!numbers::tryThreeDecimals<Width>(value, fast)) {
      ++declined;
      continue;
    }
    ++taken;
    char exact[Width];
    numbers::editFixedExactly(value, Width, 3, exact);
    if (std::memcmp(fast, exact, Width) == 0) continue;
    if (tally.differing.fetch_add(1) < kShownDifferences) {
      const std::lock_guard<std::mutex> lock(printing);
      std::printf("  F%d.3 0x%08X: fast \"%.*s\", procedure \"%.*s\"\n", Width,
                  static_cast<unsigned>(pattern), Width, fast, Width, exact);
    }
    ++differing;
  }
  tally.taken += taken;
  tally.declined += declined;
}

template <int Width>
bool proveWidth(unsigned threads) {
  Tally tally;
  std::atomic<std::uint64_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        const std::uint64_t first = next.fetch_add(kSlice);
        if (first >= kPatterns) return;
        provePatterns<Width>(first, std::min(first + kSlice, kPatterns), tally);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "F%d.3: %llu patterns taken by the fast path, %llu left to the procedure, "
      "%llu differing (%.0f s)\n",
      Width, static_cast<unsigned long long>(tally.taken.load()),
      static_cast<unsigned long long>(tally.declined.load()),
      static_cast<unsigned long long>(tally.differing.load()), seconds);
  return tally.differing.load() == 0 && tally.taken + tally.declined == kPatterns;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  if (argc > 1) threads = static_cast<unsigned>(std::max(1, std::atoi(argv[1])));
  std::printf("every binary32 pattern, %u threads\n", threads);
  const bool ten = proveWidth<10>(threads);
  const bool eleven = proveWidth<11>(threads);
  return ten && eleven ? 0 : 1;
}
