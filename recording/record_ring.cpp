/*
 * A one-producer, one-consumer ring. head_ and tail_ count frames ever written and taken, so their
 * difference is the fill, and the mask maps a count to a slot, which needs a power-of-two size.
 * Lost frames build up as one open gap owned by the producer and are then published into a small
 * second ring of gaps. The consumer merges the two by stream position and hands on silence where a
 * gap begins.
 */
#include "recording/record_ring.h"

#include <algorithm>
#include <cstring>

namespace recording {

namespace {
// 5 gives 8 and 8 stays 8; a capacity of 0 is raised to 1 first, which makes the mask 0.
std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
}  // namespace

RecordRing::RecordRing(std::size_t capacity)
    : ring_(PowerOfTwoAtLeast(std::max<std::size_t>(capacity, 1))), mask_(ring_.size() - 1) {}

void RecordRing::Push(const std::int16_t* frames, std::size_t count) {
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  const std::uint64_t room = ring_.size() - (head - tail_.load(std::memory_order_acquire));
  // While the ring is full, the loss stays open and keeps growing. When this block fits, the gap
  // is published first and the block is written after it. When the gap list is full, the gap stays
  // open and this block joins it.
  if (open_gap_.length > 0 && room >= count) {
    // The gap goes out before the frames after it, so the consumer meets it in its place.
    const std::uint64_t g = gap_head_.load(std::memory_order_relaxed);
    if (g - gap_tail_.load(std::memory_order_acquire) < MaxGaps) {
      gaps_[g % MaxGaps] = open_gap_;
      gap_head_.store(g + 1, std::memory_order_release);
      open_gap_ = Gap{};
    }
  }
  const std::uint64_t produced = produced_.load(std::memory_order_relaxed);
  // A block is kept whole or lost whole: with room for 100 frames, a 128-frame block adds all 128
  // to the gap.
  if (open_gap_.length == 0 && room >= count) {
    for (std::size_t i = 0; i < count; ++i)
      std::memcpy(&ring_[(head + i) & mask_], frames + 2 * i, sizeof(std::uint32_t));
    head_.store(head + count, std::memory_order_release);
  } else {
    // A gap starts at the stream position of its first lost frame, which produced_ gives because
    // it counts lost frames too.
    if (open_gap_.length == 0) open_gap_.at = produced;
    open_gap_.length += count;
  }
  produced_.store(produced + count, std::memory_order_relaxed);
}

std::uint64_t RecordRing::Drain(const Frames& frames, const Silence& silence) {
  const std::uint64_t start = position_;
  // Frames first, then the gaps: a gap is published before the frames after it.
  const std::uint64_t head = head_.load(std::memory_order_acquire);
  const std::uint64_t gap_head = gap_head_.load(std::memory_order_acquire);
  std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  std::uint64_t gap_tail = gap_tail_.load(std::memory_order_relaxed);
  std::int16_t chunk[2 * 1024];
  for (;;) {
    const bool gap_waiting = gap_tail != gap_head;
    const Gap& gap = gaps_[gap_tail % MaxGaps];
    // Silence goes out only when the next gap starts exactly at position_. Otherwise frames go
    // out, up to 1024 at a time and cut short at the gap's start, so no frame runs past it.
    if (gap_waiting && gap.at == position_) {
      silence(gap.length);
      position_ += gap.length;
      gap_tail_.store(++gap_tail, std::memory_order_release);
      continue;
    }
    std::uint64_t n = std::min<std::uint64_t>(head - tail, sizeof chunk / sizeof chunk[0] / 2);
    if (gap_waiting) n = std::min(n, gap.at - position_);
    if (n == 0) break;
    for (std::uint64_t i = 0; i < n; ++i) std::memcpy(chunk + 2 * i, &ring_[(tail + i) & mask_], sizeof(std::uint32_t));
    // The frames are already copied into chunk, so their slots go back to the producer before the
    // callback runs.
    tail_.store(tail += n, std::memory_order_release);
    frames(chunk, static_cast<std::size_t>(n));
    position_ += n;
  }
  return position_ - start;
}

std::uint64_t RecordRing::DrainLast(const Frames& frames, const Silence& silence) {
  std::uint64_t handed = Drain(frames, silence);
  // open_gap_ is the producer's field and is read here only because the producer has stopped. Its
  // silence comes after everything published, which is its place, since nothing was kept after it.
  if (open_gap_.length > 0) {
    silence(open_gap_.length);
    position_ += open_gap_.length;
    handed += open_gap_.length;
    open_gap_ = Gap{};
  }
  return handed;
}

}  // namespace recording
