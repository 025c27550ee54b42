#pragma once
// Writing a whole block to a descriptor, for every program of the project:
// short writes and interrupted calls are looped over. Async-signal-safe
// (write(2) and errno only) and built without sanitizer checks, so the
// processor-fault handler uses it too.
#include <cstddef>

namespace vexlo::platform {

// Writes every byte. Returns false when a write fails, with errno set (a
// write that takes nothing gives ENOSPC); `written` then holds how many
// bytes did reach the descriptor.
bool writeAll(int fd, const char* data, std::size_t size, std::size_t& written);
bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace vexlo::platform
