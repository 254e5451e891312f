/*
 * Turns synthscope-render's arguments into RenderOptions. Leading "--" flags come first, then the
 * WAV name, then one or more KEYS:LENGTH steps, whose lengths StepFrames converts to frames at the
 * chosen rate. Numbers are read digit by digit under fixed digit limits, so no value can overflow
 * a long long. Every mistake comes back as a single line, most with the usage line appended.
 */
#include "app/render_options.h"

namespace app {

namespace {

// This is the one-line form used in error messages; RenderUsage holds the same synopsis wrapped
// for --help.
constexpr const char* UsageLine =
    "usage: synthscope-render [--block FRAMES] [--bmp FILE] [--keys azerty|qwerty|qwertz] [--patch FILE] "
    "[--png FILE] [--rate HZ] OUT.wav KEYS:LENGTH...";

// The program's own words for its layouts (app/options.cpp), so that a
// mistake reads the same from either program.
constexpr const char* KeysChoices = "azerty, qwerty or qwertz";

constexpr int SecondDecimals = 6;        // a microsecond: finer than a frame at 192,000 Hz
constexpr int SecondDigits = 7;          // 9,999,999 s: beyond any rate's MaxTotalFrames
constexpr long long Micro = 1'000'000;   // 10^SecondDecimals
constexpr std::size_t FrameDigits = 12;  // beyond MaxTotalFrames, within a long long

// A decimal count from 0 to `limit`, or -1.
long long ParseCount(std::string_view text, long long limit) {
  // The length is checked before any digit is read. Twelve digits are at most 999,999,999,999, so
  // the sum below cannot overflow. Empty text is rejected, not read as zero.
  if (text.empty() || text.size() > FrameDigits) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // Values above `limit` return -1 just as malformed text does, so callers test one value.
  // ParseCount("0", MaxBlockFrames) is 0, which the --block check then rejects on its own.
  return value <= limit ? value : -1;
}

// Seconds as D[.D] with up to SecondDigits and SecondDecimals digits, in
// microseconds; -1 for anything else.
long long Microseconds(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // With no point there is no fractional part. A point with nothing after it ("2.") is rejected
  // below, and so is a leading point (".5"), whose whole part is empty.
  const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || whole.size() > SecondDigits) return -1;
  if (point != std::string_view::npos && (part.empty() || part.size() > SecondDecimals)) return -1;
  long long micro = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return -1;
    micro = micro * 10 + (c - '0');
  }
  // At most 9,999,999 seconds times 10^6 is under 10^13, so this product is exact.
  micro *= Micro;
  long long scale = Micro;
  for (char c : part) {
    if (c < '0' || c > '9') return -1;
    // Each decimal digit weighs a tenth of the one before. "0.25" gives 200,000 + 50,000 = 250,000
    // microseconds; six decimals bring `scale` down to 1.
    scale /= 10;
    micro += (c - '0') * scale;
  }
  return micro;
}

std::string WithUsage(const std::string& message) { return message + " (" + UsageLine + ")"; }

}  // namespace

long long StepFrames(std::string_view length, long long rate) {
  // Anything not ending in 's' is a frame count: "88200" gives 88200, and an empty length gives
  // -1.
  if (length.empty() || length.back() != 's') return ParseCount(length, MaxTotalFrames);
  // Only one trailing 's' is stripped, so "2ss" reaches Microseconds as "2s" and fails there.
  const long long micro = Microseconds(length.substr(0, length.size() - 1));
  if (micro < 0) return -1;
  // micro * rate * 2 stays below 2 * 10^13 * 192,000 < 2^62: exact, and the
  // half frame rounds up.
  const long long frames = (micro * rate * 2 + Micro) / (2 * Micro);
  // This bounds a single step only; the sum over all steps is checked by ParseRenderOptions.
  return frames <= MaxTotalFrames ? frames : -1;
}

bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& o, std::string& error) {
  // The options are reset first, so nothing from the caller's object survives, on success or on
  // failure.
  o = RenderOptions{};
  std::size_t i = 0;
  // Flags end at the first argument not starting with "--". A lone "-" or "out.wav" begins the
  // positional part.
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    const std::string& flag = args[i];
    // A bare "--" is consumed and ends the flags, so a WAV name starting with "--" can follow it.
    if (flag == "--") {
      ++i;
      break;
    }
    // This returns before any later argument is checked, so "--help --bogus" still succeeds.
    if (flag == "--version" || flag == "--help") {  // alone, before anything is written
      (flag == "--help" ? o.help : o.version) = true;
      return true;
    }
    if (flag != "--block" && flag != "--bmp" && flag != "--keys" && flag != "--patch" && flag != "--png" &&
        flag != "--rate") {
      error = WithUsage("unknown option " + flag);
      return false;
    }
    // An empty next argument counts as missing, so --bmp "" is an error rather than meaning no
    // picture.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      // --keys and --patch as the program says it; the others with the usage.
      error = flag == "--keys"    ? flag + " needs a value: " + KeysChoices
              : flag == "--patch" ? flag + " needs a value: the patch file"
                                  : WithUsage(flag + " needs a value");
      return false;
    }
    // The value is taken even if it looks like a flag: "--bmp --png" names a BMP file "--png". A
    // repeated flag replaces its earlier value.
    const std::string& value = args[++i];
    if (flag == "--bmp") {
      o.bmp = value;
    } else if (flag == "--png") {
      o.png = value;
    } else if (flag == "--patch") {
      o.patch = value;
    } else if (flag == "--keys") {
      if (!control::LayoutNamed(value, o.layout)) {
        error = "no keyboard layout '" + value + "' (the layouts are " + KeysChoices + ")";
        return false;
      }
    } else if (flag == "--rate") {
      // ParseCount gives -1 above MaxRate, and -1 is also below MinRate. One comparison therefore
      // rejects malformed, too-high and too-low rates alike.
      if ((o.rate = ParseCount(value, sound::MaxRate)) < sound::MinRate) {
        error = WithUsage("--rate takes frames a second from " + std::to_string(sound::MinRate) + " to " +
                          std::to_string(sound::MaxRate) + ", not '" + value + "'");
        return false;
      }
    } else if ((o.block = ParseCount(value, MaxBlockFrames)) <= 0) {
      error = WithUsage("--block takes a count of frames from 1 to " + std::to_string(MaxBlockFrames));
      return false;
    }
  }
  if (i >= args.size()) {
    error = WithUsage("no output file");
    return false;
  }
  o.wav = args[i++];
  if (i >= args.size()) {
    error = WithUsage("no step");
    return false;
  }
  long long total = 0;
  for (; i < args.size(); ++i) {
    const std::string& step = args[i];
    // The split is at the last colon, so the keys may contain ':'. "::44100" presses ":" for 44100
    // frames.
    const auto colon = step.rfind(':');
    if (colon == std::string::npos) {
      error = WithUsage("a step is KEYS:LENGTH, not '" + step + "'");
      return false;
    }
    // All flags precede the steps, so o.rate is already final and seconds convert at the --rate
    // given.
    const long long frames = StepFrames(std::string_view(step).substr(colon + 1), o.rate);
    if (frames < 0) {
      error = WithUsage("the length of step '" + step + "' is neither frames from 0 to " +
                        std::to_string(MaxTotalFrames) + " nor seconds such as 2s or 0.5s (at most " +
                        std::to_string(SecondDecimals) + " decimals, that many frames at most)");
      return false;
    }
    // Each step is at most MaxTotalFrames, so the running total stays under 2^30 when checked and
    // cannot overflow.
    total += frames;
    if (total > MaxTotalFrames) {
      error = WithUsage("more than " + std::to_string(MaxTotalFrames) + " frames in all");
      return false;
    }
    o.steps.push_back(RenderStep{step.substr(0, colon), frames});
  }
  return true;
}

// The limits in this text are written out rather than built from the constants: 1048576 is
// MaxBlockFrames and 536870912 is MaxTotalFrames.
const char* RenderUsage() {
  return "usage: synthscope-render [--block FRAMES] [--bmp FILE] [--keys azerty|qwerty|qwertz]\n"
         "                         [--patch FILE] [--png FILE] [--rate HZ]\n"
         "                         OUT.wav KEYS:LENGTH...\n"
         "       synthscope-render --help | --version\n"
         "\n"
         "Plays synthscope's voice offline, with no sound card, display or terminal:\n"
         "for each step it presses the step's keys as the program would (printing the\n"
         "same read-out), then renders the step's length into OUT.wav (16-bit PCM\n"
         "stereo), the same samples the program plays at the same rate.\n"
         "\n"
         "  --block FRAMES       render in blocks of FRAMES frames, 1 to 1048576 (512,\n"
         "                       the live block, by default); a step's last block may\n"
         "                       be shorter\n"
         "  --bmp FILE           also save the last block's scope picture (640 x 800) as\n"
         "                       a BMP file\n"
         "  --keys LAYOUT        read the steps' keys as laid out on an azerty (as by\n"
         "                       default), qwerty or qwertz keyboard, as the program's\n"
         "                       --keys does\n"
         "  --patch FILE         start from the sound kept in FILE, not the start sound\n"
         "  --patch NAME         start from the factory sound NAME (no '/', no .patch;\n"
         "                       synthscope --list-patches lists them), or your own\n"
         "  --png FILE           also save the same picture as a PNG file\n"
         "  --rate HZ            play and write at HZ frames a second, from 8000 to\n"
         "                       192000 (44100 by default); pitches and modulation\n"
         "                       rates stay in hertz\n"
         "  --help               this text\n"
         "  --version            the program's name and version, then end\n"
         "\n"
         "A step is KEYS:LENGTH. KEYS are pressed in order, each doing what the\n"
         "program's key does (none for a step such as :44100). LENGTH is frames\n"
         "(88200) or seconds (2s, 0.5s; at most six decimals) at the rate, rounded to\n"
         "the nearest frame, a half frame up. The steps last 536870912 frames at most\n"
         "in all. The config file is not read: a render depends on its command line\n"
         "alone.\n"
         "\n"
         "Each file is written to what its name stands for (a symbolic link's target,\n"
         "a device or a FIFO written through), and only once complete: a failure or\n"
         "an ending signal leaves nothing behind. A mistake gets one line, status 2.\n"
         "\n"
         "Examples:\n"
         "  synthscope-render out.wav :44100 w:44100\n"
         "      a second at 440 Hz, then a second at 523.25 Hz\n"
         "  synthscope-render --png note.png note.wav w:2s\n"
         "      a two-second note, and the scope's picture as it ends\n"
         "  synthscope-render --keys qwerty run.wav z:0.25s x:0.25s c:0.25s v:0.25s \\\n"
         "      b:0.25s n:0.25s m:0.25s ,:0.5s\n"
         "      the note keys in turn, along the bottom row of a QWERTY keyboard\n"
         "  synthscope-render --patch bell.patch --rate 48000 bell.wav :3s\n"
         "      three seconds of a kept sound, at 48 kHz\n";
}

}  // namespace app
