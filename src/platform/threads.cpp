#include "platform/threads.h"

#include <pthread.h>

#include <cerrno>

namespace vexlo::platform {
namespace {

void* nothing(void*) { return nullptr; }

}  // namespace

bool setThreadStackSize(std::size_t bytes) {
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return false;
  bool set = pthread_attr_setstacksize(&attributes, bytes) == 0;
  if (set) {
    // A stack too small for the thread-local storage is refused only when a
    // thread starts; a refusal for want of threads or memory says nothing.
    pthread_t probe;
    const int started = pthread_create(&probe, &attributes, nothing, nullptr);
    if (started == 0) pthread_join(probe, nullptr);
    set = started != EINVAL && pthread_setattr_default_np(&attributes) == 0;
  }
  pthread_attr_destroy(&attributes);
  return set;
}

}  // namespace vexlo::platform
