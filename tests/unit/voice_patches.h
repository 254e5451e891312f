// Voices for the tests that compare a way of computing the voice with its
// definition: random patches over the settings a player reaches and beyond.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>
#include <random>

#include "synth/voice.h"

namespace voice_patches {

inline std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Settings a player reaches, and some beyond: modulators off and on, noise
// that bursts often (440.5 Hz: one draw in two; 442 Hz: one in four), never,
// or rarely, amplitudes that push OSC1 negative, and an amplitude of 2 that
// a modulator's noise takes to -1 between bursts, holding OSC1's at 0.
inline void RandomPatch(synth::Settings& s, std::mt19937& rng, const int waves[synth::OscillatorCount]) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float lfo_freqs[] = {0.0f, 0.5f, 3.0f, 11.0f, 439.5f, 436.5f, 300.0f, 440.5f, 442.0f};
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    synth::OscillatorSettings& o = s.Oscillator(i);
    o.Wave = waves[i];
    const unsigned pick = rng() % 10;
    o.Ampl = pick < 2 ? 0.0f : pick == 2 ? 2.0f : 2.5f * unit(rng);
    o.Phase = (rng() % 2) ? 1.0f : 2.0f * unit(rng);
    if (i > 0) o.Freq = (rng() % 4 == 0) ? 20.0f * unit(rng) : lfo_freqs[rng() % std::size(lfo_freqs)];
  }
  s.Note = 30 + static_cast<int>(rng() % 60);
}

}  // namespace voice_patches
