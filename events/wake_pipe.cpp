/*
 * Owns both ends of one non-blocking, close-on-exec pipe: Notify writes one byte and Drain reads
 * until it is empty, so neither waits on a full or an empty pipe.
 */
#include "events/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace events {

WakePipe::WakePipe() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

WakePipe::~WakePipe() {
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

void WakePipe::Notify() const {
  const char byte = 1;
  if (fds_[1] >= 0 && write(fds_[1], &byte, 1) < 0) {
    // full: a wake-up is waiting already
  }
}

void WakePipe::Drain() const {
  char drain[64];
  while (fds_[0] >= 0 && read(fds_[0], drain, sizeof drain) > 0) {
  }
}

}  // namespace events
