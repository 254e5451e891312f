/*
 * Runs the call on a detached thread that fulfils a promise when it returns; the caller waits on
 * its future up to the limit, and on timeout sets a process-wide flag that stays set.
 */
#include "sound/bounded_call.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace sound {

namespace {
std::atomic<bool> g_left_behind{false};
}

bool CallWithin(std::chrono::milliseconds limit, std::function<void()> call) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread([done, call = std::move(call)] {
    call();
    done->set_value();
  }).detach();
  if (returned.wait_for(limit) == std::future_status::ready) return true;
  g_left_behind = true;
  return false;
}

bool SoundLibraryLeftBehind() { return g_left_behind.load(); }

}  // namespace sound
