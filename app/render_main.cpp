// synthscope-render: plays the voice offline into a WAV file (16-bit PCM
// stereo, 44,100 Hz or the --rate asked, 8,000 to 192,000) and, optionally,
// the last scope picture into a BMP.
//
//   synthscope-render [--block FRAMES] [--bmp FILE] [--patch FILE] [--rate HZ] OUT.wav STEP...
//
// Each STEP is KEYS:FRAMES: press each key of KEYS as the control loop would
// (printing the same read-out), then render FRAMES frames through the engine
// in blocks of --block frames (default 512, the live block; a step's
// last block may be shorter). The samples match the live program's at the
// same rate, noise included; pitches and modulation rates are in hertz at
// any rate; the read-out and the picture are those the scope's pass over the
// last block gives, as on the window.
//
// The files are written to what the user named: a symbolic link's target,
// not the link; a regular file replaced atomically once complete; a file
// with other hard links, a device or a FIFO written through with the
// finished file. Nothing is left behind by a failure or an ending signal.
#include <SDL/SDL.h>
#include <signal.h>
#include <sndfile.h>

#include <algorithm>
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
#include "files/pending_file.h"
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
  std::string patch;                   // the sound to start from; the start patch when empty
  long long rate = synth::SampleRate;  // frames a second
  std::string wav;
  std::vector<Step> steps;
};

// Nothing is left behind: the temporary files go first.
[[noreturn]] void Fail(const std::string& message) {
  files::PendingFile::DiscardAll();
  std::fprintf(stderr, "synthscope-render: %s\n", message.c_str());
  std::exit(2);
}

constexpr const char* UsageLine =
    "usage: synthscope-render [--block FRAMES] [--bmp FILE] [--patch FILE] [--rate HZ] OUT.wav KEYS:FRAMES...";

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
    if (flag != "--block" && flag != "--bmp" && flag != "--patch" && flag != "--rate") Usage("unknown option " + flag);
    if (i + 1 >= argc) Usage(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--bmp") {
      o.bmp = value;
    } else if (flag == "--patch") {
      o.patch = value;
    } else if (flag == "--rate") {
      if ((o.rate = ParseCount(value, sound::MaxRate)) < sound::MinRate)
        Usage("--rate takes frames a second from " + std::to_string(sound::MinRate) + " to " +
              std::to_string(sound::MaxRate) + ", not '" + value + "'");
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

// A size limit (SIGXFSZ) is a failed write like a full disk, reported as one.
void InstallSignalHandlers() {
  files::PendingFile::RemoveOnEndingSignals();
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  InstallSignalHandlers();

  engine::Instrument instrument;  // its scope pass runs right here, not on a thread
  instrument.SetRate(static_cast<double>(options.rate));
  synth::Settings& s = instrument.Settings();
  synth::WaveCounters counters{};
  if (!options.patch.empty()) {
    if (const base::Status loaded = patch::Load(options.patch, s, counters); !loaded) Fail(loaded.message());
  }
  instrument.Readout().Reset(s);  // as a voice that has not played yet

  files::PendingFile wav_file(options.wav);
  if (const base::Status opened = wav_file.Open(); !opened) Fail(opened.message());
  std::unique_ptr<files::PendingFile> bmp_file;
  if (!options.bmp.empty()) {
    bmp_file = std::make_unique<files::PendingFile>(options.bmp);
    if (const base::Status opened = bmp_file->Open(); !opened) Fail(opened.message());
  }

  SF_INFO info{};
  info.samplerate = static_cast<int>(options.rate);
  info.channels = sound::Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open_fd(wav_file.fd(), SFM_WRITE, &info, SF_FALSE);
  if (!wav) Fail("cannot write " + options.wav + ": " + sf_strerror(nullptr));

  bool played = false;  // a block was played since the pass was last worked out

  std::vector<std::int16_t> block(sound::Channels * static_cast<std::size_t>(options.block));
  for (const Step& step : options.steps) {
    if (!step.keys.empty() && played) {
      // The read-out shows the effective fields as the last block's pass left them.
      scope::ApplyLeft(instrument.Readout(), scope::DrawScope(instrument.LastInput(), nullptr));
      played = false;
    }
    for (char key : step.keys) {
      control::ApplyKey(s, counters, static_cast<signed char>(key));
      control::PrintReadout(s, instrument.Readout());
    }
    for (long long left = step.frames; left > 0;) {
      const long long n = std::min(left, options.block);
      instrument.Render(block.data(), static_cast<int>(n));
      played = true;
      if (sf_writef_short(wav, block.data(), n) != n) Fail("cannot write " + options.wav + ": " + sf_strerror(wav));
      left -= n;
    }
  }
  std::fflush(stdout);
  if (sf_close(wav) != 0) Fail("cannot write " + options.wav);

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
    if (!picture || SDL_SaveBMP(picture, bmp_file->temp().c_str()) != 0) Fail("cannot write " + options.bmp);
    SDL_FreeSurface(picture);
    if (const base::Status put = bmp_file->Commit(); !put) Fail(put.message());
  }
  if (const base::Status put = wav_file.Commit(); !put) Fail(put.message());
  return 0;
}
