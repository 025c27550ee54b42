#include "platform/fault_cut_back.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vexlo::platform {
namespace {

// The handler interrupts the writer on its own thread, so it must never see
// a slot half written: the writer fills the slot not in use, then switches
// the index, a lock-free atomic, over to it.
struct Armed {
  int fd = -1;
  PendingWrite write;
};
Armed slots[2];
std::atomic<int> current{-1};  // -1: nothing armed
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void armFaultCutBack(int fd, const PendingWrite& write) {
  const int next = current.load() == 0 ? 1 : 0;
  slots[next] = {fd, write};
  current.store(next);
}

// Before the descriptor is closed and its number can be reused.
void disarmFaultCutBack() { current.store(-1); }

// lseek, fstat and ftruncate are async-signal-safe; the sanitizers' checks
// are not.
__attribute__((no_sanitize("address", "undefined"))) void cutBackAfterFault() {
  const int index = current.load();
  if (index < 0) return;
  const Armed& armed = slots[index];
  const int savedErrno = errno;
  const off_t offset = lseek(armed.fd, 0, SEEK_CUR);
  struct stat status;
  if (offset > 0 && fstat(armed.fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const std::uint64_t reached = static_cast<std::uint64_t>(offset);
    const std::uint64_t length =
        reached >= armed.write.end ? armed.write.completeAfter : armed.write.completeBefore;
    if (static_cast<std::uint64_t>(status.st_size) > length) {
      while (ftruncate(armed.fd, static_cast<off_t>(length)) != 0 && errno == EINTR) {
      }
    }
  }
  errno = savedErrno;
}

}  // namespace vexlo::platform
