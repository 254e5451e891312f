// The plugin as an instrument that rests, as a host hears it (lv2_host.h),
// at 44.1, 48 and 96 kHz: silent before any note and after each, a note
// sounding within the block it is struck in, its velocity, the pitch wheel,
// and which of the notes held sounds, the sustain pedal's included.
//
// Levels: at full velocity the voice peaks at 10000 of the 16-bit 32768
// (the pulse's plateaus). Silence is every sample exactly 0: the output is
// 16-bit, so anything else is at least 1 / 32768 (-90.3 dBFS), and "below
// -96 dBFS" can only be 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "measure.h"

namespace {

using lv2_host::Host;
using Midi = std::vector<std::uint8_t>;

constexpr const char* Uri = "urn:synthscope:plugin";
constexpr std::uint32_t Block = 512;
constexpr double Rates[] = {44100, 48000, 96000};
constexpr float Full = 10000.0f / 32768;  // the voice's peak at amplitude 1 and full velocity
constexpr double Release = 0.05;          // the release's start value, in seconds
constexpr double SoundOff = 0.003;        // "all sound off"'s fade, in seconds

const lv2_host::World& TheWorld() {
  static lv2_host::World world;
  return world;
}

Midi On(std::uint8_t note, std::uint8_t velocity = 127) { return {0x90, note, velocity}; }
Midi Off(std::uint8_t note) { return {0x80, note, 0}; }
Midi Cc(std::uint8_t number, std::uint8_t value = 0) { return {0xB0, number, value}; }
const Midi PedalDown = Cc(64, 127), PedalUp = Cc(64, 0);

// A fresh instance at `rate` as a host starts it, OSC1 on a sine (whose
// crossings give its pitch) unless `sine` is false (the pulse, whose plateaus
// give its level exactly).
std::unique_ptr<Host> Instrument(double rate, bool sine = true) {
  auto host = std::make_unique<Host>(TheWorld(), Uri, rate);
  if (host->ok() && sine) host->SetControl("osc1_wave", 1);
  return host;
}

std::size_t Frames(double seconds, double rate) { return static_cast<std::size_t>(seconds * rate + 0.5); }

// `frames` frames in the host's blocks, `midi` at the start of the first.
std::vector<float> Play(Host& host, std::size_t frames, const std::vector<Midi>& midi = {},
                        std::vector<float>* right = nullptr) {
  for (const Midi& m : midi) host.SendMidi(m);
  std::vector<float> out;
  for (std::size_t done = 0; done < frames; done += Block)
    host.Run(static_cast<std::uint32_t>(std::min<std::size_t>(Block, frames - done)), &out, right);
  return out;
}

TEST(PluginInstrument, IsSilentBeforeAnyNote) {
  for (double rate : Rates) {
    auto host = Instrument(rate, false);
    ASSERT_TRUE(host->ok());
    std::vector<float> right;
    const std::vector<float> left = Play(*host, Frames(1.0, rate), {}, &right);
    EXPECT_EQ(measure::SoundingFor(left), 0u) << rate;
    EXPECT_EQ(measure::SoundingFor(right), 0u) << rate;
  }
}

// The attack (5 ms) is shorter than a block at every rate, and its last
// quarter (gain 0.75 to 1) is longer than half a cycle of 440 Hz, so the
// block a note is struck in reaches 0.75 of full level.
TEST(PluginInstrument, SoundsWithinTheBlockOfANoteOn) {
  for (double rate : Rates) {
    auto host = Instrument(rate);
    ASSERT_TRUE(host->ok());
    ASSERT_EQ(measure::SoundingFor(Play(*host, 2 * Block)), 0u) << rate;
    const std::vector<float> block = Play(*host, Block, {On(69)});
    EXPECT_GT(measure::SoundingFor(block), 0u) << rate;
    EXPECT_GE(measure::Peak(block), 0.75f * Full) << rate;
  }
}

// Each ending fades in a straight line from full level to silence in its
// time from the start of the block it arrives in: sound until at most half a
// millisecond before the fade's end (a fade, not a cut), every sample 0 after
// it, and so within the fade and one block.
TEST(PluginInstrument, FallsSilentAtTheEndOfItsFade) {
  struct Ending {
    const char* name;
    Midi midi;
    double fade;  // seconds
  };
  const Ending endings[] = {
      {"note-off", Off(69), Release},
      {"note-on at velocity 0", On(69, 0), Release},
      {"all notes off (123)", Cc(123), Release},
      {"all sound off (120)", Cc(120), SoundOff},
  };
  for (const Ending& e : endings) {
    for (double rate : Rates) {
      auto host = Instrument(rate);
      ASSERT_TRUE(host->ok());
      Play(*host, Frames(0.2, rate), {On(69)});
      const std::vector<float> after = Play(*host, Frames(0.5, rate), {e.midi});
      const std::size_t sounding = measure::SoundingFor(after);
      EXPECT_LE(sounding, Frames(e.fade, rate)) << e.name << " at " << rate;
      EXPECT_GE(sounding, Frames(e.fade - 0.0005, rate)) << e.name << " at " << rate;
      EXPECT_LT(sounding, Frames(e.fade, rate) + Block) << e.name << " at " << rate;
      // A straight line from full level down: the sine stays under it and touches it.
      const std::size_t n = Frames(e.fade, rate);
      std::size_t above = 0;
      double touch = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double line = Full * (1.0 - static_cast<double>(i) / n);
        above += std::fabs(after[i]) > line;
        if (line > 0.1 * Full) touch = std::max(touch, std::fabs(after[i]) / line);
      }
      EXPECT_EQ(above, 0u) << e.name << " at " << rate;
      EXPECT_GE(touch, 0.99) << e.name << " at " << rate;
      std::printf("%s at %.0f Hz: silent %.2f ms after it (fade %.1f ms)\n", e.name, rate, 1000.0 * sounding / rate,
                  1000.0 * e.fade);
    }
  }
}

// The release starts at the block after the one the note was struck in.
TEST(PluginInstrument, ANoteStruckAndLiftedInOneBlockSoundsThatBlockThenReleases) {
  for (double rate : Rates) {
    auto host = Instrument(rate);
    ASSERT_TRUE(host->ok());
    const std::vector<float> block = Play(*host, Block, {On(69), Off(69)});
    EXPECT_GE(measure::Peak(block), 0.75f * Full) << rate;
    const std::size_t sounding = measure::SoundingFor(Play(*host, Frames(0.5, rate)));
    EXPECT_LE(sounding, Frames(Release, rate)) << rate;
    EXPECT_GE(sounding, Frames(Release - 0.0005, rate)) << rate;
  }
}

// A note's level is (1 - s) + s (velocity / 127)^2 of full level, s the
// sensitivity; measured on the pulse, whose plateaus sit at 10000 x level
// cut to a whole sample: within 1 / 10000 of the ratio.
TEST(PluginInstrument, VelocityFollowsTheSquaredCurve) {
  struct Case {
    float sensitivity;
    std::uint8_t velocity;
    double ratio;  // to velocity 127's
  };
  const Case cases[] = {
      {1, 32, 0.0634881},   // 1024 / 16129, -24 dB
      {1, 64, 0.2539525},   // 4096 / 16129, -12 dB
      {1, 100, 0.6200012},  // 10000 / 16129
      {0.5f, 32, 0.5317441}, {0, 32, 1.0},
  };
  const auto level = [](double rate, float sensitivity, std::uint8_t velocity) {
    auto host = Instrument(rate, false);
    host->SetControl("velocity", sensitivity);
    Play(*host, Frames(0.1, rate), {On(69, velocity)});  // past the attack and the decay to sustain 1
    return measure::Peak(Play(*host, Frames(0.1, rate)));
  };
  for (double rate : Rates) {
    for (const Case& c : cases) {
      const float full = level(rate, c.sensitivity, 127);
      EXPECT_EQ(full, Full) << rate;
      const double ratio = level(rate, c.sensitivity, c.velocity) / full;
      EXPECT_NEAR(ratio, c.ratio, 1e-4) << "velocity " << int(c.velocity) << ", sensitivity " << c.sensitivity << " at "
                                        << rate;
      if (c.velocity == 32 && c.sensitivity == 1)
        std::printf("velocity 32 / 127 at %.0f Hz: %.6f (curve %.6f)\n", rate, ratio, c.ratio);
    }
  }
}

// The wheel's ends bend by the `bend` setting's semitones: 440 Hz x 2^(range / 12).
TEST(PluginInstrument, PitchWheelBendsByTheBendRange) {
  struct Case {
    float range;  // semitones
    Midi wheel;
    double hertz;
  };
  const Case cases[] = {
      {2, {0xE0, 0x7F, 0x7F}, 493.8833},  // the top: +2 semitones
      {2, {0xE0, 0x00, 0x00}, 391.9954},  // the bottom: -2
      {2, {0xE0, 0x00, 0x40}, 440.0},     // the middle
      {12, {0xE0, 0x7F, 0x7F}, 880.0},    // an octave
      {0, {0xE0, 0x7F, 0x7F}, 440.0},     // no range, no bend
  };
  for (double rate : Rates) {
    for (const Case& c : cases) {
      auto host = Instrument(rate);
      ASSERT_TRUE(host->ok());
      host->SetControl("bend", c.range);
      Play(*host, Block, {On(69), c.wheel});
      const double heard = measure::Frequency(Play(*host, Frames(1.0, rate)), rate);
      EXPECT_NEAR(heard, c.hertz, 0.01) << "range " << c.range << " at " << rate;
      if (c.range == 2 && c.hertz != 440.0)
        std::printf("bend at %.0f Hz: %.4f Hz (%.4f Hz wanted)\n", rate, heard, c.hertz);
    }
  }
}

// Which note sounds after a sequence of MIDI messages, one a block: the
// newest held, a note lifted while the pedal is down held until it comes up.
TEST(PluginInstrument, HeldNotesAndThePedalChooseWhatSounds) {
  struct Case {
    const char* name;
    std::vector<Midi> midi;
    double hertz;  // 0: silence
  };
  constexpr double C4 = 261.6256, E4 = 329.6276, G4 = 391.9954;
  const Case cases[] = {
      {"one note", {On(60)}, C4},
      {"the newest of two", {On(60), On(64)}, E4},
      {"the newest lifted: the older again", {On(60), On(64), Off(64)}, C4},
      {"the older lifted: the newest sounds on", {On(60), On(64), Off(60)}, E4},
      {"three, the two newest lifted", {On(60), On(64), On(67), Off(67), Off(64)}, C4},
      {"three, the middle lifted", {On(60), On(64), On(67), Off(64)}, G4},
      {"all lifted", {On(60), On(64), Off(64), Off(60)}, 0},
      {"velocity 0 lifts", {On(60), On(60, 0)}, 0},
      {"a note not held lifted changes nothing", {On(60), Off(64)}, C4},
      {"a note lifted under the pedal sounds on", {PedalDown, On(60), Off(60)}, C4},
      {"the pedal up ends it", {PedalDown, On(60), Off(60), PedalUp}, 0},
      {"the pedal up keeps a note its key holds", {PedalDown, On(60), On(64), Off(64), PedalUp}, C4},
      {"struck again under the pedal: held by its key",
       {PedalDown, On(60), Off(60), On(64), Off(64), On(60), PedalUp},
       C4},
      {"reset all controllers lets the pedal up", {PedalDown, On(60), Off(60), Cc(121)}, 0},
      {"all notes off", {On(60), On(64), Cc(123)}, 0},
      {"all notes off under the pedal", {PedalDown, On(60), Cc(123)}, 0},
      {"a note after all sound off", {On(60), Cc(120), On(64)}, E4},
  };
  const double rate = 48000;
  for (const Case& c : cases) {
    auto host = Instrument(rate);
    ASSERT_TRUE(host->ok());
    for (const Midi& m : c.midi) Play(*host, Block, {m});
    Play(*host, Frames(2 * Release, rate));  // any release over
    const std::vector<float> heard = Play(*host, Frames(0.25, rate));
    if (c.hertz == 0) {
      EXPECT_EQ(measure::SoundingFor(heard), 0u) << c.name;
    } else {
      EXPECT_NEAR(measure::Frequency(heard, rate), c.hertz, 0.02) << c.name;
      EXPECT_GE(measure::Peak(heard), 0.99f * Full) << c.name;
    }
  }
}

}  // namespace
