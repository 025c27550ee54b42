/*
 * Thin wrappers over open, close, read and _exit that keep EINTR from the caller: readSome repeats
 * the interrupted call, closeDescriptor counts it as success.
 */
#include "platform/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vexlo::platform {

static_assert(kStandardErrorDescriptor == STDERR_FILENO);

__attribute__((no_sanitize("address", "undefined"))) int openDeviceForAppending(const char* path) {
  return ::open(path, O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
}

__attribute__((no_sanitize("address", "undefined"))) int closeDescriptor(int fd) {
  // Closing again after EINTR could hit a descriptor another thread has since opened under this
  // number.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

long readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

__attribute__((no_sanitize("address", "undefined"))) void exitImmediately(int status) {
  ::_exit(status);
}

}  // namespace vexlo::platform
