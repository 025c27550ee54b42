#include "report/fault_cut_back.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vexlo::report {
namespace {

// A signal handler may only read lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::atomic<int> armedFd{-1};
std::atomic<std::int64_t> armedLength{0};

}  // namespace

void armFaultCutBack(int fd, std::uint64_t completeRecordsEnd) {
  armedLength.store(static_cast<std::int64_t>(completeRecordsEnd));
  armedFd.store(fd);
}

// The descriptor goes first, before it is closed and its number reused.
void disarmFaultCutBack() { armedFd.store(-1); }

// fstat and ftruncate are async-signal-safe; the sanitizers' checks are not.
__attribute__((no_sanitize("address", "undefined"))) void cutBackAfterFault() {
  const int fd = armedFd.load();
  if (fd < 0) return;
  const std::int64_t length = armedLength.load();
  const int savedErrno = errno;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > length) {
    while (ftruncate(fd, static_cast<off_t>(length)) != 0 && errno == EINTR) {
    }
  }
  errno = savedErrno;
}

}  // namespace vexlo::report
