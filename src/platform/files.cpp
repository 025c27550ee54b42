#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace vexlo::platform {
namespace {

FileResult failed(const char* operation, bool lowLevel) {
  return {false, {operation, lowLevel, errno}};
}

}  // namespace

PathStatus lookUp(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return {};
  return {true, S_ISDIR(status.st_mode), (status.st_mode & S_IWUSR) != 0};
}

FileResult createEmpty(const char* path) {
  int fd = open(path, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0664);
  if (fd < 0) return failed("open", true);
  if (close(fd) != 0) return failed("close", true);
  return {};
}

OpenResult openExisting(const char* path, bool readOnly) {
  const int flags = O_CREAT | O_CLOEXEC;
  int fd = open(path, flags | (readOnly ? O_RDONLY : O_RDWR), 0664);
  if (fd < 0) fd = open(path, flags | O_RDONLY, 0664);
  if (fd < 0) fd = open(path, flags | O_WRONLY, 0664);
  if (fd < 0) return {-1, {"CreateFile", false, errno}};
  return {fd, {}};
}

FileResult writeBytes(int fd, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  while (written < size) {
    ssize_t count = ::write(fd, data + written, size - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return failed("WriteFile", false);
    }
    if (count == 0) {
      errno = ENOSPC;
      return failed("WriteFile", false);
    }
    written += static_cast<std::size_t>(count);
  }
  return {};
}

FileResult cutBack(int fd, std::uint64_t size) {
  struct stat status;
  if (fstat(fd, &status) != 0) return failed("SetFilePointer", false);
  if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) <= size) return {};
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return failed("SetFilePointer", false);
  return {};
}

FileResult closeFile(int fd) {
  if (close(fd) != 0) return failed("CloseHandle", false);
  return {};
}

}  // namespace vexlo::platform
