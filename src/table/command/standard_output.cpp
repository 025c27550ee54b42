#include "table/command/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/write_all.h"

namespace vexlo::table {

bool StandardOutput::write(std::string_view bytes) {
  if (failed()) return false;
  std::size_t written = 0;
  const bool whole = platform::writeAll(fd_, bytes.data(), bytes.size(), written);
  if (written > 0) wrote_ = true;
  if (!whole) error_ = errno;
  return whole;
}

bool StandardOutput::close() {
  if (failed()) return false;
  // A descriptor that was never open is no failure when nothing went to it.
  if (::close(fd_) != 0 && (wrote_ || errno != EBADF) && errno != EINTR) error_ = errno;
  return !failed();
}

}  // namespace vexlo::table
