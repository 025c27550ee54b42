#include "platform/fault_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>

namespace vexlo::platform {
namespace {

// The bound lies below every frame of the main thread; under a stack limit
// it is no further below than the limit allows.
TEST(FaultSignals, MainStackLowLiesBelowTheStack) {
  const char here = 0;
  const auto address = reinterpret_cast<std::uintptr_t>(&here);
  const std::uintptr_t low = mainStackLow();
  ASSERT_NE(low, 0u);
  EXPECT_LT(low, address);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY) {
    EXPECT_GE(low + limit.rlim_cur, address);
  }
}

}  // namespace
}  // namespace vexlo::platform
