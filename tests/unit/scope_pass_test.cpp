// The scope's pass and the draws the audio thread takes for it, against the
// pass as the voice's definition draws it, one step at a time: pictures,
// the fields left for the read-out and the random source, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "scope/canvas.h"
#include "scope/noise_pass.h"
#include "scope/pass_draws.h"
#include "scope/scope.h"
#include "synth/voice.h"
#include "voice_patches.h"

namespace {

using voice_patches::Bits;
using voice_patches::RandomPatch;

// The pass as the voice's definition draws it: StepVoice's scope form, one
// step at a time, from Pos 0.
scope::PassLeft ReferencePass(const synth::Settings& settings, const synth::VoiceState& from,
                              const scope::Canvas& canvas) {
  synth::VoiceState s = from;
  s.FollowsNote = false;
  for (synth::Oscillator* o : s.All()) o->Pos = 0.0f;
  scope::ClearSurface(canvas);
  for (float x = 0.0f; x < scope::Width; x = static_cast<float>(static_cast<double>(x) + scope::ColumnStep)) {
    const float out = synth::StepVoice(settings, s);
    const double level = static_cast<float>(static_cast<double>(out) * 10000.0);
    const int column = static_cast<int>(x);
    scope::PlotRow(canvas, column, 120.0 + 100.0 * static_cast<double>(s.LFO4.Value), scope::Red);
    scope::PlotRow(canvas, column, 120.0 + 100.0 * static_cast<double>(s.LFO3.Value), scope::Red);
    scope::PlotRow(canvas, column, 120.0 + 100.0 * static_cast<double>(s.LFO2.Value), scope::Green);
    scope::PlotRow(canvas, column, 120.0 + 100.0 * static_cast<double>(s.LFO1.Value), scope::Blue);
    scope::PlotRow(canvas, column, 120.0 + level / 200.0, scope::White);
    scope::PlotPixel(canvas, column, 120, scope::Magenta);
    scope::PlotRow(canvas, column, 450.0 + 1.0 * level / 300.0, scope::White);
  }
  scope::PassLeft left;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::Oscillator& o = s.Oscillators(i);
    left.osc[i] = {o.AFreq, o.AAmpl, o.APhase};
  }
  left.random = s.Random.State;
  return left;
}

// Random patches, noise among them: the same picture, the same fields left
// for the read-out, the same draws; and the audio thread's draws-only loop
// leaves the random source where the pass does.
TEST(ScopePass, MatchesThePassStepByStepAndItsDraws) {
  std::mt19937 rng(99);
  scope::PictureBuffer got, expected;
  scope::PassDraws draws;
  for (int patch = 0; patch < 60; ++patch) {
    int waves[synth::OscillatorCount];
    for (int& w : waves) w = 1 + static_cast<int>(rng() % 5);
    if (patch % 3 == 0) waves[0] = synth::WaveNoise;  // OSC1's noise under its modulators
    synth::Settings s;
    RandomPatch(s, rng, waves);
    synth::VoiceState v;
    v.Random.State = static_cast<std::uint32_t>(rng());
    v.Freq = synth::NoteFrequency(s.Note);
    const scope::PassInput in = scope::PassInputOf(s, v);
    const scope::PassLeft left = scope::DrawScope(in, &got.canvas());
    const scope::PassLeft reference = ReferencePass(s, v, expected.canvas());
    ASSERT_EQ(got.pixels(), expected.pixels()) << "patch " << patch;
    for (int i = 0; i < synth::OscillatorCount; ++i) {
      EXPECT_EQ(Bits(left.osc[i].AFreq), Bits(reference.osc[i].AFreq)) << "patch " << patch << " osc " << i;
      EXPECT_EQ(Bits(left.osc[i].AAmpl), Bits(reference.osc[i].AAmpl)) << "patch " << patch << " osc " << i;
      EXPECT_EQ(Bits(left.osc[i].APhase), Bits(reference.osc[i].APhase)) << "patch " << patch << " osc " << i;
    }
    // Without noise the input holds no random state and the pass draws nothing.
    EXPECT_EQ(left.random, in.HasNoise() ? reference.random : 0u) << "patch " << patch;
    synth::RandomSource random = v.Random;
    draws.Advance(in, random);
    EXPECT_EQ(random.State, reference.random) << "patch " << patch;
  }
}

// Random patches drawn one after another onto the same picture, clearing
// only the spans the pass before marked: each picture as the pass draws it
// from black, and each row's span from its first pixel that is not black to
// its last.
TEST(ScopePass, ClearingTheMarkedSpansGivesThePictureAndItsSpans) {
  std::mt19937 rng(7);
  scope::PictureBuffer got, expected;
  scope::RowMarks drawn{};
  for (int patch = 0; patch < 40; ++patch) {
    int waves[synth::OscillatorCount];
    for (int& w : waves) w = 1 + static_cast<int>(rng() % 5);
    if (patch % 2 == 0) waves[0] = synth::WaveNoise;
    synth::Settings s;
    RandomPatch(s, rng, waves);
    synth::VoiceState v;
    v.Random.State = static_cast<std::uint32_t>(rng());
    v.Freq = synth::NoteFrequency(s.Note);
    scope::DrawScope(scope::PassInputOf(s, v), &got.canvas(), &drawn);
    ReferencePass(s, v, expected.canvas());
    ASSERT_EQ(got.pixels(), expected.pixels()) << "patch " << patch;
    for (int y = 0; y < scope::Height; ++y) {
      int first = scope::Width, last = -1;
      for (int x = 0; x < scope::Width; ++x)
        if (expected.canvas().At(x, y) != 0) first = std::min(first, x), last = x;
      const scope::RowSpan span = drawn[static_cast<std::size_t>(y)];
      EXPECT_EQ(span.Empty(), last < 0) << "patch " << patch << " row " << y;
      if (last >= 0) {
        EXPECT_EQ(span.first, first) << "patch " << patch << " row " << y;
        EXPECT_EQ(span.last, last) << "patch " << patch << " row " << y;
      }
    }
  }
}

// OSC1 on noise under random modulators that play none, each patch drawn
// from two random states, the second from what the first kept: the same
// picture, fields and draws as the pass step by step; and onto the same
// picture, clearing only the rows marked, as onto a black one.
TEST(ScopePass, TheNoisePassMatchesThePassStepByStep) {
  std::mt19937 rng(11);
  scope::PictureBuffer got, marked, expected;
  scope::RowMarks drawn{};
  scope::NoisePass pass;
  for (int patch = 0; patch < 40; ++patch) {
    int waves[synth::OscillatorCount];
    for (int& w : waves) w = 1 + static_cast<int>(rng() % 4);
    waves[0] = synth::WaveNoise;
    synth::Settings s;
    RandomPatch(s, rng, waves);
    // Bursts below the centre, and more heights than a table keeps.
    if (patch % 8 == 1) s.OSC1.Ampl = -2.0f;
    if (patch % 8 == 3) s.OSC1.Ampl = 45.0f;
    synth::VoiceState v;
    v.Freq = synth::NoteFrequency(s.Note);
    for (int draw = 0; draw < 2; ++draw) {
      v.Random.State = static_cast<std::uint32_t>(rng());
      const scope::PassInput in = scope::PassInputOf(s, v);
      ASSERT_TRUE(scope::NoisePass::Serves(in));
      const scope::PassLeft left = pass.Draw(in, &got.canvas());
      pass.Draw(in, &marked.canvas(), &drawn);
      const scope::PassLeft reference = ReferencePass(s, v, expected.canvas());
      ASSERT_EQ(got.pixels(), expected.pixels()) << "patch " << patch << " draw " << draw;
      ASSERT_EQ(marked.pixels(), expected.pixels()) << "patch " << patch << " draw " << draw;
      for (int i = 0; i < synth::OscillatorCount; ++i) {
        EXPECT_EQ(Bits(left.osc[i].AFreq), Bits(reference.osc[i].AFreq)) << "patch " << patch << " osc " << i;
        EXPECT_EQ(Bits(left.osc[i].AAmpl), Bits(reference.osc[i].AAmpl)) << "patch " << patch << " osc " << i;
        EXPECT_EQ(Bits(left.osc[i].APhase), Bits(reference.osc[i].APhase)) << "patch " << patch << " osc " << i;
      }
      EXPECT_EQ(left.random, reference.random) << "patch " << patch;
      EXPECT_EQ(pass.Draw(in, nullptr).random, reference.random) << "patch " << patch;
    }
  }
}

// Which passes the noise pass serves: OSC1 on noise and no modulator on it.
TEST(ScopePass, TheNoisePassServesOsc1NoiseUnderModulatorsWithout) {
  struct Case {
    int waves[synth::OscillatorCount];
    bool served;
  };
  const Case cases[] = {
      {{5, 1, 1, 1, 1}, true},  {{5, 2, 3, 4, 1}, true},  {{1, 1, 1, 1, 1}, false},
      {{5, 5, 1, 1, 1}, false}, {{5, 1, 1, 1, 5}, false}, {{4, 5, 5, 5, 5}, false},
  };
  for (const Case& c : cases) {
    synth::Settings s;
    for (int i = 0; i < synth::OscillatorCount; ++i) s.Oscillator(i).Wave = c.waves[i];
    EXPECT_EQ(scope::NoisePass::Serves(scope::PassInputOf(s, synth::VoiceState())), c.served) << c.waves[0];
  }
}

}  // namespace
