/*
 * Turns POSIX file calls into results that mostly carry their own failure, errno included. lookUp
 * and findOrCreate work on names and leave nothing open; openExisting yields the kind of
 * descriptor that lockExclusive, writeBytes, cutBack and closeFile then work on. No state is kept
 * between calls, so the caller owns each descriptor returned and has to close it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/write_all.h"

namespace vexlo::platform {
namespace {

constexpr mode_t kNewFileMode = 0664;

// Reads errno itself, so it must directly follow the failing call. Only the pointer to the
// operation name is kept, hence string literals.
FileResult failed(const char* operation, bool lowLevel) {
  return {false, {operation, lowLevel, errno}};
}

Lookup created() { return {{}, {false, false, true}}; }

// Creates the file through whatever the name leads to, without truncating:
// a dangling symbolic link gets its target.
Lookup createThroughName(const char* path) {
  // No O_EXCL here: with it, open refuses a symbolic link even when the link leads nowhere.
  const int fd = open(path, O_CREAT | O_WRONLY | O_NONBLOCK | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return {failed("open", true), {}};
  if (close(fd) != 0) return {failed("close", true), {}};
  return created();
}

}  // namespace

Lookup lookUp(const char* path) {
  struct stat status;
  // stat follows links, so a dangling link gives ENOENT just like a free name.
  if (stat(path, &status) != 0) {
    if (errno == ENOENT) return {};
    return {failed("stat", true), {}};
  }
  return {{}, {true, S_ISDIR(status.st_mode), (status.st_mode & S_IWUSR) != 0}};
}

Lookup findOrCreate(const char* path) {
  Lookup found = lookUp(path);
  if (!found.result.ok || found.status.exists) return found;
  // O_EXCL makes check and creation one step: a file made by another process since the look-up
  // gives EEXIST instead of passing for ours.
  const int fd = open(path, O_CREAT | O_EXCL | O_WRONLY | O_NONBLOCK | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    if (close(fd) != 0) return {failed("close", true), {}};
    return created();
  }
  if (errno != EEXIST) return {failed("open", true), {}};
  // It exists now. A name that still leads nowhere is a dangling link.
  found = lookUp(path);
  if (!found.result.ok || found.status.exists) return found;
  return createThroughName(path);
}

int openForAppending(const char* path) {
  return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
}

int openForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

void widenPipe(int fd, std::size_t bytes) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  const int size = ::fcntl(fd, F_GETPIPE_SZ);
  if (size >= 0 && static_cast<std::size_t>(size) < bytes)
    ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));  // refused beyond the user's limit
}

OpenResult openExisting(const char* path, bool readOnly) {
  const int flags = O_CREAT | O_NONBLOCK | O_CLOEXEC;
  OpenResult opened;
  int fd = open(path, flags | (readOnly ? O_RDONLY : O_RDWR), kNewFileMode);
  if (fd < 0) {
    // Saved before the next open can overwrite errno.
    const int readWriteError = errno;
    fd = open(path, flags | O_RDONLY, kNewFileMode);
    if (fd >= 0 && !readOnly) opened.readWriteError = readWriteError;
  }
  if (fd < 0) fd = open(path, flags | O_WRONLY, kNewFileMode);
  if (fd < 0) return {-1, {"CreateFile", false, errno}, 0};
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    return {-1, {"CreateFile", false, error}, 0};
  }
  opened.fd = fd;
  return opened;
}

// Asked for without waiting, again every few milliseconds for the first
// half second, so that a longer wait can be said; then waited for in one
// call.
void lockExclusive(int fd, void (*sayWaiting)()) {
  constexpr auto kSilentWait = std::chrono::milliseconds(500);
  constexpr timespec kPollInterval = {0, 5'000'000};
  const auto sayAt = std::chrono::steady_clock::now() + kSilentWait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    // Any other error means the lock cannot be had here, so the call returns without one.
    if (errno != EWOULDBLOCK) return;
    if (std::chrono::steady_clock::now() >= sayAt) break;
    nanosleep(&kPollInterval, nullptr);
  }
  if (sayWaiting != nullptr) sayWaiting();
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FileResult writeBytes(int fd, const char* data, std::size_t size, std::size_t& written) {
  if (!writeAll(fd, data, size, written)) return failed("WriteFile", false);
  return {};
}

FileResult cutBack(int fd, std::uint64_t size) {
  struct stat status;
  if (fstat(fd, &status) != 0) return failed("SetFilePointer", false);
  // ftruncate would also lengthen a file, so a shorter one must be left alone: with size 4096, a
  // file of 5000 bytes is cut to 4096 and one of 4000 stays.
  if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) <= size) return {};
  while (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return failed("SetFilePointer", false);
  }
  return {};
}

FileResult closeFile(int fd) {
  // Not repeated on EINTR: Linux has released the descriptor by then, and its number may already
  // belong to another file.
  if (close(fd) != 0) return failed("CloseHandle", false);
  return {};
}

}  // namespace vexlo::platform
