/*
 * Reads CLOCK_MONOTONIC as one nanosecond count and sleeps to absolute deadlines on it, which
 * Pacer moves one period forward each turn.
 */
#include "events/clock.h"

#include <time.h>

#include <cerrno>

namespace events {

long long NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * Billion + t.tv_nsec;
}

void SleepUntilNs(long long deadline) {
  // A deadline of 2500000000 ns splits into 2 s and 500000000 ns.
  const timespec t{static_cast<time_t>(deadline / Billion), static_cast<long>(deadline % Billion)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

void Pacer::Wait() {
  next_ += period_;
  const long long now = NowNs();
  if (next_ < now) next_ = now;
  SleepUntilNs(next_);
}

}  // namespace events
