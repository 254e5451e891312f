#include "console/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "events/ending_signal.h"
#include "events/signal_source.h"

namespace console {

namespace {

// Read and written from signal handlers too: plain flags set before the
// handlers can run, and termios calls that are async-signal-safe.
volatile sig_atomic_t g_saved = 0;    // `g_original` holds the settings found
volatile sig_atomic_t g_raw = 0;      // the terminal is in key mode now
volatile sig_atomic_t g_started = 0;  // set-up was attempted
termios g_original;
termios g_keys;

void SetKeyMode() {
  if (g_saved && tcsetattr(STDIN_FILENO, TCSANOW, &g_keys) == 0) g_raw = 1;
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  if (events::SignalSource::Deliver(sig)) {  // the program ends in order; a second signal ends it now
    errno = saved_errno;
    return;
  }
  EndBySignal(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool was_raw = g_raw;
  RestoreTerminal();
  g_raw = was_raw;  // remembered for SIGCONT
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until SIGCONT
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  signal(SIGTSTP, OnStop);
  if (g_raw) SetKeyMode();
  errno = saved_errno;
}

void Start() {
  if (g_started) return;
  g_started = 1;
  InstallSignalHandlers();
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_original) != 0) return;
  g_keys = g_original;
  g_keys.c_lflag &= ~(ICANON | ECHO);
  g_keys.c_lflag |= ISIG;
  g_keys.c_iflag &= ~IXON;  // Ctrl+S and Ctrl+Q are keys here, not a pause of the output
  g_keys.c_cc[VMIN] = 1;
  g_keys.c_cc[VTIME] = 0;
  g_saved = 1;
  std::atexit(RestoreTerminal);
  SetKeyMode();
}

// True when a byte (or the end of input, or an error for read to report)
// came within `timeout_ms`.
bool Readable(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, timeout_ms);
    if (n >= 0) return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
    if (errno != EINTR) return true;
  }
}

}  // namespace

void RestoreTerminal() {
  if (g_saved && g_raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_original);
    g_raw = 0;
  }
}

void EndBySignal(int sig) {
  RestoreTerminal();
  if (sig == SIGQUIT) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  events::EndBySignal(sig);
}

void InstallSignalHandlers() {
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &ending, nullptr);
  // Output that can no longer be written is seen as a failed write, and the
  // program ends as at the end of input, not killed half-way by the signal.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction cont {};
  cont.sa_handler = OnContinue;
  sigemptyset(&cont.sa_mask);
  sigaction(SIGCONT, &cont, nullptr);
}

void Terminal::SetUp() {
  if (set_up_) return;
  set_up_ = true;
  Start();
  reader_ = KeyReader(g_saved != 0);
}

int Terminal::Fd() const { return STDIN_FILENO; }

void Terminal::ReadByte() {
  SetUp();
  unsigned char byte;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return reader_.Byte(byte);
    if (n < 0 && errno == EINTR) continue;
    return reader_.End();  // the end of input, or input gone
  }
}

int Terminal::ReadKey() {
  SetUp();
  int key;
  while (!reader_.Take(key)) {
    if (reader_.Waiting() && !Readable(EscapeWaitMs)) {
      reader_.Expire();
    } else {
      ReadByte();
    }
  }
  return key;
}

Terminal& TheTerminal() {
  static Terminal terminal;
  return terminal;
}

}  // namespace console
