// synthscope-render: plays the voice offline into a WAV file (16-bit PCM
// stereo, 44,100 Hz) and, optionally, the last scope picture into a BMP.
//
//   synthscope-render [--block FRAMES] [--bmp FILE] [--patch FILE] OUT.wav STEP...
//
// Each STEP is KEYS:FRAMES: press each key of KEYS as the control loop would
// (printing the same read-out), then render FRAMES frames through the engine
// in blocks of --block frames (default 512, the live block; a step's
// last block may be shorter). The samples match the live program's, noise
// included; the read-out and the picture are those the scope's pass over the
// last block gives, as on the window.
//
// The files are written to what the user named: a symbolic link's target,
// not the link; a regular file replaced atomically once complete; a file
// with other hard links, a device or a FIFO written through with the
// finished file. Nothing is left behind by a failure or an ending signal.
#include <SDL/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "engine/instrument.h"
#include "patch/patch.h"
#include "scope/scope.h"
#include "sound/stream_format.h"
#include "synth/units.h"
#include "synth/voice.h"

namespace {

constexpr long long MaxBlockFrames = 1 << 20;
constexpr long long MaxTotalFrames = 1LL << 29;  // 2 GiB of samples, within a WAV file's reach

struct Step {
  std::string keys;
  long long frames;
};

struct Options {
  long long block = sound::BlockFrames;
  std::string bmp;
  std::string patch;  // the sound to start from; the start patch when empty
  std::string wav;
  std::vector<Step> steps;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "synthscope-render: %s\n", message.c_str());
  std::exit(2);
}

constexpr const char* UsageLine =
    "usage: synthscope-render [--block FRAMES] [--bmp FILE] [--patch FILE] OUT.wav KEYS:FRAMES...";

[[noreturn]] void Usage(const std::string& message) { Fail(message + " (" + UsageLine + ")"); }

// A decimal count from 0 to `limit`, or -1.
long long ParseCount(const std::string& text, long long limit) {
  if (text.empty() || text.size() > 12) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= limit ? value : -1;
}

Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string flag = argv[i];
    if (flag == "--") {
      ++i;
      break;
    }
    if (flag == "--version" || flag == "--help") {  // alone, before anything is written
      std::printf("%s\n", flag == "--version" ? "synthscope-render " SYNTHSCOPE_VERSION : UsageLine);
      std::exit(0);
    }
    if (flag != "--block" && flag != "--bmp" && flag != "--patch") Usage("unknown option " + flag);
    if (i + 1 >= argc) Usage(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--bmp") {
      o.bmp = value;
    } else if (flag == "--patch") {
      o.patch = value;
    } else if ((o.block = ParseCount(value, MaxBlockFrames)) <= 0) {
      Usage("--block takes a count of frames from 1 to " + std::to_string(MaxBlockFrames));
    }
  }
  if (i >= argc) Usage("no output file");
  o.wav = argv[i++];
  if (i >= argc) Usage("no step");
  long long total = 0;
  for (; i < argc; ++i) {
    const std::string step = argv[i];
    const auto colon = step.rfind(':');
    if (colon == std::string::npos) Usage("a step is KEYS:FRAMES, not '" + step + "'");
    const long long frames = ParseCount(step.substr(colon + 1), MaxTotalFrames);
    if (frames < 0)
      Usage("the frames of step '" + step + "' are not a count from 0 to " + std::to_string(MaxTotalFrames));
    total += frames;
    if (total > MaxTotalFrames) Usage("more than " + std::to_string(MaxTotalFrames) + " frames in all");
    o.steps.push_back(Step{step.substr(0, colon), frames});
  }
  return o;
}

class PendingFile;
std::vector<PendingFile*> g_pending;
void DiscardPending();

[[noreturn]] void FailAndDiscard(const std::string& message) {
  DiscardPending();
  Fail(message);
}

// The temporary files, for a signal handler to remove: fixed buffers, each
// published by its flag once written.
constexpr int MaxTemps = 2;
char g_temp_paths[MaxTemps][4096];
volatile sig_atomic_t g_temp_set[MaxTemps] = {};

void OnEndingSignal(int sig) {
  for (int i = 0; i < MaxTemps; ++i)
    if (g_temp_set[i]) unlink(g_temp_paths[i]);
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);  // the signal's own status
  _exit(128 + sig);
}

// A way out by a signal removes the temporary files first; a size limit
// (SIGXFSZ) is a failed write like a full disk, reported as one.
void InstallSignalHandlers() {
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&ending.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(sig, &ending, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What `path` names once symbolic links are followed (a dangling one
// included: its target is where the file goes).
std::string Resolve(const std::string& named) {
  std::string path = named;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;  // the open will say why
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  Fail("cannot write " + named + ": " + std::strerror(ELOOP));
}

// A file written to a temporary file and put in place only when complete,
// so that a failure or a signal leaves nothing behind: a new or regular file
// (symbolic links followed to it) is replaced by a rename, atomically; a
// regular file with other hard links, a device or a FIFO is written through,
// the finished file copied into it, so that every name and the device see it.
class PendingFile {
 public:
  explicit PendingFile(const std::string& path) : path_(path), target_(Resolve(path)) {
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) Fail("cannot write " + path_ + ": " + std::strerror(EISDIR));
    copy_ = exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1);
    // Beside the target, so that the rename stays within one file system; a
    // device's folder (/dev) is no place for it.
    const char* tmp = std::getenv("TMPDIR");
    temp_ = (copy_ && !(exists && S_ISREG(st.st_mode)) ? std::string(tmp && *tmp ? tmp : "/tmp") + "/synthscope"
                                                       : target_) +
            ".XXXXXX";
    for (slot_ = 0; slot_ < MaxTemps && g_temp_set[slot_]; ++slot_) {
    }
    if (slot_ == MaxTemps || temp_.size() >= sizeof g_temp_paths[0])
      Fail("cannot write " + path_ + ": " + std::strerror(ENAMETOOLONG));
    // No signal between the file's making and its registration for removal.
    sigset_t ending, before;
    sigfillset(&ending);
    sigprocmask(SIG_BLOCK, &ending, &before);
    fd_ = mkstemp(temp_.data());
    const int error = errno;
    if (fd_ >= 0) {
      std::memcpy(g_temp_paths[slot_], temp_.c_str(), temp_.size() + 1);
      g_temp_set[slot_] = 1;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd_ < 0) FailAndDiscard("cannot write " + path_ + ": " + std::strerror(error));
    g_pending.push_back(this);
    const mode_t mask = umask(0);  // mkstemp makes it private; give it the usual mode
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  ~PendingFile() { Discard(); }
  int fd() const { return fd_; }
  const std::string& temp() const { return temp_; }
  // Closes the descriptor; true when everything written reached the file.
  bool Close() {
    const bool ok = fd_ < 0 || close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  void Discard() {
    Close();
    if (done_) return;
    done_ = true;
    unlink(temp_.c_str());
    g_temp_set[slot_] = 0;
  }
  void Commit() {
    if (!Close()) FailAndDiscard("cannot write " + path_ + ": " + std::strerror(errno));
    if (copy_) {
      CopyIntoTarget();
      Discard();
      return;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0)
      FailAndDiscard("cannot write " + path_ + ": " + std::strerror(errno));
    done_ = true;
    g_temp_set[slot_] = 0;
  }

 private:
  void CopyIntoTarget() {
    const int in = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    bool ok = in >= 0 && out >= 0;
    char buffer[1 << 16];
    while (ok) {
      const ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      for (ssize_t done = 0; ok && done < n;) {
        const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          if (w == 0) errno = EIO;
          ok = false;
        } else {
          done += w;
        }
      }
    }
    const int error = errno;
    if (out >= 0 && close(out) != 0 && ok) ok = false;
    if (in >= 0) close(in);
    if (!ok) FailAndDiscard("cannot write " + path_ + ": " + std::strerror(error ? error : EIO));
  }

  std::string path_;    // as named, for messages
  std::string target_;  // what it names, links followed
  std::string temp_;
  int slot_ = 0;
  bool copy_ = false;
  int fd_ = -1;
  bool done_ = false;
};

void DiscardPending() {
  for (PendingFile* f : g_pending) f->Discard();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  InstallSignalHandlers();

  engine::Instrument instrument;  // its scope pass runs right here, not on a thread
  synth::SynthState& s = instrument.Voice();
  if (std::string error; !options.patch.empty() && !patch::Load(options.patch, s, error)) Fail(error);

  PendingFile wav_file(options.wav);
  std::unique_ptr<PendingFile> bmp_file;
  if (!options.bmp.empty()) {
    bmp_file = std::make_unique<PendingFile>(options.bmp);
  }

  SF_INFO info{};
  info.samplerate = synth::SampleRate;
  info.channels = sound::Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open_fd(wav_file.fd(), SFM_WRITE, &info, SF_FALSE);
  if (!wav) FailAndDiscard("cannot write " + options.wav + ": " + sf_strerror(nullptr));

  bool played = false;  // a block was played since the pass was last worked out

  std::vector<std::int16_t> block(sound::Channels * static_cast<std::size_t>(options.block));
  for (const Step& step : options.steps) {
    if (!step.keys.empty() && played) {
      // The read-out shows the effective fields as the last block's pass left them.
      scope::ApplyLeft(s, scope::DrawScope(instrument.LastInput(), nullptr));
      played = false;
    }
    for (char key : step.keys) {
      control::ApplyKey(s, static_cast<signed char>(key));
      control::PrintReadout(s);
    }
    for (long long left = step.frames; left > 0;) {
      const long long n = std::min(left, options.block);
      instrument.Render(block.data(), static_cast<int>(n));
      played = true;
      if (sf_writef_short(wav, block.data(), n) != n)
        FailAndDiscard("cannot write " + options.wav + ": " + sf_strerror(wav));
      left -= n;
    }
  }
  std::fflush(stdout);
  if (sf_close(wav) != 0) FailAndDiscard("cannot write " + options.wav);

  if (bmp_file) {
    // The last block's picture; black when no block was played.
    const scope::PictureBuffer picture_buffer;
    const scope::Canvas* last = &picture_buffer.canvas();
    bool any_block = false;
    for (const Step& step : options.steps) any_block = any_block || step.frames > 0;
    if (any_block) scope::DrawScope(instrument.LastInput(), last);
    SDL_Surface* picture = SDL_CreateRGBSurfaceFrom(last->pixels, last->width, last->height, 32, last->pitch, 0xff0000,
                                                    0x00ff00, 0x0000ff, 0);
    bmp_file->Close();  // SDL writes the picture by name
    if (!picture || SDL_SaveBMP(picture, bmp_file->temp().c_str()) != 0) FailAndDiscard("cannot write " + options.bmp);
    SDL_FreeSurface(picture);
    bmp_file->Commit();
  }
  wav_file.Commit();
  return 0;
}
