#include "table/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace vexlo::table {

bool StandardOutput::write(std::string_view bytes) {
  if (failed()) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    wrote_ = true;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool StandardOutput::close() {
  if (failed()) return false;
  // A descriptor that was never open is no failure when nothing went to it.
  if (::close(fd_) != 0 && (wrote_ || errno != EBADF) && errno != EINTR) error_ = errno;
  return !failed();
}

}  // namespace vexlo::table
