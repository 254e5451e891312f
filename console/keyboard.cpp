#include "console/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "events/ending_signal.h"
#include "events/wake_pipe.h"

namespace console {

namespace {

// How long ESC waits for the byte that would make it an escape sequence:
// the pieces of one may come that far apart over a slow link (terminal
// programs wait from 25 to 1000 ms), and a lone ESC is taken after it.
constexpr int EscapeWaitMs = 100;

// Read and written from signal handlers too: plain flags set before the
// handlers can run, and termios calls that are async-signal-safe.
volatile sig_atomic_t g_saved = 0;    // `g_original` holds the settings found
volatile sig_atomic_t g_raw = 0;      // the terminal is in key mode now
volatile sig_atomic_t g_started = 0;  // set-up was attempted
termios g_original;
termios g_keys;

// Deferred ending (DeferEndingSignals): the signal waiting to end the
// process, and the pipe that wakes ReadKey for it.
volatile sig_atomic_t g_defer = 0;
volatile sig_atomic_t g_pending = 0;
events::WakePipe* g_ending = nullptr;  // made once ending signals are deferred; never freed
void (*g_shutdown)() = nullptr;

void SetKeyMode() {
  if (g_saved && tcsetattr(STDIN_FILENO, TCSANOW, &g_keys) == 0) g_raw = 1;
}

// Ends the process by `sig`, so that its status tells the signal, the
// terminal put back first. SIGQUIT's own action would also write a core
// file: a user's way out is not a crash.
[[noreturn]] void RestoreAndEnd(int sig) {
  RestoreTerminal();
  if (sig == SIGQUIT) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  events::EndBySignal(sig);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  if (g_defer && !g_pending) {  // the control thread ends it in order; a second signal ends it now
    g_pending = sig;
    g_ending->Notify();
    errno = saved_errno;
    return;
  }
  RestoreAndEnd(sig);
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

bool Readable(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, timeout_ms);
    if (n >= 0) return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
    if (errno != EINTR) return true;  // let read() report the error
  }
}

[[noreturn]] void EndForPendingSignal() {
  const int sig = g_pending;
  if (g_shutdown) g_shutdown();
  RestoreAndEnd(sig);  // the signal's own status, as without the deferral
}

// Waits until a key, a wake-up descriptor or a deferred signal is there;
// true for a wake-up (a key that is waiting too is read next time).
bool WaitForKeyOrWake(const std::vector<int>& wakes) {
  std::vector<pollfd> p = {{STDIN_FILENO, POLLIN, 0}, {g_defer ? g_ending->Fd() : -1, POLLIN, 0}};
  for (int fd : wakes) p.push_back({fd, POLLIN, 0});
  for (;;) {
    const int n = poll(p.data(), p.size(), -1);
    if (g_pending) EndForPendingSignal();
    if (n < 0 && errno != EINTR) return false;  // let read() report the error
    if (n < 0) continue;
    for (std::size_t i = 2; i < p.size(); ++i)
      if (p[i].revents & POLLIN) return true;
    return false;
  }
}

// One byte, or -1 at end of input (or when input is gone).
int ReadByte() {
  unsigned char byte;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The next byte of an escape sequence, or -1 when none came in time.
int SequenceByte() { return Readable(EscapeWaitMs) ? ReadByte() : -1; }

// After ESC on a terminal: Escape when nothing followed in time, else the
// rest of the sequence is read, however it was cut up, and it is NoKey. CSI
// (ESC [ parameters final, and the console's ESC [ [ letter) and SS3 (ESC O
// letter) are read to their end; ESC and any other byte is Alt with a key.
int AfterEscape() {
  int byte = SequenceByte();
  while (byte == Escape) byte = SequenceByte();  // ESC pressed again: the last one is the key
  if (byte < 0) return Escape;
  if (byte == 'O') {
    SequenceByte();
    return NoKey;
  }
  if (byte != '[') return NoKey;
  byte = SequenceByte();
  if (byte == '[') {
    SequenceByte();
    return NoKey;
  }
  while (byte >= 0x20 && byte <= 0x3F) byte = SequenceByte();  // parameter and intermediate bytes
  return NoKey;                                                // the final byte (or the sequence was cut off)
}

}  // namespace

void RestoreTerminal() {
  if (g_saved && g_raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_original);
    g_raw = 0;
  }
}

void DeferEndingSignals(void (*shutdown)()) {
  if (!g_ending) g_ending = new events::WakePipe;
  if (g_ending->Fd() < 0) return;
  g_shutdown = shutdown;
  g_defer = 1;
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

void Terminal::SetUp() { Start(); }

int Terminal::ReadKey() {
  Start();
  if ((!wakes_.empty() || g_defer) && WaitForKeyOrWake(wakes_)) return Wake;
  const int byte = ReadByte();
  if (byte < 0) return Escape;
  if (byte == Escape && g_saved) return AfterEscape();
  return static_cast<signed char>(byte);
}

void Terminal::WakeOn(int wake_fd) {
  if (wake_fd >= 0) wakes_.push_back(wake_fd);
}

Terminal& TheTerminal() {
  static Terminal terminal;
  return terminal;
}

}  // namespace console
