#include "table/command/standard_output.h"

#include <cerrno>

#include "platform/descriptors.h"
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
  if (const int e = platform::closeDescriptor(fd_); e != 0 && (wrote_ || e != EBADF)) error_ = e;
  return !failed();
}

}  // namespace vexlo::table
