#include "platform/threads.h"

#include <pthread.h>

namespace vexlo::platform {

bool setThreadStackSize(std::size_t bytes) {
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return false;
  bool set = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
             pthread_setattr_default_np(&attributes) == 0;
  pthread_attr_destroy(&attributes);
  return set;
}

}  // namespace vexlo::platform
