#include "scope/pass_draws.h"

#include <cstring>

#include "scope/scope.h"
#include "synth/voice_block.h"
#include "synth/wave.h"

namespace scope {

namespace {
constexpr int Draws = 32768;  // a draw is 0 to 32767
}

const std::bitset<32768>& PassDraws::Bursts::For(std::int64_t n) {
  if (ready && spacing == n) return at;
  at.reset();
  // k % n takes the sign of k, which is never negative: k % n == k % |n|.
  const std::int64_t step = n < 0 ? -n : n;
  if (step > 1)
    for (std::int64_t k = 1; k < Draws; k += step) at.set(static_cast<std::size_t>(k));
  spacing = n;
  ready = true;
  return at;
}

const float* PassDraws::Levels::For(const PassInput::Osc& o) {
  if (ready && std::memcmp(&settings, &o, sizeof o) == 0) return values.get();
  synth::OscillatorLevels(o.Freq, o.Ampl, o.Phase, o.Wave, o.Value, values.get(), PassSteps);
  settings = o;
  ready = true;
  return values.get();
}

PassDraws::PassDraws() {
  for (Levels& l : levels_) l.values = std::make_unique<float[]>(PassSteps);
}

void PassDraws::Advance(const PassInput& in, synth::RandomSource& random) {
  if (!in.HasNoise()) return;
  using synth::WaveNoise;
  bool noise[synth::OscillatorCount], acts[synth::OscillatorCount] = {};
  const std::bitset<32768>* bursts[synth::OscillatorCount] = {};
  for (int j = 0; j < synth::OscillatorCount; ++j) {
    noise[j] = in.osc[j].Wave == WaveNoise;
    if (j > 0) acts[j] = synth::Acts(in.osc[j].Ampl, in.osc[j].Freq);
  }
  const PassInput::Osc& osc = in.osc[0];
  // OSC1's noise hangs on LFO1 (its amplitude), LFO2 and LFO4 (its frequency).
  const bool follows[synth::OscillatorCount] = {false, noise[0] && acts[1], noise[0] && acts[2], false,
                                                noise[0] && acts[4]};
  const float* levels[synth::OscillatorCount] = {};
  for (int j = 1; j < synth::OscillatorCount; ++j) {
    if (noise[j] && !follows[j]) bursts[j] = &bursts_[j].For(synth::NoiseSpacing(in.osc[j].Freq));
    if (follows[j] && !noise[j]) levels[j] = levels_[j].For(in.osc[j]);
  }
  const bool steady_freq = !follows[2] && !follows[4];
  if (noise[0] && steady_freq) bursts[0] = &bursts_[0].For(synth::NoiseSpacing(osc.Freq));

  float value[synth::OscillatorCount] = {};
  for (int t = 0; t < PassSteps; ++t) {
    for (int j = synth::OscillatorCount - 1; j >= 1; --j) {
      if (!noise[j]) {
        if (levels[j]) value[j] = levels[j][t];
      } else if (follows[j]) {
        value[j] = synth::NoiseLevel(in.osc[j].Ampl, in.osc[j].Freq, random);
      } else if (in.osc[j].Ampl != 0 && (*bursts[j])[static_cast<std::size_t>(random.Next())]) {
        random.Next();
      }
    }
    if (!noise[0]) continue;
    float ampl = osc.Ampl;
    if (acts[1]) ampl = synth::Modulated(ampl, value[1]);
    if (ampl == 0) continue;
    if (steady_freq) {
      if ((*bursts[0])[static_cast<std::size_t>(random.Next())]) random.Next();
      continue;
    }
    float freq = osc.Freq;
    if (acts[2]) freq = synth::Modulated(freq, value[2]);
    if (acts[4]) freq = synth::Modulated(freq, value[4]);
    const std::int64_t k = random.Next();
    const std::int64_t n = synth::NoiseSpacing(freq);
    if (n != 0 && k % n == 1) random.Next();
  }
}

}  // namespace scope
