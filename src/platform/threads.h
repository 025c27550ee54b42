#pragma once
// The stack of the threads a program starts from now on (std::thread among
// them). Each thread's stack is mapped whole when it starts, so under an
// address-space limit a smaller one leaves room for more threads and for
// the data they work on.
#include <cstddef>

namespace vexlo::platform {

// False when a thread cannot start with a stack of that size (its static
// thread-local storage needs more, as under some sanitizers): threads then
// keep the default.
bool setThreadStackSize(std::size_t bytes);

}  // namespace vexlo::platform
