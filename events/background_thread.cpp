#include "events/background_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace events {

bool MakeBackgroundThread(const char* name) {
  pthread_setname_np(pthread_self(), name);
  // On Linux a nice value belongs to the thread that PRIO_PROCESS names by its id.
  const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), now + BackgroundNice) == 0;
}

}  // namespace events
