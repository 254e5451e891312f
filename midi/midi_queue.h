// MIDI messages from one back end's thread to the control thread, lock-free
// for one producer and one consumer, with a pipe that wakes the control loop.
//
// Only messages that can change something are queued (an unused controller
// or program, system messages never are). They go through a ring of 256 in
// order. What the ring cannot take is kept by what it sets (a controller's
// number, each note's on or off, the program, the pitch wheel), the latest
// value winning, so a flood from a knob ends at the knob's last value and
// no note is left held by a lost note-off; a value kept that way is handed
// on only after the messages queued before it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "events/wake_pipe.h"
#include "midi/midi_map.h"

namespace midi {

class MidiQueue {
 public:
  static constexpr std::uint32_t Capacity = 256;

  MidiQueue() = default;
  MidiQueue(const MidiQueue&) = delete;
  MidiQueue& operator=(const MidiQueue&) = delete;

  // Producer: never waits.
  void Push(const MidiMessage& m);
  // Consumer: each message in order, then the wake-up is read.
  template <typename Take>
  void Drain(Take take) {
    wake_.Drain();
    std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (const std::uint32_t head = head_.load(std::memory_order_acquire); tail != head; ++tail) {
      take(ring_[tail % Capacity]);
      tail_.store(tail + 1, std::memory_order_release);
    }
    for (std::size_t slot = 0; slot < latest_.size(); ++slot) {
      MidiMessage m;
      if (TakeLatest(slot, tail, m)) take(m);
    }
  }
  // Readable while messages wait.
  int WakeFd() const { return wake_.Fd(); }

 private:
  static constexpr std::size_t FirstNoteSlot = 128, ProgramSlot = 256, WheelSlot = 257;
  static std::size_t SlotOf(const MidiMessage& m);
  bool TakeLatest(std::size_t slot, std::uint32_t tail, MidiMessage& m);

  std::array<MidiMessage, Capacity> ring_{};
  std::atomic<std::uint32_t> head_{0};
  std::atomic<std::uint32_t> tail_{0};
  // Per controller (0 to 127), per note (on or off), the program and the
  // pitch wheel: 0, or Held with the message's kind (bits 48 to 55), the
  // ring's head when the value was kept (bits 16 to 47) and the message's
  // two data bytes (bits 0 to 15).
  std::array<std::atomic<std::uint64_t>, 258> latest_{};
  events::WakePipe wake_;
};

}  // namespace midi
