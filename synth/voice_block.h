// The voice computed a block of steps at a time: bit for bit what as many
// calls of StepVoice give (voice.h), with the settings (settings.h) read
// once at the block's start, so a key reaches the sound at the next block.
//
// Within the block the phase accumulators and the noise stay serial, one
// step after another in the voice's order; the sines are evaluated together
// (exact_sines.h). A modulator that acts on nothing and is not traced is not
// evaluated but at the block's last step.
#pragma once

#include <cstdint>

#include "synth/voice.h"

namespace synth {

struct VoiceTrace {
  float* lfo[4] = {};  // per step, the values of LFO1 .. LFO4 where not null
};

// Plays `steps` steps of the voice `v` with the settings `s` into `out`
// (OSC1's output per step). Afterwards v holds what the last step left:
// each Pos, Value and effective field, OSC1's frequency and the random
// source.
void RenderVoice(const Settings& s, VoiceState& v, float* out, int steps, const VoiceTrace* trace = nullptr);

// The levels of one oscillator ticked `steps` times from Pos 0 with fixed
// effective fields, as a modulator is; `value` stands for an unknown
// waveform's last Value. Not for noise, whose levels are drawn.
void OscillatorLevels(float freq, float ampl, float phase, std::int32_t wave, float value, float* level, int steps);

}  // namespace synth
