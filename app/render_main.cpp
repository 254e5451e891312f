// synthscope-render: plays the voice offline into a WAV file (16-bit PCM
// stereo, 44,100 Hz or the --rate asked, 8,000 to 192,000) and, optionally,
// the last scope picture into a BMP and a PNG. The command line, with each
// step's keys and length, is app/render_options.h; --help says it all.
//
// Each step presses each key of KEYS as the control loop would, read in the
// --keys layout (printing the same read-out), then renders its frames
// through the engine in blocks of --block frames (default 512, the live
// block; a step's last block may be shorter). The samples match the live
// program's at the same rate, noise included; pitches and modulation rates
// are in hertz at any rate; the read-out and the picture are those the
// scope's pass over the last block gives, as on the window.
//
// The files are written to what the user named: a symbolic link's target,
// not the link; a regular file replaced atomically once complete; a file
// with other hard links, a device or a FIFO written through with the
// finished file. Nothing is left behind by a failure or an ending signal.
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/picture_file.h"
#include "app/render_options.h"
#include "control/control.h"
#include "control/layout.h"
#include "engine/instrument.h"
#include "files/pending_file.h"
#include "patch/factory_bank.h"
#include "patch/patch.h"
#include "scope/scope.h"
#include "sound/stream_format.h"

namespace {

// Nothing is left behind: the temporary files go first.
[[noreturn]] void Fail(const std::string& message) {
  files::PendingFile::DiscardAll();
  std::fprintf(stderr, "synthscope-render: %s\n", message.c_str());
  std::exit(2);
}

// A size limit (SIGXFSZ) is a failed write like a full disk, reported as one.
void InstallSignalHandlers() {
  files::PendingFile::RemoveOnEndingSignals();
  signal(SIGXFSZ, SIG_IGN);
}

// The pending file of a picture asked for; none when not asked.
std::unique_ptr<files::PendingFile> OpenPicture(const std::string& name) {
  if (name.empty()) return nullptr;
  auto file = std::make_unique<files::PendingFile>(name);
  if (const base::Status opened = file->Open(); !opened) Fail(opened.message());
  return file;
}

// What --patch names, as the program reads it: a file that is there, else
// a sound's name (the factory bank's, then the player's own).
std::string PatchFile(const std::string& given) {
  struct stat st {};
  if (lstat(given.c_str(), &st) == 0 || errno != ENOENT || !patch::IsSoundName(given)) return given;
  const base::Result<patch::Found> found = patch::FindSound(given);
  if (!found) Fail(found.message());
  return found.value().path;
}

}  // namespace

int main(int argc, char** argv) {
  app::RenderOptions options;
  std::string error;
  if (!app::ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) Fail(error);
  if (options.help || options.version) {
    std::fputs(options.help ? app::RenderUsage() : "synthscope-render " SYNTHSCOPE_VERSION "\n", stdout);
    return 0;
  }
  InstallSignalHandlers();

  engine::Instrument instrument;  // its scope pass runs right here, not on a thread
  instrument.SetRate(static_cast<double>(options.rate));
  synth::Settings& s = instrument.Settings();
  synth::WaveCounters counters{};
  if (!options.patch.empty()) {
    if (const base::Status loaded = patch::Load(PatchFile(options.patch), s, counters); !loaded) Fail(loaded.message());
  }
  instrument.Readout().Reset(s);  // as a voice that has not played yet

  files::PendingFile wav_file(options.wav);
  if (const base::Status opened = wav_file.Open(); !opened) Fail(opened.message());
  const std::unique_ptr<files::PendingFile> bmp_file = OpenPicture(options.bmp);
  const std::unique_ptr<files::PendingFile> png_file = OpenPicture(options.png);

  SF_INFO info{};
  info.samplerate = static_cast<int>(options.rate);
  info.channels = sound::Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open_fd(wav_file.fd(), SFM_WRITE, &info, SF_FALSE);
  if (!wav) Fail("cannot write " + options.wav + ": " + sf_strerror(nullptr));

  bool played = false;  // a block was played since the pass was last worked out
  control::KeyLayout layout(options.layout);

  std::vector<std::int16_t> block(sound::Channels * static_cast<std::size_t>(options.block));
  for (const app::RenderStep& step : options.steps) {
    if (!step.keys.empty() && played) {
      // The read-out shows the effective fields as the last block's pass left them.
      scope::ApplyLeft(instrument.Readout(), scope::DrawScope(instrument.LastInput(), nullptr));
      played = false;
    }
    for (char typed : step.keys) {
      // As the terminal's bytes reach the program: QWERTZ's ö is two bytes, one key.
      const int key = layout.Translate(static_cast<signed char>(typed));
      if (key == control::KeyLayout::Pending) continue;
      control::ApplyKey(s, counters, key);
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

  if (bmp_file || png_file) {
    // The last block's picture; black when no block was played.
    const scope::PictureBuffer picture_buffer;
    const scope::Canvas& last = picture_buffer.canvas();
    bool any_block = false;
    for (const app::RenderStep& step : options.steps) any_block = any_block || step.frames > 0;
    if (any_block) scope::DrawScope(instrument.LastInput(), &last);
    if (bmp_file)
      if (const base::Status written = app::WriteBmp(last, *bmp_file, options.bmp); !written) Fail(written.message());
    if (png_file)
      if (const base::Status written = app::WritePng(last, *png_file, options.png); !written) Fail(written.message());
    for (files::PendingFile* picture : {bmp_file.get(), png_file.get()})
      if (picture)
        if (const base::Status put = picture->Commit(); !put) Fail(put.message());
  }
  if (const base::Status put = wav_file.Commit(); !put) Fail(put.message());
  return 0;
}
