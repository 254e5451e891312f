#include "scope/pass_thread.h"

#include <time.h>

#include <cerrno>

#include "scope/scope.h"

namespace scope {

namespace {
constexpr long long FrameNs = 1000000000LL / 60;  // one display frame

long long Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void SleepUntil(long long deadline) {
  const timespec t{static_cast<time_t>(deadline / 1000000000LL), static_cast<long>(deadline % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}
}  // namespace

PassThread::PassThread(Latest<PassInput>& inputs, PictureExchange* pictures, synth::SynthState& voice)
    : inputs_(inputs), pictures_(pictures), voice_(voice), thread_([this] { Run(); }) {}

PassThread::~PassThread() { Stop(); }

void PassThread::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PassThread::Run() {
  PassInput in, drawn;
  bool any = false;
  long long next = Now();
  while (!stop_.load(std::memory_order_relaxed)) {
    if (inputs_.Take(in) && (!any || !(in == drawn))) {
      const Canvas* canvas = pictures_ ? &pictures_->Back() : nullptr;
      ApplyLeft(voice_, DrawScope(in, canvas));
      if (pictures_) pictures_->Publish();
      drawn = in;
      any = true;
    }
    next += FrameNs;
    const long long now = Now();
    if (next < now) next = now;  // after a stall, no burst of passes
    SleepUntil(next);
  }
}

}  // namespace scope
