// Signals as a descriptor for the event loop. A signal handler hands its
// signal over with Deliver, which only writes one byte to a self-pipe; the
// loop sees the pipe readable and acts on the signal in its own time, in
// order, on its own thread.
//
// A self-pipe and not signalfd: signalfd sees only signals that are blocked
// in every thread, and PortAudio, JACK, SDL and liblo start threads of their
// own whose signal masks this program does not set. A handler that writes a
// byte works on whichever thread the signal lands.
#pragma once

#include "events/wake_pipe.h"

namespace events {

class SignalSource {
 public:
  // Listens from now until destroyed; one source listens at a time (a newer one takes over).
  SignalSource();
  ~SignalSource();
  SignalSource(const SignalSource&) = delete;
  SignalSource& operator=(const SignalSource&) = delete;

  // Readable once a signal was handed over; -1 if no pipe could be made.
  int Fd() const { return wake_.Fd(); }
  // The signal handed over (0 if none yet); the pipe is read. It stays
  // handed over: a later Deliver still finds it pending.
  int Taken() const;

  // For a signal handler, async-signal-safe: hands `sig` to the source that
  // listens. False when none listens, or when a signal was handed over
  // already: the handler then ends the process itself, at once.
  static bool Deliver(int sig);

 private:
  WakePipe wake_;
};

}  // namespace events
