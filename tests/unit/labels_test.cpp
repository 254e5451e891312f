// The labels over the scope: what they say after a script of keys.
#include "control/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control.h"

namespace {

// Notes are numbered in semitones with the octave changing between B and C, so 48 is B3 and 49 is
// C4; below zero the octave rounds down, so -12 is B-2.
TEST(Labels, NoteNames) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  const std::pair<int, std::string> table[] = {
      {58, "A4"}, {61, "C5"}, {49, "C4"}, {48, "B3"}, {-11, "C-1"}, {-12, "B-2"}, {-2147483647 - 1, "D#-178956971"}};
  for (const auto& [note, name] : table) EXPECT_EQ(control::NoteName(note), name) << note;
}

TEST(Labels, FollowTheKeysAsTheyAreSet) {
  synth::Settings s;
  synth::WaveCounters s_counters{};
  // Each character of the script is one key, applied in order to the settings and their wave
  // counters together.
  for (char key : std::string("weeeff+++44ii")) control::ApplyKey(s, s_counters, key);
  // The QWERTY layout gives the English help lines that end the expected list.
  const std::vector<std::string> lines = control::LabelLines(s, control::KeyLayout(control::Layout::Qwerty));
  const std::vector<std::string> expected = {
      "note 61  C5  523.251 Hz  gate off",  // the note's own frequency, not the read-out's, which lags a block
      "OSC1 white shifted ramp   523.251 Hz  ampl  1.000  ",
      "LFO1 blue  sine             1.500 Hz  ampl  0.980  acts on OSC1 amplitude",
      "LFO2 green sine             0.000 Hz  ampl  1.000  off (frequency or amplitude 0)",
      "LFO3 red   sine             0.000 Hz  ampl  1.020  off (frequency or amplitude 0)",
      "LFO4 red   ramp             0.000 Hz  ampl  1.000  off (frequency or amplitude 0)",
      "magenta: the centre line; OSC1 again below, on its own",
      "[qaws edrftg yhujik olp; our] raise and lower the settings",
      "[+-] OSC1's waveform [7894] the waveforms of LFO1 to LFO4",
      "[zxcvbnm,] play the notes",
      "[^G] gate on/off [SPACE] silence",
      "[PAGE UP/DOWN] the previous / next sound",
      "Ctrl+S keeps the sound, Ctrl+N starts again, Tab hides these labels",
  };
  // The whole vectors are compared, so a missing or extra line fails too.
  EXPECT_EQ(lines, expected);
}

TEST(Labels, ShowTheGate) {
  synth::Settings s;
  s.Gate = 1;
  EXPECT_EQ(control::LabelLines(s, control::KeyLayout())[0], "note 58  A4  440.000 Hz  gate on");
}

}  // namespace
