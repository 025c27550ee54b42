/*
 * Repeats write(2) until the whole block is out, advancing `written` by each partial count so that
 * it is exact on failure.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vexlo::platform {

__attribute__((no_sanitize("address", "undefined"))) bool writeAll(int fd, const char* data,
                                                                   std::size_t size,
                                                                   std::size_t& written) {
  written = 0;
  while (written < size) {
    const ssize_t count = ::write(fd, data + written, size - written);
    if (count < 0) {
      // Nothing was taken, so the same range is offered again.
      if (errno == EINTR) continue;
      return false;
    }
    // A count of zero sets no errno and could repeat forever, so it is turned into an error.
    if (count == 0) {
      errno = ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

__attribute__((no_sanitize("address", "undefined"))) bool writeAll(int fd, const char* data,
                                                                   std::size_t size) {
  std::size_t written = 0;
  return writeAll(fd, data, size, written);
}

}  // namespace vexlo::platform
