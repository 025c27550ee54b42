#pragma once
// Single calls on descriptors, for callers that need no more: the fault
// handler's console device and its way out, the diagnostics' last resort on
// standard error, vexlo-table's input and its closing of standard output.
// Those marked so are async-signal-safe and built without sanitizer checks,
// so the processor-fault handler may call them.
#include <cstddef>

namespace vexlo::platform {

inline constexpr int kStandardErrorDescriptor = 2;

// Opens a device such as /dev/tty for appending, without making it the
// controlling terminal; -1 when it cannot be opened. Async-signal-safe.
int openDeviceForAppending(const char* path);

// Closes the descriptor: 0, or the errno of the failed close. An
// interrupted close has closed the descriptor all the same, so EINTR gives
// 0. Async-signal-safe.
int closeDescriptor(int fd);

// Reads up to `size` bytes, taking an interrupted read up again: the count
// read, 0 at the end of input, -1 with errno set when the read fails.
long readSome(int fd, char* buffer, std::size_t size);

// Ends the process at once with `status`: no exit handlers, no flushing of
// streams. Async-signal-safe.
[[noreturn]] void exitImmediately(int status);

}  // namespace vexlo::platform
