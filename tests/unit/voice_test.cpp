// The voice: note frequencies, the one-step delay of a new note, which
// modulators act, and how they compound.
#include "synth/voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

using synth::Settings;
using synth::StepVoice;
using synth::VoiceState;

TEST(Voice, NoteFrequenciesAsStoredFloats) {
  const std::pair<int, float> table[] = {{0, 15.433853f},  {57, 415.30469f}, {58, 440.0f},     {61, 523.25116f},
                                         {63, 587.32953f}, {65, 659.25513f}, {66, 698.45648f}, {68, 783.99084f},
                                         {70, 880.0f},     {71, 932.32751f}, {72, 987.7666f}};
  for (const auto& [note, freq] : table) EXPECT_EQ(synth::NoteFrequency(note), freq) << "note " << note;
}

// The pitch wheel: Wheel (-1 to 1) times the bend's range in semitones,
// equal-tempered from the note's own frequency; a wheel in the middle
// leaves the note's frequency bit for bit.
TEST(Voice, ThePitchWheelBendsByUpToTheBendsRange) {
  struct Case {
    const char* name;
    float wheel, bend;
    float freq;  // of note 58, A 440
  };
  const Case cases[] = {
      {"the middle", 0.0f, 2.0f, 440.0f},
      {"up two semitones", 1.0f, 2.0f, 493.88330f},
      {"down two semitones", -1.0f, 2.0f, 391.99544f},
      {"half way up twelve", 0.5f, 12.0f, 622.25397f},
      {"up an octave and more: 24 at most", 1.0f, 30.0f, 1760.0f},
      {"a range of 0 bends nothing", 1.0f, 0.0f, 440.0f},
      {"a wheel out of range bends nothing", 2.0f, 2.0f, 440.0f},
      {"a wheel not a number bends nothing", std::numeric_limits<float>::quiet_NaN(), 2.0f, 440.0f},
  };
  for (const Case& c : cases) {
    Settings s;
    s.Wheel = c.wheel;
    s.Bend = c.bend;
    VoiceState v;
    StepVoice(s, v);
    EXPECT_FLOAT_EQ(v.Freq, c.freq) << c.name;
    if (c.freq == 440.0f) {
      EXPECT_EQ(v.Freq, synth::NoteFrequency(58)) << c.name;
    }
  }
}

TEST(Voice, NewNoteReachesTheOscillatorOneStepLater) {
  Settings s;
  VoiceState v;
  StepVoice(s, v);
  s.Note = 61;
  StepVoice(s, v);
  EXPECT_EQ(v.OSC1.AFreq, 440.0f);
  EXPECT_EQ(v.Freq, 523.25116f);
  StepVoice(s, v);
  EXPECT_EQ(v.OSC1.AFreq, 523.25116f);
}

TEST(Voice, ScopeFormLeavesFreqAlone) {
  Settings s;
  VoiceState v;
  v.FollowsNote = false;
  s.Note = 61;
  StepVoice(s, v);
  StepVoice(s, v);
  EXPECT_EQ(v.Freq, 440.0f);
  EXPECT_EQ(v.OSC1.AFreq, 440.0f);
}

// The keys' clamp takes OSC1's frequency to 0 at the next step when it is
// not above 0.0001 (a note far below hearing); a restart puts it back to the
// start note's. Each request is carried out once.
TEST(Voice, RequestsReachOscillatorOneAtTheNextStep) {
  Settings s;
  VoiceState v;
  s.Note = -300;
  StepVoice(s, v);
  ASSERT_GT(v.Freq, 0.0f);
  ASSERT_LT(v.Freq, 0.0001f);
  s.Clamps = s.Clamps + 1;
  StepVoice(s, v);
  EXPECT_EQ(v.OSC1.AFreq, 0.0f);  // the step after the clamp starts from 0
  StepVoice(s, v);
  EXPECT_GT(v.OSC1.AFreq, 0.0f);  // and follows the note again
  s.Restarts = s.Restarts + 1;
  StepVoice(s, v);
  EXPECT_EQ(v.OSC1.AFreq, 440.0f);
  StepVoice(s, v);
  EXPECT_LT(v.OSC1.AFreq, 0.0001f);
}

TEST(Voice, StartValuesPlayTheBarePulse) {
  Settings s;
  VoiceState v;
  for (int i = 0; i < 1000; ++i) {
    const float out = StepVoice(s, v);
    ASSERT_TRUE(out == 1.0f || out == 0.0f || out == -1.0f) << out;
    ASSERT_EQ(v.OSC1.AAmpl, 1.0f);
    ASSERT_EQ(v.OSC1.AFreq, 440.0f);
    ASSERT_EQ(v.OSC1.APhase, 1.0f);
  }
}

// A modulator acts only when both its amplitude and frequency differ from 0.
TEST(Voice, InactiveModulatorsLeaveTheirTargetAlone) {
  struct Case {
    float ampl, freq;
  };
  for (const Case& c : {Case{0.0f, 5.0f}, Case{1.0f, 0.0f}, Case{0.0f, 0.0f}}) {
    Settings s;
    VoiceState v;
    for (synth::OscillatorSettings* lfo : {&s.LFO1, &s.LFO2, &s.LFO3, &s.LFO4}) {
      lfo->Ampl = c.ampl;
      lfo->Freq = c.freq;
      lfo->Wave = synth::WaveRampShifted;  // non-zero value even at Pos 0
    }
    for (int i = 0; i < 50; ++i) StepVoice(s, v);
    EXPECT_EQ(v.OSC1.AAmpl, 1.0f) << c.ampl << " " << c.freq;
    EXPECT_EQ(v.OSC1.AFreq, 440.0f) << c.ampl << " " << c.freq;
    EXPECT_EQ(v.OSC1.APhase, 1.0f) << c.ampl << " " << c.freq;
  }
}

// Each active modulator multiplies its target by (1 + its value), and the
// two on the frequency compound. Pulses at a quarter cycle sit on their
// upper plateau, their amplitude (above 0.5, else the plateau reads 0), so
// the targets are exact: 440 x 2 x 1.75.
TEST(Voice, ModulatorsReachTheirTargetsAndCompound) {
  Settings s;
  VoiceState v;
  const float ampls[] = {1.0f, 1.0f, 0.75f, 0.75f};  // LFO1 .. LFO4
  for (int i = 1; i <= 4; ++i) {
    synth::OscillatorSettings& lfo = s.Oscillator(i);
    lfo.Wave = synth::WavePulse;
    lfo.Phase = 0.25f;
    lfo.Freq = 1e-6f;  // active; Pos barely moves
    lfo.Ampl = ampls[i - 1];
  }
  for (int i = 0; i < 10; ++i) StepVoice(s, v);
  EXPECT_EQ(v.OSC1.AAmpl, 2.0f);
  EXPECT_EQ(v.OSC1.AFreq, 1540.0f);
  EXPECT_EQ(v.OSC1.APhase, 1.75f);
}

TEST(Voice, AmplitudeModulationSwingsBetweenZeroAndTwo) {
  Settings s;
  VoiceState v;
  s.LFO1.Freq = 0.5f;
  float low = 10.0f, high = -10.0f;
  for (int i = 0; i < 2 * 44100; ++i) {
    StepVoice(s, v);
    low = std::min<float>(low, v.OSC1.AAmpl);
    high = std::max<float>(high, v.OSC1.AAmpl);
  }
  EXPECT_NEAR(low, 0.0f, 1e-6);
  EXPECT_NEAR(high, 2.0f, 1e-6);
}

}  // namespace
