// The scope's pass and the draws the audio thread takes for it, against the
// pass as the voice's definition draws it, one step at a time: pictures,
// the fields left for the read-out and the random source, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scope/canvas.h"
#include "scope/noise_pass.h"
#include "scope/pass_draws.h"
#include "scope/scope.h"
#include "synth/voice.h"
#include "synth/voice_block.h"
#include "synth/wave.h"
#include "voice_patches.h"

namespace {

using voice_patches::Bits;
using voice_patches::RandomPatch;

// OSC1 on noise, the given modulators acting on noise too and the others on
// `wave`, LFO3 on noise where asked: the settings of one case.
struct FollowedNoise {
  const char* name;
  float lfo_freq, lfo_ampl;  // each modulator's
  float lfo1_ampl;           // LFO1's: 2 holds OSC1's amplitude at 0 between bursts
  int note;                  // OSC1's: 58 is 440 Hz, where its own noise bursts one draw in two
  int wave = synth::WaveSine;
};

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

// OSC1's noise following modulators that play noise themselves, each alone
// and together: the draws of the audio thread, the pass without its picture
// and the pass step by step leave the random source alike.
TEST(ScopePass, DrawsMatchThePassWhereOsc1FollowsNoise) {
  const FollowedNoise cases[] = {
      {"bursts rarely", 2.0f, 0.3f, 0.5f, 70},
      {"modulators burst one draw in two", 440.5f, 0.3f, 0.3f, 70},
      {"modulators burst one draw in four, OSC1 one in two", 442.0f, 0.2f, 0.2f, 58},
      {"OSC1's amplitude 0 between bursts", 441.0f, 0.3f, 2.0f, 70},
      {"OSC1's amplitude 0 between rare bursts", 3.0f, 0.3f, 2.0f, 58},
      {"spacings beyond the draws' range", -90000.0f, 1.5f, 0.7f, 40},
      {"OSC1's amplitude 0 under a pulse of 1 on LFO1", 3.0f, 0.3f, 1.0f, 58, synth::WavePulse},
      {"pulses of less than 1", 441.0f, 0.9f, 0.99f, 58, synth::WavePulse},
  };
  // Which of LFO1, LFO2 and LFO4 play noise (bits 0, 1, 2), and LFO3 (bit 3).
  const int sets[] = {1, 2, 4, 3, 5, 6, 7, 7 | 8, 1 | 8};
  scope::PictureBuffer picture;
  scope::PassDraws draws;
  std::mt19937 rng(5);
  for (const FollowedNoise& c : cases)
    for (int set : sets) {
      synth::Settings s;
      s.Note = c.note;
      s.OSC1.Wave = synth::WaveNoise;
      s.OSC1.Ampl = 1.0f;
      const int noise_of[] = {1, 2, 8, 4};  // LFO1 .. LFO4
      for (int j = 1; j < synth::OscillatorCount; ++j) {
        synth::OscillatorSettings& o = s.Oscillator(j);
        o.Wave = (set & noise_of[j - 1]) ? synth::WaveNoise : c.wave;
        o.Freq = c.lfo_freq;
        o.Ampl = j == 1 ? c.lfo1_ampl : c.lfo_ampl;
      }
      const std::string name = std::string(c.name) + ", noise set " + std::to_string(set);
      for (int run = 0; run < 3; ++run) {
        synth::VoiceState v;
        v.Random.State = static_cast<std::uint32_t>(rng());
        v.Freq = synth::NoteFrequency(s.Note);
        const scope::PassInput in = scope::PassInputOf(s, v);
        const std::uint32_t reference = ReferencePass(s, v, picture.canvas()).random;
        EXPECT_EQ(scope::DrawScope(in, nullptr).random, reference) << name;
        synth::RandomSource random = v.Random;
        draws.Advance(in, random);
        EXPECT_EQ(random.State, reference) << name;
      }
    }
}

// Every waveform combination with noise in it, the voice played a block at a
// time with the settings moved between blocks: after each block the audio
// thread's draws leave the random source where the pass does.
TEST(ScopePass, DrawsMatchThePassOverEveryWaveformCombination) {
  std::mt19937 rng(31);
  scope::PassDraws draws;
  std::vector<float> out(300);
  for (int combo = 0; combo < 3125; ++combo) {
    int waves[synth::OscillatorCount];
    bool noise = false;
    for (int i = 0, c = combo; i < synth::OscillatorCount; ++i, c /= 5) {
      waves[i] = 1 + c % 5;
      noise = noise || waves[i] == synth::WaveNoise;
    }
    if (!noise) continue;
    synth::Settings s;
    RandomPatch(s, rng, waves);
    synth::VoiceState v;
    for (int b = 0; b < 2; ++b) {
      synth::RenderVoice(s, v, out.data(), static_cast<int>(1 + rng() % out.size()));
      const scope::PassInput in = scope::PassInputOf(s, v);
      const std::uint32_t expected = scope::DrawScope(in, nullptr).random;
      draws.Advance(in, v.Random);
      ASSERT_EQ(v.Random.State, expected) << "combination " << combo << " block " << b;
      synth::OscillatorSettings& o = s.Oscillator(static_cast<int>(rng() % 5));  // a key between blocks
      o.Freq = o.Freq + 0.5f;
      o.Ampl = o.Ampl + 0.01f;
    }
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
