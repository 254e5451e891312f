#include "scope/pass_input.h"

namespace scope {

bool PassInput::HasNoise() const {
  for (const Osc& o : osc)
    if (o.Wave == synth::WaveNoise) return true;
  return false;
}

PassInput PassInputOf(const synth::Settings& s, const synth::VoiceState& v) {
  PassInput in;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::OscillatorSettings& o = s.Oscillator(i);
    const std::int32_t wave = o.Wave;
    // Only an unknown waveform carries its Value into the pass; the others
    // compute theirs afresh.
    const bool known = wave >= synth::WaveSine && wave <= synth::WaveNoise;
    in.osc[i] = {i == 0 ? v.Freq : float(o.Freq), o.Ampl, o.Phase, wave, known ? 0.0f : v.Oscillators(i).Value};
  }
  if (in.HasNoise()) in.random = v.Random.State;
  return in;
}

}  // namespace scope
