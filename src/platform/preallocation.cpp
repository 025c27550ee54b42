/*
 * Finds where the next write to a regular file lands and books disk blocks for a given range, so
 * that a caller can ask for the place first and allocate from its offset.
 */
#include "platform/preallocation.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexlo::platform {

std::optional<FilePlace> regularFilePlace(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return std::nullopt;
  FilePlace place;
  // In append mode the kernel moves each write to the end of the file, so the descriptor's own
  // position would mislead here.
  if ((flags & O_APPEND) != 0) {
    place.offset = static_cast<std::uint64_t>(status.st_size);
  } else {
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    if (offset < 0) return std::nullopt;
    place.offset = static_cast<std::uint64_t>(offset);
  }
  // Blocks past the limit would stay with the file when the write there fails.
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    place.sizeLimit = static_cast<std::uint64_t>(limit.rlim_cur);
  return place;
}

bool preallocate(int fd, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__)
  for (;;) {
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(length)) == 0)
      return true;
    // Only an interruption is worth another try; a full disk or an unsupported call gives false at
    // once.
    if (errno != EINTR) return false;
  }
#else
  static_cast<void>(fd);
  static_cast<void>(offset);
  static_cast<void>(length);
  return false;
#endif
}

}  // namespace vexlo::platform
