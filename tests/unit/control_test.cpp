// The key handling and the read-out.
#include "control/control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "synth/oscillator.h"

namespace {

using control::ApplyKey;
using synth::Settings;

// ApplyKey is given one character at a time, with a synth::Settings and a synth::WaveCounters that
// must be passed in together on every call. The tests then check single fields, or the text that
// control::PrintReadout writes, captured as a string. A table test moves one oscillator's Freq or
// Ampl per key. Further tests cover note keys that step s.Note with int32 wrap-around, and
// counters that cycle 1 to 5 and are copied into each oscillator's Wave. They also cover a clamp
// that runs after every key, plus Restart, ToggleGate and SilenceAll.
void Press(Settings& s, synth::WaveCounters& counters, const std::string& keys) {
  for (char k : keys) ApplyKey(s, counters, static_cast<signed char>(k));
}

// The default synth::Readout is used when a test has no played block to show.
std::string Readout(const Settings& s, const synth::Readout& r = synth::Readout()) {
  return Capture([&](std::FILE* out) { control::PrintReadout(s, r, out); });
}

// Which field a key moves, and by how much from the start values.
struct ParameterCase {
  char key;
  // The oscillator index as given to Settings::Oscillator.
  int oscillator;  // 0 = OSC1, 1..4 = LFO1..LFO4
  // True when the key moves Freq, false when it moves Ampl.
  bool freq;
  // The moved field's expected value after one press from the start values, or from Freq 10 when
  // `freq` is set.
  float after;
};

class ParameterKeys : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterKeys, MoveOneFieldByItsStep) {
  const ParameterCase& c = GetParam();
  synth::Settings s;
  synth::WaveCounters s_counters{};
  // LFO frequencies start at 0, as the E-then-D test shows, and are clamped at 0, so without this
  // a down key could not show its step.
  if (c.freq) s.Oscillator(c.oscillator).Freq = 10.0f;  // room to go down
  const Settings before = s;
  ApplyKey(s, s_counters, c.key);
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::OscillatorSettings& o = s.Oscillator(i);
    const synth::OscillatorSettings& b = before.Oscillator(i);
    const bool target = i == c.oscillator;
    EXPECT_EQ(o.Freq, target && c.freq ? c.after : float(b.Freq)) << c.key << " osc " << i;
    EXPECT_EQ(o.Ampl, target && !c.freq ? c.after : float(b.Ampl)) << c.key << " osc " << i;
    // One key moves one field only: every Phase stays at 1 and the note at its start value 58.
    EXPECT_EQ(o.Phase, 1.0f) << c.key;
  }
  EXPECT_EQ(s.Note, 58);
}

// The pairs show the step sizes. E/D move LFO1 by 0.5, T/G move LFO2 by 0.1, and U/J and O/L move
// LFO3 and LFO4 by 1. Every amplitude key moves by 0.01. The key itself names each case.
INSTANTIATE_TEST_SUITE_P(Table, ParameterKeys,
                         ::testing::Values(ParameterCase{'z', 0, false, 1.01f}, ParameterCase{'s', 0, false, 0.99f},
                                           ParameterCase{'e', 1, true, 10.5f}, ParameterCase{'d', 1, true, 9.5f},
                                           ParameterCase{'r', 1, false, 1.01f}, ParameterCase{'f', 1, false, 0.99f},
                                           ParameterCase{'t', 2, true, 10.1f}, ParameterCase{'g', 2, true, 9.9f},
                                           ParameterCase{'y', 2, false, 1.01f}, ParameterCase{'h', 2, false, 0.99f},
                                           ParameterCase{'u', 3, true, 11.0f}, ParameterCase{'j', 3, true, 9.0f},
                                           ParameterCase{'i', 3, false, 1.01f}, ParameterCase{'k', 3, false, 0.99f},
                                           ParameterCase{'o', 4, true, 11.0f}, ParameterCase{'l', 4, true, 9.0f},
                                           ParameterCase{'p', 4, false, 1.01f}, ParameterCase{'m', 4, false, 0.99f}),
                         [](const auto& info) { return std::string(1, info.param.key); });

TEST(Keys, NoteKeys) {
  // Each case starts at note 58, so `w` gives 58 + 3 = 61.
  const std::pair<char, int> table[] = {{'w', 61}, {'x', 63}, {'c', 65}, {'v', 66},
                                        {'b', 68}, {'n', 70}, {',', 71}, {';', 72}};
  for (const auto& [key, note] : table) {
    synth::Settings s;
    synth::WaveCounters s_counters{};
    ApplyKey(s, s_counters, key);
    EXPECT_EQ(s.Note, note) << key;
  }
  synth::Settings s;
  synth::WaveCounters s_counters{};
  // `a` raises the note by one, 58 + 3 = 61. A hundred `q` presses lower it by one each, 61 - 100
  // = -39, with no lower limit.
  Press(s, s_counters, "aaa");
  EXPECT_EQ(s.Note, 61);
  Press(s, s_counters, std::string(100, 'q'));
  EXPECT_EQ(s.Note, -39);
}

// One past INT32_MAX gives INT32_MIN, and one below INT32_MIN gives INT32_MAX.
TEST(Keys, NoteWrapsInsteadOfOverflowing) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  s.Note = std::numeric_limits<std::int32_t>::max();
  ApplyKey(s, s_counters, 'a');
  EXPECT_EQ(s.Note, std::numeric_limits<std::int32_t>::min());
  ApplyKey(s, s_counters, 'q');
  EXPECT_EQ(s.Note, std::numeric_limits<std::int32_t>::max());
}

// After 99 presses a small positive amount is left, about 0.01 as the check notes. The 100th press
// lands on exactly 0, and further presses keep it there.
TEST(Keys, HundredPressesOfSLeaveSilence) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  Press(s, s_counters, std::string(99, 's'));
  EXPECT_GT(s.OSC1.Ampl, 0.0f);  // about 0.01 left
  ApplyKey(s, s_counters, 's');
  EXPECT_EQ(s.OSC1.Ampl, 0.0f);
  Press(s, s_counters, "sss");
  EXPECT_EQ(s.OSC1.Ampl, 0.0f);
}

// LFO1 starts at 0. `e` adds 0.5 and `d` takes it back, and the clamp stops it at 0.
TEST(Keys, EThenDSwitchesTheFirstModulatorOnAndOff) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  ApplyKey(s, s_counters, 'e');
  EXPECT_EQ(s.LFO1.Freq, 0.5f);
  ApplyKey(s, s_counters, 'd');
  EXPECT_EQ(s.LFO1.Freq, 0.0f);
  ApplyKey(s, s_counters, 'd');
  EXPECT_EQ(s.LFO1.Freq, 0.0f);  // never negative
}

TEST(Keys, CountersWrapAndSetTheWaveform) {
  struct Case {
    char key;
    int oscillator;
  };
  // `+` drives OSC1's counter and `7`, `8`, `9` and `4` drive LFO1 to LFO4. Each goes 1, 2, 3, 4,
  // 5 and then wraps back to 1.
  for (const Case& c : {Case{'+', 0}, Case{'7', 1}, Case{'8', 2}, Case{'9', 3}, Case{'4', 4}}) {
    synth::Settings s;
    synth::WaveCounters s_counters{};
    const int expected[] = {1, 2, 3, 4, 5, 1};
    for (int e : expected) {
      ApplyKey(s, s_counters, c.key);
      EXPECT_EQ(s_counters[c.oscillator], e) << c.key;
      EXPECT_EQ(s.Oscillator(c.oscillator).Wave, e) << c.key;
    }
  }
}

// Starting from 0, `-` goes to 5 (WaveNoise). Four more presses reach 1, one more wraps to 5, and
// `+` from 5 wraps to 1.
TEST(Keys, MinusStepsTheFirstCounterBack) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  ApplyKey(s, s_counters, '-');
  EXPECT_EQ(s_counters[0], 5);
  EXPECT_EQ(s.OSC1.Wave, synth::WaveNoise);
  Press(s, s_counters, "----");
  EXPECT_EQ(s_counters[0], 1);
  ApplyKey(s, s_counters, '-');
  EXPECT_EQ(s_counters[0], 5);
  ApplyKey(s, s_counters, '+');
  EXPECT_EQ(s_counters[0], 1);
}

// The counter is copied after every key: a Wave changed elsewhere snaps back.
TEST(Keys, WaveformCopyRunsAfterEveryKey) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  ApplyKey(s, s_counters, '+');
  s.OSC1.Wave = synth::WaveRamp;
  ApplyKey(s, s_counters, 'A');
  EXPECT_EQ(s.OSC1.Wave, synth::WaveSine);
  synth::Settings fresh;
  synth::WaveCounters fresh_counters{};
  ApplyKey(fresh, fresh_counters, 'A');
  EXPECT_EQ(fresh.OSC1.Wave, synth::WavePulse);  // counter 0 leaves it as built
}

// The clamp also runs after an unlisted key. Values not above 0.0001 become 0, and so do negative
// values and NaN, but 0.00011 is kept as it is.
TEST(Keys, ClampZeroesTinyNegativeAndNanValues) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  s.LFO2.Phase = 0.0001f;
  s.LFO3.Freq = -5.0f;
  s.LFO4.Ampl = std::nanf("");
  s.OSC1.Freq = 0.00011f;
  ApplyKey(s, s_counters, 'A');
  EXPECT_EQ(s.LFO2.Phase, 0.0f);
  EXPECT_EQ(s.LFO3.Freq, 0.0f);
  EXPECT_EQ(s.LFO4.Ampl, 0.0f);
  EXPECT_EQ(s.OSC1.Freq, 0.00011f);
}

// The note line shows 61 while the frequency reads 440, because the frequency shown comes from the
// Readout, not from the note. Every oscillator line ends in two spaces.
TEST(Readout, AfterW) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  ApplyKey(s, s_counters, 'w');
  const std::string start = "Freq [0.000] Ampl [1.000] Phase [1.000] - AFreq [0.000] AAmpl [1.000] APhase [1.000]  \n";
  EXPECT_EQ(Readout(s),
            "Note [61] -> [440.000000]\n"
            "Freq [440.000] Ampl [1.000] Phase [1.000] - AFreq [440.000] AAmpl [1.000] APhase [1.000]  \n" +
                start + start + start + start);
}

// This covers DEL and NUL as well as unlisted printable keys.
TEST(Readout, UnlistedKeyChangesNothing) {
  for (char key : {'A', '5', 'Q', '\x7f', '\0'}) {
    synth::Settings s;
    synth::WaveCounters s_counters{};
    const std::string before = Readout(s);
    ApplyKey(s, s_counters, key);
    EXPECT_EQ(Readout(s), before) << int(key);
  }
}

// OSC1's frequency in the read-out is where the next block starts: the
// last block's end, taken to 0 by the keys' clamp when it is not above
// 0.0001, or the start note's after Ctrl+N, before any block has played.
TEST(Readout, OscillatorOneShowsWhereTheNextBlockStarts) {
  struct Case {
    const char* name;
    float played;  // OSC1's frequency as the last block left it
    bool restart;
    const char* shown;
  };
  // 0.00009 is shown as 0 because it is not above the 0.0001 clamp, while 0.00011 is shown as
  // played. After Ctrl+N the start note 58 and 440 are shown, even though `r.Freq` was set.
  const Case cases[] = {
      {"a played note", 523.25116f, false, "Note [61] -> [523.251160]\n"},
      {"far below hearing", 0.00009f, false, "Note [61] -> [0.000000]\n"},
      {"just above the clamp", 0.00011f, false, "Note [61] -> [0.000110]\n"},
      {"after Ctrl+N", 523.25116f, true, "Note [58] -> [440.000000]\n"},
  };
  for (const Case& c : cases) {
    Settings s;
    synth::WaveCounters counters{};
    // `r` is taken from the start settings, before `w` moves the note to 61.
    synth::Readout r(s);
    ApplyKey(s, counters, 'w');
    r.Freq = c.played;
    if (c.restart) control::Restart(s, counters);
    const std::string text = Readout(s, r);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.shown) << c.name;
  }
}

TEST(Keys, RestartPutsEverySettingAndCounterBack) {
  Settings s;
  synth::WaveCounters counters{};
  // This mix moves LFO frequencies, counters, amplitudes and the note, so every field has a value
  // to put back.
  Press(s, counters, "eett+++9iw");
  control::Restart(s, counters);
  const Settings start;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    EXPECT_EQ(s.Oscillator(i).Freq, start.Oscillator(i).Freq) << i;
    EXPECT_EQ(s.Oscillator(i).Ampl, start.Oscillator(i).Ampl) << i;
    EXPECT_EQ(s.Oscillator(i).Wave, start.Oscillator(i).Wave) << i;
    EXPECT_EQ(counters[static_cast<std::size_t>(i)], 0) << i;
  }
  EXPECT_EQ(s.Note, start.Note);
  EXPECT_EQ(s.Restarts, 1u);  // OSC1's own frequency follows at the next block
}

TEST(Keys, RestartLeavesTheGateAsItIs) {
  // Both gate values survive Restart, while Attack returns to its start value.
  for (const std::int32_t gate : {0, 1}) {
    Settings s;
    synth::WaveCounters counters{};
    s.Gate = gate;
    s.Attack = 2.0f;
    control::Restart(s, counters);
    EXPECT_EQ(s.Gate, gate);
    EXPECT_EQ(s.Attack, Settings().Attack) << "the rest of the envelope goes back";
  }
}

TEST(Keys, NoteKeysAreTheBottomRowAndTheNotesSteps) {
  // The eight bottom-row keys and the step keys `a` and `q` count as note keys. Other listed keys
  // such as `e`, `+` and `m` do not, nor do space, bell or NUL.
  const std::pair<char, bool> table[] = {
      {'w', true},  {'x', true},     {'c', true},   {'v', true},  {'b', true},  {'n', true},  {',', true},
      {';', true},  {'a', true},     {'q', true},   {'e', false}, {'z', false}, {'+', false}, {'7', false},
      {' ', false}, {'\x07', false}, {'\0', false}, {'m', false}, {'h', false},
  };
  for (const auto& [key, note] : table) EXPECT_EQ(control::NoteKey(key), note) << int(key);
}

// A fresh Settings has the gate at 0, so the first toggle gives 1.
TEST(Keys, CtrlGSwitchesTheGate) {
  Settings s;
  const std::int32_t expected[] = {1, 0, 1};
  for (const std::int32_t gate : expected) {
    control::ToggleGate(s);
    EXPECT_EQ(s.Gate, gate);
  }
}

// Space: whatever was held, nothing is, the gate is on and one silence is asked for.
TEST(Keys, SpaceSilencesEverythingWithTheGateOn) {
  struct Case {
    const char* name;
    std::int32_t gate;
    std::vector<int> held;
  };
  const Case cases[] = {{"the endless sound", 0, {}}, {"notes held", 1, {60, 64}}, {"nothing playing", 1, {}}};
  for (const Case& c : cases) {
    Settings s;
    control::Notes notes;
    s.Gate = c.gate;
    for (int note : c.held) notes.Strike(s, note);
    control::SilenceAll(s, notes);
    EXPECT_EQ(s.Gate, 1) << c.name;
    EXPECT_EQ(s.Held, 0) << c.name;
    EXPECT_EQ(notes.Count(), 0) << c.name;
    EXPECT_EQ(s.Silences, 1u) << c.name;
  }
}

}  // namespace
