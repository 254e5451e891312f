#include "scope/pass_draws.h"

#include <cstring>

#include "scope/scope.h"
#include "synth/voice_block.h"
#include "synth/wave.h"

namespace scope {

namespace {

using synth::WaveNoise;

// Takes one step's draws for a code. Whether a second draw follows is a
// coin toss for the branch predictor, so both next states are worked out
// and one is kept.
inline void Draw(std::uint64_t code, synth::RandomSource& random) {
  if (code == PassDraws::NoDraw) return;
  synth::RandomSource second = random;
  const std::uint64_t k = static_cast<std::uint64_t>(random.Next());
  second.Next();
  second.Next();
  // k - 1 (k >= 1) is a multiple of d exactly when (k - 1) * c <= c - 1,
  // c being 2^64 / d rounded up: exact for every k below 2^32.
  const bool burst = code != PassDraws::NoBurst && k >= 1 && (k - 1) * code <= code - 1;
  random.State = burst ? second.State : random.State;
}

// The modulators whose levels OSC1's noise follows: LFO1 (its amplitude),
// LFO2 and LFO4 (its frequency), where they act.
constexpr int Followed[3] = {1, 2, 4};

}  // namespace

std::uint64_t PassDraws::CodeFor(float ampl, float freq) {
  if (ampl == 0) return NoDraw;
  const std::int64_t n = synth::NoiseSpacing(freq);
  const std::uint64_t d = static_cast<std::uint64_t>(n < 0 ? -n : n);
  if (d <= 1) return NoBurst;  // n of 0, 1 or -1 never bursts
  return ~std::uint64_t{0} / d + 1;
}

const float* PassDraws::Levels::For(const PassInput::Osc& o) {
  if (ready && std::memcmp(&settings, &o, sizeof o) == 0) return values.get();
  synth::OscillatorLevels(o.Freq, o.Ampl, o.Phase, o.Wave, o.Value, values.get(), PassSteps);
  settings = o;
  ready = true;
  return values.get();
}

PassDraws::PassDraws() : plan_{} {
  for (Levels& l : levels_) l.values = std::make_unique<float[]>(PassSteps);
  plan_.codes = std::make_unique<std::uint64_t[]>(PassSteps);
}

const std::uint64_t* PassDraws::PlanFor(const PassInput& in) {
  PassInput key = in;
  key.random = 0;
  if (plan_.ready && plan_.key == key) return plan_.codes.get();
  const PassInput::Osc& osc = in.osc[0];
  const float* levels[3] = {};
  for (int f = 0; f < 3; ++f) {
    const PassInput::Osc& m = in.osc[Followed[f]];
    if (synth::Acts(m.Ampl, m.Freq)) levels[f] = levels_[f].For(m);
  }
  // Neighbouring steps mostly share a spacing: its code is worked out once.
  std::int64_t last_n = 0;
  std::uint64_t last_code = NoBurst;
  for (int t = 0; t < PassSteps; ++t) {
    float ampl = osc.Ampl, freq = osc.Freq;
    if (levels[0]) ampl = synth::Modulated(ampl, levels[0][t]);
    if (levels[1]) freq = synth::Modulated(freq, levels[1][t]);
    if (levels[2]) freq = synth::Modulated(freq, levels[2][t]);
    if (ampl == 0) {
      plan_.codes[t] = NoDraw;
      continue;
    }
    const std::int64_t n = synth::NoiseSpacing(freq);
    if (n != last_n) {
      last_code = CodeFor(ampl, freq);
      last_n = n;
    }
    plan_.codes[t] = last_code;
  }
  plan_.key = key;
  plan_.ready = true;
  return plan_.codes.get();
}

void PassDraws::Advance(const PassInput& in, synth::RandomSource& random) {
  if (!in.HasNoise()) return;
  const PassInput::Osc* o = in.osc;
  const bool osc_noise = o[0].Wave == WaveNoise;
  bool follows = false, follows_noise = false;
  for (int j : Followed) {
    const bool acts = synth::Acts(o[j].Ampl, o[j].Freq);
    follows = follows || (osc_noise && acts);
    follows_noise = follows_noise || (osc_noise && acts && o[j].Wave == WaveNoise);
  }
  if (follows_noise) {
    // The noise values themselves decide OSC1's draws: the voice in full.
    random.State = DrawScope(in, nullptr).random;  // the pass without its picture
    return;
  }
  // The modulators' codes, in the voice's order (LFO4 first), then OSC1's.
  std::uint64_t codes[synth::OscillatorCount];
  int count = 0;
  for (int j = synth::OscillatorCount - 1; j >= 1; --j)
    if (o[j].Wave == WaveNoise) codes[count++] = CodeFor(o[j].Ampl, o[j].Freq);
  const std::uint64_t* plan = osc_noise && follows ? PlanFor(in) : nullptr;
  const std::uint64_t steady = osc_noise && !follows ? CodeFor(o[0].Ampl, o[0].Freq) : NoDraw;
  for (int t = 0; t < PassSteps; ++t) {
    for (int c = 0; c < count; ++c) Draw(codes[c], random);
    Draw(plan ? plan[t] : steady, random);
  }
}

}  // namespace scope
