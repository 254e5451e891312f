/*
 * Two process-wide lock-free atomics hold the listening source's pipe and the one signal handed
 * over. Deliver fills the empty slot and wakes the pipe; Taken drains the pipe and reads the slot.
 */
#include "events/signal_source.h"

#include <atomic>

namespace events {

namespace {

// Read in signal handlers: lock-free atomics only.
std::atomic<const WakePipe*> g_listener{nullptr};
std::atomic<int> g_pending{0};
static_assert(std::atomic<const WakePipe*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

}  // namespace

SignalSource::SignalSource() {
  g_pending.store(0);
  if (wake_.Fd() >= 0) g_listener.store(&wake_);
}

SignalSource::~SignalSource() {
  const WakePipe* self = &wake_;
  // Clears the listener only if it is still this one, so a newer source that took over keeps
  // listening.
  g_listener.compare_exchange_strong(self, nullptr);
}

int SignalSource::Taken() const {
  wake_.Drain();
  return g_listener.load() == &wake_ ? g_pending.load() : 0;
}

bool SignalSource::Deliver(int sig) {
  const WakePipe* listener = g_listener.load();
  if (!listener) return false;
  int none = 0;
  if (!g_pending.compare_exchange_strong(none, sig)) return false;
  listener->Notify();
  return true;
}

}  // namespace events
