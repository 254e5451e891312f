/*
 * Plays nothing at the pace of a sound device: its thread calls the fill callback for one block
 * after another and sleeps until the monotonic clock reaches the time those frames take at rate_.
 * Start launches the thread once, Stop clears running_ and joins it, and a fill returning false
 * ends it.
 */
#include "audio/silent_output.h"

#include <time.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "synth/stream_format.h"

namespace audio {

namespace {
constexpr long long Billion = 1000000000LL;

long long Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * Billion + t.tv_nsec;
}

void SleepUntil(long long deadline) {
  timespec t{static_cast<time_t>(deadline / Billion), static_cast<long>(deadline % Billion)};
  // A signal ends the sleep early with EINTR; the loop waits again toward the same absolute
  // deadline.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}
}  // namespace

SilentOutput::SilentOutput(int rate, int blockFrames, FillFrames fill)
    : rate_(rate),
      block_frames_(blockFrames),
      fill_(std::move(fill)),
      buffer_(synth::Channels * static_cast<std::size_t>(blockFrames)) {}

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
  const long long start = Now();
  long long epoch = start;  // where the pace was last (re)started
  long long played = 0;     // frames since epoch
  while (running_.load(std::memory_order_relaxed)) {
    if (!fill_(buffer_.data(), static_cast<unsigned long>(block_frames_))) break;
    played += block_frames_;
    const long long deadline = epoch + played * Billion / rate_;
    const long long now = Now();
    // More than a block late counts an underflow and restarts the pace from now, skipping the
    // sleep: with 64 frames at 44,100 Hz, that is over about 1.45 ms late.
    if (now > deadline + static_cast<long long>(block_frames_) * Billion / rate_) {
      underflows_.fetch_add(1, std::memory_order_relaxed);
      epoch = now;
      played = 0;
      continue;
    }
    SleepUntil(deadline);
  }
}

}  // namespace audio
