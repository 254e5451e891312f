/*
 * One thread runs between Start and Stop, filling a block and then sleeping until that block's
 * absolute deadline. Start spawns a thread only when running_ was false, Stop joins it, and the
 * destructor stops, so the thread does not outlive the object.
 */
#include "sound/silent_output.h"

#include <cstddef>
#include <utility>

#include "events/clock.h"
#include "sound/stream_format.h"

namespace sound {

SilentOutput::SilentOutput(int rate, int blockFrames, FillFrames fill)
    : rate_(rate),
      block_frames_(blockFrames),
      fill_(std::move(fill)),
      buffer_(Channels * static_cast<std::size_t>(blockFrames)) {}

SilentOutput::~SilentOutput() { Stop(); }

int SilentOutput::Start() {
  if (!running_.exchange(true)) thread_ = std::thread([this] { Run(); });
  return 0;
}

bool SilentOutput::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  return true;
}

void SilentOutput::Run() {
  const long long start = events::NowNs();
  long long epoch = start;  // where the pace was last (re)started
  long long played = 0;     // frames since epoch
  while (running_.load(std::memory_order_relaxed)) {
    if (!fill_(buffer_.data(), static_cast<unsigned long>(block_frames_))) break;
    played += block_frames_;
    // At 44100 Hz with 512-frame blocks, the first deadline is epoch plus 512 × 10^9 / 44100 ns,
    // about 11.6 ms.
    const long long deadline = epoch + played * events::Billion / rate_;
    const long long now = events::NowNs();
    // More than one whole block past the deadline counts one underflow and restarts the pace from
    // now, without sleeping.
    if (now > deadline + static_cast<long long>(block_frames_) * events::Billion / rate_) {
      underflows_.fetch_add(1, std::memory_order_relaxed);
      epoch = now;
      played = 0;
      continue;
    }
    events::SleepUntilNs(deadline);
  }
}

}  // namespace sound
