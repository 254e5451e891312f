// The voice computed a block of steps at a time: bit for bit what as many
// calls of StepVoice give (voice.h), with the settings (Note, and each
// oscillator's base fields and waveform) read once at the block's start, so
// a key reaches the sound at the next block.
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

// Plays `steps` steps of `s` into `out` (OSC1's output per step). The audio
// form (withNote) follows Note. Afterwards s holds what the last step left:
// each Pos and Value, OSC1.Freq, the random source, and the effective fields
// unless `leaveEffective` is false (they then keep what another thread, the
// scope's, wrote there).
void RenderVoice(SynthState& s, float* out, int steps, bool withNote, const VoiceTrace* trace = nullptr,
                 bool leaveEffective = true);

// The levels of one oscillator ticked `steps` times from Pos 0 with fixed
// effective fields, as a modulator is; `value` stands for an unknown
// waveform's last Value. Not for noise, whose levels are drawn.
void OscillatorLevels(float freq, float ampl, float phase, std::int32_t wave, float value, float* level, int steps);

}  // namespace synth
