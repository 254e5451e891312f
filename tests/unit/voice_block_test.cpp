// The voice a block at a time against the voice one step at a time
// (StepVoice, the voice's definition) as the reference: samples and fields
// bit for bit, noise included.
#include "synth/voice_block.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "voice_patches.h"

namespace {

using voice_patches::Bits;
using voice_patches::RandomPatch;

// Everything a step may change, as bits.
std::vector<std::uint32_t> Fields(const synth::VoiceState& s) {
  std::vector<std::uint32_t> f;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::Oscillator& o = s.Oscillators(i);
    for (float v : {o.Value, o.Pos, o.AFreq, o.AAmpl, o.APhase}) f.push_back(Bits(v));
  }
  f.push_back(Bits(s.Freq));
  f.push_back(s.Random.State);
  return f;
}

// Plays the same blocks both ways, changing the settings between blocks, and
// compares every output and every field after each block.
void ExpectSameAsStepByStep(const int waves[synth::OscillatorCount], std::mt19937& rng, bool withNote,
                            const std::string& name, double rate = synth::SampleRate) {
  synth::Settings settings;
  RandomPatch(settings, rng, waves);
  synth::VoiceState block, step;
  block.Rate = step.Rate = rate;
  block.FollowsNote = step.FollowsNote = withNote;
  std::vector<float> out(700);
  for (int b = 0; b < 4; ++b) {
    const int steps = (b == 2) ? 700 : static_cast<int>(1 + rng() % 300);
    synth::RenderVoice(settings, block, out.data(), steps);
    for (int t = 0; t < steps; ++t) {
      const float expected = synth::StepVoice(settings, step);
      ASSERT_EQ(Bits(out[t]), Bits(expected)) << name << " block " << b << " step " << t;
    }
    ASSERT_EQ(Fields(block), Fields(step)) << name << " block " << b;
    if (rng() % 2) {  // a key between blocks
      synth::OscillatorSettings& o = settings.Oscillator(static_cast<int>(rng() % 5));
      o.Freq = o.Freq + 0.5f;
      o.Ampl = o.Ampl + 0.01f;
      settings.Note = settings.Note + 1;
      settings.Clamps = settings.Clamps + 1;
      if (rng() % 4 == 0) settings.Restarts = settings.Restarts + 1;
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

// A plugin host's rate: the block and the step still agree at any rate.
TEST(VoiceBlock, OtherRatesMatchStepByStep) {
  std::mt19937 rng(48000);
  for (double rate : {22050.0, 48000.0, 96000.0, 192000.0}) {
    for (int combo = 0; combo < 25; ++combo) {
      const int waves[synth::OscillatorCount] = {1 + combo % 5, 1 + combo / 5, 1, 4, 1 + (combo + 2) % 5};
      ExpectSameAsStepByStep(waves, rng, true, "rate " + std::to_string(rate), rate);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(VoiceBlock, UnknownWaveformsAndEmptyBlocksMatchStepByStep) {
  std::mt19937 rng(7);
  const int waves[][synth::OscillatorCount] = {{0, 1, 1, 1, 1}, {6, 4, 0, 5, 2}, {4, 0, 0, 0, 0}};
  for (const auto& w : waves) ExpectSameAsStepByStep(w, rng, true, "unknown waves");
  const synth::Settings s;
  synth::VoiceState v, before;
  float out[1];
  synth::RenderVoice(s, v, out, 0);
  EXPECT_EQ(Fields(v), Fields(before));
}

}  // namespace
