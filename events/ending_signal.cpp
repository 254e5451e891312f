#include "events/ending_signal.h"

#include <signal.h>
#include <unistd.h>

namespace events {

void EndBySignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // blocked while its handler runs
  raise(sig);
  _exit(128 + sig);
}

}  // namespace events
