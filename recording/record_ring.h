// The road of recorded sound from the audio thread to the file's writer: a
// lock-free ring of stereo frames for one producer and one consumer. The
// producer never waits: when the ring is full (a writer that fell behind)
// it counts the frames it could not keep as a gap, and the consumer is
// handed that gap as silence of the same length, in its place, so the
// recording keeps the sound's timing and its length.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace recording {

class RecordRing {
 public:
  // What the consumer is handed: frames (interleaved stereo, `count` frames)
  // and silence (`count` frames).
  using Frames = std::function<void(const std::int16_t* frames, std::size_t count)>;
  using Silence = std::function<void(std::uint64_t count)>;

  // `capacity` in frames, rounded up to a power of two.
  explicit RecordRing(std::size_t capacity);

  // Producer: keeps `count` frames, or counts them as lost. No allocation,
  // no lock, no system call.
  void Push(const std::int16_t* frames, std::size_t count);

  // Consumer: hands on everything published so far, in the stream's order.
  // Returns the frames handed on, silence included.
  std::uint64_t Drain(const Frames& frames, const Silence& silence);

  // Consumer, once the producer has stopped for good: a gap still open at
  // the end is handed on as silence too.
  std::uint64_t DrainLast(const Frames& frames, const Silence& silence);

  // Producer's count: every frame pushed, lost ones included.
  std::uint64_t Produced() const { return produced_.load(std::memory_order_relaxed); }

 private:
  struct Gap {
    std::uint64_t at = 0;      // the stream frame where the loss began
    std::uint64_t length = 0;  // frames lost
  };
  static constexpr std::size_t MaxGaps = 64;

  std::vector<std::uint32_t> ring_;  // one word a frame: left and right samples
  std::size_t mask_;
  std::atomic<std::uint64_t> head_{0};  // frames written by the producer
  std::atomic<std::uint64_t> tail_{0};  // frames taken by the consumer
  std::array<Gap, MaxGaps> gaps_{};
  std::atomic<std::uint64_t> gap_head_{0};
  std::atomic<std::uint64_t> gap_tail_{0};

  // Producer only (Produced() reads the count relaxed, for reports).
  std::atomic<std::uint64_t> produced_{0};
  Gap open_gap_;  // not published yet: the ring or the gap list is full

  // Consumer only.
  std::uint64_t position_ = 0;  // stream frames handed on
};

}  // namespace recording
