// MIDI messages from one back end's thread to the control thread: a
// lock-free ring for one producer and one consumer (a message that finds it
// full is dropped: 256 unread messages is a player far ahead of the
// console), and a pipe that wakes the control loop.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "app/midi_control.h"

namespace app {

class MidiQueue {
 public:
  MidiQueue();
  ~MidiQueue();
  MidiQueue(const MidiQueue&) = delete;
  MidiQueue& operator=(const MidiQueue&) = delete;

  // Producer: never waits.
  void Push(const MidiMessage& m);
  // Consumer: each message in order, then the wake-up is read.
  template <typename Take>
  void Drain(Take take) {
    ClearWake();
    std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (const std::uint32_t head = head_.load(std::memory_order_acquire); tail != head; ++tail) {
      take(ring_[tail % ring_.size()]);
      tail_.store(tail + 1, std::memory_order_release);
    }
  }
  // Readable while messages wait.
  int WakeFd() const { return pipe_[0]; }

 private:
  void ClearWake();

  std::array<MidiMessage, 256> ring_{};
  std::atomic<std::uint32_t> head_{0};
  std::atomic<std::uint32_t> tail_{0};
  int pipe_[2] = {-1, -1};
};

}  // namespace app
