// What the scope's drawing pass depends on, taken from the voice at the end
// of an audio block: each oscillator's base fields and waveform (and, for an
// unknown waveform, the Value it keeps), OSC1's frequency as the block left it, and the
// random source's state when an oscillator plays noise (0 otherwise, so that
// settings that stand still give the very same input). The pass starts every
// Pos from 0, so it is a pure function of this.
#pragma once

#include <cstdint>
#include <cstring>

#include "synth/voice.h"

namespace scope {

struct PassInput {
  struct Osc {
    float Freq = 0, Ampl = 0, Phase = 0;
    std::int32_t Wave = 0;
    float Value = 0;
  } osc[synth::OscillatorCount];  // OSC1, LFO1 .. LFO4
  std::uint32_t random = 0;

  // Bit for bit, so that NaN settings compare equal to themselves.
  bool operator==(const PassInput& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
  bool HasNoise() const;
};

// From the settings a block played with and the voice as it left it.
PassInput PassInputOf(const synth::Settings& s, const synth::VoiceState& v);

}  // namespace scope
