// The monotonic clock in nanoseconds, a sleep until a moment on it, and a
// pacer for loops that run once per period: display frames for the window's
// and the scope pass's threads, blocks for the silent output.
#pragma once

namespace events {

inline constexpr long long Billion = 1000000000LL;  // nanoseconds a second
inline constexpr long long DisplayFrameNs = Billion / 60;

long long NowNs();

// Sleeps until `deadline` (NowNs's clock); a signal does not cut it short.
void SleepUntilNs(long long deadline);

// Paces a loop at one turn per period. After a stall the next turn is a
// period from now: no burst of turns to catch up.
class Pacer {
 public:
  explicit Pacer(long long periodNs) : period_(periodNs), next_(NowNs()) {}
  void Wait();

 private:
  long long period_;
  long long next_;
};

}  // namespace events
