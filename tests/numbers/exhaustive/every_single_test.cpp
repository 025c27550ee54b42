// Every single, both signs, against std::to_chars: the writer's digits are
// its own, so this is what says they are right. Minutes of work spread over
// all processors; ctest runs it under the label "exhaustive" when
// VEXLO_EXHAUSTIVE is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numbers/number_format.h"

namespace vexlo::numbers {
namespace {

TEST(EverySingle, AgreesWithTheLibrary) {
  // As many threads as ctest gives it processors (PROCESSORS 8).
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::atomic<std::uint64_t> failures{0};
  std::mutex firstFailuresLock;
  std::vector<std::string> firstFailures;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::uint64_t bits = t; bits <= 0xFFFFFFFFu; bits += threads) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        char ours[kLongestNumber];
        char theirs[64];
        const char* oursEnd = writeSingle(ours, v, NonFinite::words);
        const char* theirsEnd = std::isfinite(v)
                                    ? std::to_chars(theirs, theirs + sizeof theirs, v).ptr
                                : std::isnan(v) ? std::strcpy(theirs, "nan") + 3
                                : v < 0         ? std::strcpy(theirs, "-inf") + 4
                                                : std::strcpy(theirs, "inf") + 3;
        const std::string_view a(ours, static_cast<std::size_t>(oursEnd - ours));
        const std::string_view b(theirs, static_cast<std::size_t>(theirsEnd - theirs));
        if (a != b && failures.fetch_add(1) < 10) {
          const std::lock_guard lock(firstFailuresLock);
          char hex[16];
          std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(bits));
          firstFailures.push_back(std::string(hex) + ": " + std::string(a) + " instead of " +
                                  std::string(b));
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  for (const std::string& f : firstFailures) ADD_FAILURE() << f;
  EXPECT_EQ(failures.load(), 0u);
}

}  // namespace
}  // namespace vexlo::numbers
