// The command line of synthscope-render:
//
//   synthscope-render [--block FRAMES] [--bmp FILE] [--keys azerty|qwerty|qwertz] [--patch FILE]
//                     [--png FILE] [--rate HZ] OUT.wav KEYS:LENGTH...
//
// Each step's LENGTH is frames (88200) or seconds (2s, 0.5s: at most six
// decimals) at the --rate chosen, rounded to the nearest frame, a half
// frame up; each step is rounded on its own. The steps last at most
// MaxTotalFrames in all (2 GiB of samples, within a WAV file's reach).
// --keys and --patch take what the program's options of the same name
// take (app/options.h), with the same messages; the config file is not
// read, so that a render depends on its command line alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "control/layout.h"
#include "sound/stream_format.h"
#include "synth/units.h"

namespace app {

inline constexpr long long MaxBlockFrames = 1 << 20;
inline constexpr long long MaxTotalFrames = 1LL << 29;

struct RenderStep {
  std::string keys;  // the bytes typed, read in the layout chosen
  long long frames;
};

struct RenderOptions {
  long long block = sound::BlockFrames;  // frames a block: the live block unless told
  std::string bmp;                       // the last block's picture as BMP; empty for none
  std::string png;                       // the same picture as PNG; empty for none
  std::string patch;                     // the sound to start from; the start sound when empty
  control::Layout layout = control::Layout::Azerty;
  long long rate = synth::SampleRate;  // frames a second
  std::string wav;
  std::vector<RenderStep> steps;
  bool help = false;  // --help or --version met first: nothing else is read
  bool version = false;
};

// Parses the arguments after the program's name. On a mistake, returns
// false with one line (no newline) naming it in `error`.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

// The frames a step's LENGTH stands for at `rate`, or -1 when it is neither
// a count of frames nor seconds as above, or longer than MaxTotalFrames.
long long StepFrames(std::string_view length, long long rate);

// The text of --help.
const char* RenderUsage();

}  // namespace app
