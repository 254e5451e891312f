#include "midi/midi_queue.h"

namespace midi {

namespace {

constexpr std::uint64_t Held = std::uint64_t{1} << 63;

std::uint64_t Pack(std::uint32_t head, const MidiMessage& m) {
  return Held | (std::uint64_t{m.kind} << 48) | (std::uint64_t{head} << 16) | (std::uint64_t{m.b} << 8) | m.a;
}

std::uint32_t HeadOf(std::uint64_t packed) { return static_cast<std::uint32_t>(packed >> 16); }

}  // namespace

std::size_t MidiQueue::SlotOf(const MidiMessage& m) {
  switch (m.kind) {
    case MidiMessage::Controller:
      return m.a;
    case MidiMessage::NoteOn:
    case MidiMessage::NoteOff:
      return FirstNoteSlot + m.a;
    case MidiMessage::PitchBend:
      return WheelSlot;
    default:
      return ProgramSlot;
  }
}

void MidiQueue::Push(const MidiMessage& m) {
  if (!MayChangeSomething(m)) return;
  const std::size_t slot = SlotOf(m);
  const std::uint32_t head = head_.load(std::memory_order_relaxed);
  // Once a value of this kind is kept aside, later ones join it there, so
  // that none overtakes it through the ring.
  const bool full = head - tail_.load(std::memory_order_acquire) >= Capacity;
  if (full || (latest_[slot].load(std::memory_order_acquire) & Held)) {
    latest_[slot].store(Pack(head, m), std::memory_order_release);
  } else {
    ring_[head % Capacity] = m;
    head_.store(head + 1, std::memory_order_release);
  }
  wake_.Notify();
}

bool MidiQueue::TakeLatest(std::size_t slot, std::uint32_t tail, MidiMessage& m) {
  std::uint64_t packed = latest_[slot].load(std::memory_order_acquire);
  if (!(packed & Held)) return false;
  // Messages queued before it are still in the ring: it waits for them.
  if (static_cast<std::int32_t>(HeadOf(packed) - tail) > 0) return false;
  // A newer value stored meanwhile stays for the next drain (its push wakes it).
  if (!latest_[slot].compare_exchange_strong(packed, 0, std::memory_order_acq_rel)) return false;
  m = MidiMessage{};
  m.kind = static_cast<MidiMessage::Kind>(packed >> 48 & 0xFF);
  m.a = static_cast<std::uint8_t>(packed);
  m.b = static_cast<std::uint8_t>(packed >> 8);
  return true;
}

}  // namespace midi
