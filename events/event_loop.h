// One loop that waits for everything the control thread acts on: descriptors
// that become readable (keys, MIDI, the window, the session manager, the
// signals' self-pipe) and timers (a deadline on NowNs's clock, such as
// ESC's 100 ms). poll(2) underneath; no thread of its own. Callbacks run on
// the thread that calls Run, one at a time: timers that are due first, in
// deadline order (equal deadlines in the order they were set), then the
// descriptors that are readable, in the order they were watched.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace events {

class EventLoop {
 public:
  using Callback = std::function<void()>;
  using TimerId = std::uint64_t;

  // Calls `on_readable` each turn that `fd` is readable (or hung up, or in
  // error: the callback's read says which); a negative `fd` is ignored.
  void Watch(int fd, Callback on_readable);
  void Unwatch(int fd);

  // Calls `on_due` once, at the first turn at or after `deadline_ns`.
  TimerId At(long long deadline_ns, Callback on_due);
  // A timer already run or cancelled is ignored.
  void Cancel(TimerId id);

  // Runs turns until Stop is called (from a callback); returns at once if it
  // already was. Stop holds until the next Run.
  void Run();
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  struct Watched {
    int fd;
    Callback on_readable;
  };
  struct Timer {
    long long deadline;
    TimerId id;
    Callback on_due;
  };
  void RunDueTimers();
  int TimeoutMs() const;

  std::vector<Watched> watched_;
  std::vector<Timer> timers_;  // by deadline, then by id
  std::vector<pollfd> polled_;
  TimerId next_id_ = 1;
  bool stopped_ = false;
};

}  // namespace events
