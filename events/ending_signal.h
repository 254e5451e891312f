// The last step of a way out by a signal that was caught to tidy up first
// (the terminal put back, temporary files removed): the process ends by the
// same signal under its default action, so that its parent sees the
// signal's own status, as if nothing had been caught.
#pragma once

namespace events {

// Async-signal-safe; callable from the signal's own handler, where the
// signal is blocked. 128 + `sig` is the status should the signal not end it.
[[noreturn]] void EndBySignal(int sig);

}  // namespace events
