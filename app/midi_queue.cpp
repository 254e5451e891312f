/*
 * Push stores a message in the ring and writes one byte to the non-blocking pipe; Drain empties
 * the pipe before it reads head, so a message pushed after that leaves the pipe readable.
 */
#include "app/midi_queue.h"

#include <fcntl.h>
#include <unistd.h>

namespace app {

MidiQueue::MidiQueue() {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

MidiQueue::~MidiQueue() {
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

void MidiQueue::Push(const MidiMessage& m) {
  const std::uint32_t head = head_.load(std::memory_order_relaxed);
  // The unsigned subtraction stays right after the counters wrap.
  if (head - tail_.load(std::memory_order_acquire) >= ring_.size()) return;
  ring_[head % ring_.size()] = m;
  head_.store(head + 1, std::memory_order_release);
  const char byte = 1;
  if (write(pipe_[1], &byte, 1) < 0) {
    // full: the control loop is woken already
  }
}

void MidiQueue::ClearWake() {
  char drain[64];
  while (read(pipe_[0], drain, sizeof drain) > 0) {
  }
}

}  // namespace app
