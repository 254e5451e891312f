// The console keyboard: single key presses without echo and without Enter.
//
// On a terminal, standard input is put in a mode with no echo and no line
// buffering; signals are still delivered. The settings are restored on every
// way out: normal exit, end of input, SIGINT, SIGTERM, SIGHUP and SIGQUIT;
// on SIGTSTP they are restored before the stop and set again on SIGCONT.
//
// A lone ESC is ESC once no further byte has come for 100 ms; an escape
// sequence (an arrow or function key, Alt with a key), each of its bytes
// within 100 ms of the one before, is one key, NoKey, that matches nothing,
// however the link cut it up. When standard input is not a terminal the keys
// are the bytes as they come. End of input reads as ESC.
#pragma once

#include <vector>

namespace console {

inline constexpr int Escape = 27;
inline constexpr int NoKey = 0;     // an escape sequence: matches no binding
inline constexpr int Wake = -1000;  // not a key: the wake-up descriptor became readable

// What the menus and the control loop read keys from.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key press; the 8-bit character taken as signed.
  virtual int ReadKey() = 0;
};

// Standard input. Sets the terminal up on first use.
class Terminal : public Keyboard {
 public:
  // Sets the terminal up now rather than at the first ReadKey.
  void SetUp();
  // Also returns Wake, without reading a key, when a descriptor given to
  // WakeOn is readable; the caller reads that descriptor.
  int ReadKey() override;
  // A descriptor that ReadKey waits on besides the keyboard, as many as
  // are given; a negative one is ignored.
  void WakeOn(int wake_fd);

 private:
  std::vector<int> wakes_;
};

Terminal& TheTerminal();

// Puts the terminal back as it was found (a no-op when it was never changed).
// Safe to call more than once, and from a signal handler.
void RestoreTerminal();

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT end the process from the control
// thread, at its next ReadKey (which is woken for it): `shutdown` runs
// first, then the terminal is restored and the process ends by the same
// signal, so its status is unchanged. A second such signal before that ends
// it at once, as without the deferral. For work that must be finished on
// every way out, such as a recording.
void DeferEndingSignals(void (*shutdown)());

// Installs the handlers that restore the terminal on SIGINT, SIGTERM, SIGHUP,
// SIGQUIT (which then ends the process without a core file), SIGTSTP and
// SIGCONT, and ignores SIGPIPE: output that cannot be written fails as a
// write, for the caller to see. Call again after a library that takes those
// signals over has started, so that these win.
void InstallSignalHandlers();

}  // namespace console
