// The stream's side of an output: hands the frames an output asks for to the
// stream's callback in chunks no longer than the stream's length, and counts
// the frames played. Runs on the output's thread; Frames() may be read from
// any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/fsound.h"

namespace sound {

class StreamFeeder {
 public:
  // `chunk_bytes` is the most the callback is handed at once: the stream's
  // length, rounded down to whole frames.
  StreamFeeder(FSOUND_STREAMCALLBACK callback, int chunk_bytes, FSOUND_STREAM* stream, void* user_data);

  // Fills `frames` frames; false when the callback asked to stop (the rest
  // of the block is then silence).
  bool Fill(std::int16_t* out, unsigned long frames);

  unsigned long long Frames() const { return frames_.load(std::memory_order_relaxed); }

 private:
  const FSOUND_STREAMCALLBACK callback_;
  const int chunk_bytes_;
  FSOUND_STREAM* const stream_;
  void* const user_data_;
  std::atomic<unsigned long long> frames_{0};
};

}  // namespace sound
