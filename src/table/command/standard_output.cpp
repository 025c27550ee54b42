#include "table/command/standard_output.h"

#include <algorithm>
#include <cerrno>

#include "platform/descriptors.h"
#include "platform/write_all.h"

namespace vexlo::table {
namespace {

// Below this a write books its few blocks itself as cheaply: a header, a
// message, a small table.
constexpr std::size_t kPreallocatedWrite = std::size_t{64} << 10;

}  // namespace

void StandardOutput::preallocate(std::size_t bytes) {
  if (!looked_) {
    looked_ = true;
    place_ = platform::regularFilePlace(fd_);
  }
  if (!place_ || bytes < kPreallocatedWrite) return;
  const std::uint64_t end = std::min<std::uint64_t>(place_->offset + bytes, place_->sizeLimit);
  // A file system that cannot take them is not asked again.
  if (end > place_->offset && !platform::preallocate(fd_, place_->offset, end - place_->offset))
    place_.reset();
}

bool StandardOutput::write(std::string_view bytes) {
  if (failed()) return false;
  preallocate(bytes.size());
  std::size_t written = 0;
  const bool whole = platform::writeAll(fd_, bytes.data(), bytes.size(), written);
  if (written > 0) wrote_ = true;
  if (place_) place_->offset += written;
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
