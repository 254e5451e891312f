// The silent output: a thread that asks for one block after another at the
// real pace of the sample rate and throws the samples away. Deadlines are
// absolute on the monotonic clock, so the pace does not drift and never runs
// ahead of the clock; a block that comes more than one block late counts as
// an underflow and the pace starts again from now rather than catching up in
// a burst.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "sound/output.h"

namespace sound {

class SilentOutput : public Output {
 public:
  SilentOutput(int rate, int blockFrames, FillFrames fill);
  ~SilentOutput() override;
  int Start() override;
  bool Stop() override;
  unsigned long Underflows() const override { return underflows_.load(std::memory_order_relaxed); }
  bool Failed() const override { return false; }  // nothing here can go away

 private:
  void Run();

  const int rate_;
  const int block_frames_;
  FillFrames fill_;
  std::vector<std::int16_t> buffer_;
  std::atomic<bool> running_{false};
  std::atomic<unsigned long> underflows_{0};
  std::thread thread_;
};

}  // namespace sound
