#include "events/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "events/clock.h"

namespace events {

void EventLoop::Watch(int fd, Callback on_readable) {
  if (fd >= 0) watched_.push_back({fd, std::move(on_readable)});
}

void EventLoop::Unwatch(int fd) {
  std::erase_if(watched_, [fd](const Watched& w) { return w.fd == fd; });
}

EventLoop::TimerId EventLoop::At(long long deadline_ns, Callback on_due) {
  const TimerId id = next_id_++;
  // After every timer due no later: equal deadlines keep the order they were set in.
  const auto at = std::upper_bound(timers_.begin(), timers_.end(), deadline_ns,
                                   [](long long d, const Timer& t) { return d < t.deadline; });
  timers_.insert(at, {deadline_ns, id, std::move(on_due)});
  return id;
}

void EventLoop::Cancel(TimerId id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

int EventLoop::TimeoutMs() const {
  if (timers_.empty()) return -1;
  const long long left = timers_.front().deadline - NowNs();
  if (left <= 0) return 0;
  // Rounded up, so that the wait never ends before the deadline.
  const long long ms = (left + 999999) / 1000000;
  return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

void EventLoop::RunDueTimers() {
  const long long now = NowNs();
  while (!stopped_ && !timers_.empty() && timers_.front().deadline <= now) {
    Callback on_due = std::move(timers_.front().on_due);
    timers_.erase(timers_.begin());
    on_due();  // may set or cancel timers
  }
}

void EventLoop::Run() {
  while (!stopped_) {
    polled_.clear();
    for (const Watched& w : watched_) polled_.push_back({w.fd, POLLIN, 0});
    const int n = poll(polled_.data(), polled_.size(), TimeoutMs());
    if (n < 0 && errno != EINTR) return;  // only a programming error gets here (EFAULT, EINVAL)
    RunDueTimers();
    if (n <= 0) continue;
    // A callback may watch or unwatch (which changes watched_, never polled_):
    // each descriptor polled is looked up again before its call.
    for (const pollfd& p : polled_) {
      if (stopped_) break;
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      const auto w = std::find_if(watched_.begin(), watched_.end(), [&p](const Watched& x) { return x.fd == p.fd; });
      if (w == watched_.end()) continue;
      if (p.revents & POLLNVAL) {  // closed behind the loop's back: it would be ready at every turn
        watched_.erase(w);
        continue;
      }
      Callback call = w->on_readable;  // a copy: the callback may unwatch itself
      call();
    }
  }
}

}  // namespace events
