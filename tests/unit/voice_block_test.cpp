// The voice a block at a time, the scope's pass and its draws, each against
// the voice one step at a time (StepVoice, the voice's definition) as the
// reference: samples, fields and pictures bit for bit, noise included.
#include "synth/voice_block.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scope/canvas.h"
#include "scope/pass_draws.h"
#include "scope/scope.h"

namespace {

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Everything a step may change, as bits.
std::vector<std::uint32_t> Fields(const synth::SynthState& s) {
  std::vector<std::uint32_t> f;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::Oscillator& o = *s.Oscillators(i);
    for (float v : {float(o.Value), float(o.Pos), float(o.Freq), float(o.AFreq), float(o.AAmpl), float(o.APhase)})
      f.push_back(Bits(v));
  }
  f.push_back(s.Random.State);
  return f;
}

// Settings a player reaches, and some beyond: modulators off and on, noise
// that bursts often, never, or rarely, amplitudes that push OSC1 negative.
void RandomPatch(synth::SynthState& s, std::mt19937& rng, const int waves[synth::OscillatorCount]) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float lfo_freqs[] = {0.0f, 0.5f, 3.0f, 11.0f, 439.5f, 436.5f, 300.0f};
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    synth::Oscillator& o = *s.Oscillators(i);
    o.Wave = waves[i];
    o.Ampl = (rng() % 5 == 0) ? 0.0f : 2.5f * unit(rng);
    o.Phase = (rng() % 2) ? 1.0f : 2.0f * unit(rng);
    if (i > 0) o.Freq = (rng() % 4 == 0) ? 20.0f * unit(rng) : lfo_freqs[rng() % std::size(lfo_freqs)];
  }
  s.Note = 30 + static_cast<int>(rng() % 60);
}

// Plays the same blocks both ways, changing the settings between blocks, and
// compares every output and every field after each block.
void ExpectSameAsStepByStep(const int waves[synth::OscillatorCount], std::mt19937& rng, bool withNote,
                            const std::string& name) {
  synth::SynthState block, step;
  RandomPatch(block, rng, waves);
  step = block;
  std::vector<float> out(700);
  for (int b = 0; b < 4; ++b) {
    const int steps = (b == 2) ? 700 : static_cast<int>(1 + rng() % 300);
    synth::RenderVoice(block, out.data(), steps, withNote);
    for (int t = 0; t < steps; ++t) {
      const float expected = synth::StepVoice(step, withNote);
      ASSERT_EQ(Bits(out[t]), Bits(expected)) << name << " block " << b << " step " << t;
    }
    ASSERT_EQ(Fields(block), Fields(step)) << name << " block " << b;
    if (rng() % 2) {  // a key between blocks
      synth::Oscillator& o = *block.Oscillators(static_cast<int>(rng() % 5));
      o.Freq = o.Freq + 0.5f;
      o.Ampl = o.Ampl + 0.01f;
      block.Note = block.Note + 1;
      step = block;
    }
  }
}

TEST(VoiceBlock, EveryWaveformCombinationMatchesStepByStep) {
  std::mt19937 rng(2024);
  int waves[synth::OscillatorCount];
  for (int combo = 0; combo < 3125; ++combo) {
    std::string name = "waves";
    for (int i = 0, c = combo; i < synth::OscillatorCount; ++i, c /= 5) {
      waves[i] = 1 + c % 5;
      name += " " + std::to_string(waves[i]);
    }
    ExpectSameAsStepByStep(waves, rng, combo % 2 == 0, name);
    if (HasFatalFailure()) return;
  }
}

TEST(VoiceBlock, UnknownWaveformsAndEmptyBlocksMatchStepByStep) {
  std::mt19937 rng(7);
  const int waves[][synth::OscillatorCount] = {{0, 1, 1, 1, 1}, {6, 4, 0, 5, 2}, {4, 0, 0, 0, 0}};
  for (const auto& w : waves) ExpectSameAsStepByStep(w, rng, true, "unknown waves");
  synth::SynthState s, before;
  float out[1];
  synth::RenderVoice(s, out, 0, true);
  EXPECT_EQ(Fields(s), Fields(before));
}

// The pass as the voice's definition draws it: StepVoice's scope form, one
// step at a time, from Pos 0.
scope::PassLeft ReferencePass(const synth::SynthState& from, const scope::Canvas& canvas) {
  synth::SynthState s = from;
  for (synth::Oscillator* o : s.All()) o->Pos = 0.0f;
  scope::ClearSurface(canvas);
  for (float x = 0.0f; x < 640.0f; x = static_cast<float>(static_cast<double>(x) + 0.05)) {
    const float out = synth::StepVoice(s, false);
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
    const synth::Oscillator& o = *s.Oscillators(i);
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
    synth::SynthState s;
    RandomPatch(s, rng, waves);
    s.Random.State = static_cast<std::uint32_t>(rng());
    s.OSC1.Freq = synth::NoteFrequency(s.Note);
    const scope::PassInput in = scope::PassInputOf(s);
    const scope::PassLeft left = scope::DrawScope(in, &got.canvas());
    const scope::PassLeft reference = ReferencePass(s, expected.canvas());
    ASSERT_EQ(got.pixels(), expected.pixels()) << "patch " << patch;
    for (int i = 0; i < synth::OscillatorCount; ++i) {
      EXPECT_EQ(Bits(left.osc[i].AFreq), Bits(reference.osc[i].AFreq)) << "patch " << patch << " osc " << i;
      EXPECT_EQ(Bits(left.osc[i].AAmpl), Bits(reference.osc[i].AAmpl)) << "patch " << patch << " osc " << i;
      EXPECT_EQ(Bits(left.osc[i].APhase), Bits(reference.osc[i].APhase)) << "patch " << patch << " osc " << i;
    }
    // Without noise the input holds no random state and the pass draws nothing.
    EXPECT_EQ(left.random, in.HasNoise() ? reference.random : 0u) << "patch " << patch;
    synth::RandomSource random = s.Random;
    draws.Advance(in, random);
    EXPECT_EQ(random.State, reference.random) << "patch " << patch;
  }
}

}  // namespace
