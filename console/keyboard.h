// The console keyboard: single key presses without echo and without Enter.
//
// On a terminal, standard input is put in a mode with no echo and no line
// buffering; signals are still delivered. The settings are restored on every
// way out: normal exit, end of input, SIGINT, SIGTERM, SIGHUP and SIGQUIT;
// on SIGTSTP they are restored before the stop and set again on SIGCONT.
// The bytes become keys through a KeyReader (key_reader.h): escape
// sequences are read on a terminal only.
#pragma once

#include "console/key_reader.h"

namespace console {

// What the menus read keys from.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key press; the 8-bit character taken as signed.
  virtual int ReadKey() = 0;
};

// Standard input, read either by waiting in ReadKey (the menus) or, in an
// event loop, a byte each time Fd is readable and Expire when the reader
// has waited EscapeWaitMs. Sets the terminal up on first use.
class Terminal : public Keyboard {
 public:
  // Sets the terminal up now rather than at the first key.
  void SetUp();
  int ReadKey() override;

  int Fd() const;
  // Reads the one byte that Fd's readiness promises (or the end of input).
  void ReadByte();
  void Expire() { reader_.Expire(); }
  // True while the reader waits EscapeWaitMs for the rest of an escape sequence.
  bool Waiting() const { return reader_.Waiting(); }
  // The next key read; false when none waits.
  bool Take(int& key) { return reader_.Take(key); }

 private:
  bool set_up_ = false;
  KeyReader reader_{false};
};

Terminal& TheTerminal();

// Puts the terminal back as it was found (a no-op when it was never changed).
// Safe to call more than once, and from a signal handler.
void RestoreTerminal();

// Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT, SIGTSTP and
// SIGCONT, and ignores SIGPIPE: output that cannot be written fails as a
// write, for the caller to see. An ending signal is handed to the program's
// event loop when an events::SignalSource listens and none was handed over
// yet; otherwise the handler restores the terminal and ends the process by
// the signal at once (EndBySignal), as no one else is there to. Call again
// after a library that takes those signals over has started, so that these
// win.
void InstallSignalHandlers();

// Puts the terminal back and ends the process by `sig`, so that its status
// tells the signal (SIGQUIT without a core file: a user's way out is not a
// crash). Async-signal-safe.
[[noreturn]] void EndBySignal(int sig);

}  // namespace console
