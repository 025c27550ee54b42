#pragma once
// The stack of the threads a program starts from now on (std::thread among
// them). Each thread's stack is mapped whole when it starts, so under an
// address-space limit a smaller one leaves room for more threads and for
// the data they work on.
#include <cstddef>

namespace vexlo::platform {

// False when the size is refused (the threads then keep the default).
bool setThreadStackSize(std::size_t bytes);

}  // namespace vexlo::platform
