#include "scope/pass_draws.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scope/scope.h"
#include "synth/voice_block.h"
#include "synth/wave.h"

namespace scope {

namespace {

using synth::OscillatorCount;
using synth::RandomSource;
using synth::WaveNoise;

// The modulators whose levels OSC1's noise follows: LFO1 (its amplitude),
// LFO2 and LFO4 (its frequency), where they act.
constexpr int Followed[3] = {1, 2, 4};

std::uint32_t Next(std::uint32_t state) { return state * RandomSource::Multiplier + RandomSource::Increment; }

// Whether the draw that left `state` starts a burst for `code` (not NoDraw).
// k - 1 (k >= 1) is a multiple of d exactly when (k - 1) * c < c modulo
// 2^32, c being 2^32 / d rounded up: exact for k below 2^15 and d below
// 2^15; k = 0 gives -c, never below c for d >= 2; NoBurst (0) never holds.
bool Bursts(std::uint32_t state, std::uint32_t code) { return PassDraws::BurstsAfter(state, code); }

// The generator's state 1 to Lanes steps on from any state s: mul * s + add.
constexpr int Lanes = 8;
struct Jumps {
  std::uint32_t mul[Lanes], add[Lanes];
};
constexpr Jumps MakeJumps() {
  Jumps j{};
  std::uint32_t mul = 1, add = 0;
  for (int l = 0; l < Lanes; ++l) {
    mul *= RandomSource::Multiplier;
    add = add * RandomSource::Multiplier + RandomSource::Increment;
    j.mul[l] = mul;
    j.add[l] = add;
  }
  return j;
}
constexpr Jumps Jump = MakeJumps();

// Takes the draws of the slots codes[0 .. n) from `state`, a burst's
// second draw included, until a slot marked in `stop` bursts: returns its
// index, `state` left after its first draw; or n, `state` left after them
// all. The next eight states hang on this one alone, so they are worked out
// side by side, not in a chain: the chain is one jump of eight steps, or of
// as many as lead to a burst.
int RunPlain(const std::uint32_t* codes, const std::uint8_t* stop, int n, std::uint32_t& state) {
  std::uint32_t s = state;
  int i = 0;
  while (i + Lanes <= n) {
    int l = 0;
    while (l < Lanes && !Bursts(Jump.mul[l] * s + Jump.add[l], codes[i + l])) ++l;
    if (l == Lanes) {
      s = Jump.mul[Lanes - 1] * s + Jump.add[Lanes - 1];
      i += Lanes;
      continue;
    }
    s = Jump.mul[l] * s + Jump.add[l];
    if (stop[i + l]) {
      state = s;
      return i + l;
    }
    s = Next(s);
    i += l + 1;
  }
  for (; i < n; ++i) {
    s = Next(s);
    if (!Bursts(s, codes[i])) continue;
    if (stop[i]) break;
    s = Next(s);
  }
  state = s;
  return i;
}

#if defined(__x86_64__)
// The same with the eight lanes in one AVX2 vector. The draws' states do not
// hang on the bursts, only which slot takes which draw: a burst's second
// draw shifts the later slots one lane on. So the lanes after a burst are
// tested again against the codes one slot back, without new states, up to
// Shifts bursts in the eight lanes; the codes are read up to Shifts - 1
// slots before `codes` (see Front).
constexpr int Shifts = 4;

// The lanes whose draw k (k1 holding k - 1) starts a burst for codes[lane].
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned Hits(__m256i k1, const std::uint32_t* codes) {
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));  // unsigned order as signed
  const __m256i code = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes));
  const __m256i product = _mm256_mullo_epi32(k1, code);
  const __m256i hit = _mm256_cmpgt_epi32(_mm256_xor_si256(code, sign), _mm256_xor_si256(product, sign));
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
}

[[gnu::target("avx2")]] int RunAvx2(const std::uint32_t* codes, const std::uint8_t* stop, int n, std::uint32_t& state) {
  const __m256i mul = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Jump.mul));
  const __m256i add = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Jump.add));
  const __m256i draw = _mm256_set1_epi32(0x7fff), one = _mm256_set1_epi32(1);
  std::uint32_t s = state;
  int i = 0;
  while (i + Lanes <= n) {
    const __m256i next = _mm256_add_epi32(_mm256_mullo_epi32(mul, _mm256_set1_epi32(static_cast<int>(s))), add);
    const __m256i k1 = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(next, 16), draw), one);
    int lane = 0, shift = 0;  // the lanes taken, the bursts among them
    unsigned mask = Hits(k1, codes + i);
    while (true) {
      mask &= ~0u << lane;
      if (mask == 0) {
        lane = Lanes;
        break;
      }
      const int l = __builtin_ctz(mask);
      if (stop[i + l - shift]) {
        state = Jump.mul[l] * s + Jump.add[l];
        return i + l - shift;
      }
      lane = l + 2;
      if (++shift == Shifts || lane >= Lanes) break;
      mask = Hits(k1, codes + i - shift);
    }
    i += lane - shift;
    s = lane > Lanes ? Next(Jump.mul[Lanes - 1] * s + Jump.add[Lanes - 1])
                     : Jump.mul[lane - 1] * s + Jump.add[lane - 1];
  }
  state = s;
  return i + RunPlain(codes + i, stop + i, n - i, state);
}

#endif

int Run(const std::uint32_t* codes, const std::uint8_t* stop, int n, std::uint32_t& state) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return RunAvx2(codes, stop, n, state);
#endif
  return RunPlain(codes, stop, n, state);
}

// Codes held before the first slot, read but never used by the vector walk.
constexpr int Front = 4;
#if defined(__x86_64__)
static_assert(Front >= Shifts - 1);
#endif

// Slots a window of the fixed pattern holds: a multiple of every count of
// slots a step can have (1 to 5).
constexpr int Window = 120;

}  // namespace

struct PassDraws::Layout {
  const PassInput* in = nullptr;
  // The noise modulators that draw (amplitude not 0), in the voice's order
  // (LFO4 first), and their fixed codes.
  int mods = 0;
  int kind[OscillatorCount] = {};
  std::uint32_t code[OscillatorCount] = {};
  bool osc = false;  // OSC1 plays noise: its slot follows the modulators'
  // By oscillator index (1, 2, 4): the modulators OSC1 follows, and for each
  // that plays noise its rest level, for each other its levels.
  bool acts[OscillatorCount] = {};
  bool noise[OscillatorCount] = {};
  float rest[OscillatorCount] = {};
  const float* levels[OscillatorCount] = {};
  bool planned = false;           // OSC1's code changes from step to step (plan_)
  std::uint32_t steady = NoDraw;  // otherwise OSC1's code at every step without a burst

  // OSC1's code where the followed modulators stand at `value`.
  std::uint32_t OscCode(const float value[OscillatorCount]) const {
    const PassInput::Osc& o = in->osc[0];
    float ampl = o.Ampl, freq = o.Freq;
    if (acts[1]) ampl = synth::Modulated(ampl, value[1]);
    if (acts[2]) freq = synth::Modulated(freq, value[2]);
    if (acts[4]) freq = synth::Modulated(freq, value[4]);
    return CodeFor(ampl, freq);
  }
  // A followed modulator's level at step t between its bursts.
  float Level(int j, int t) const { return noise[j] ? rest[j] : levels[j] ? levels[j][t] : 0.0f; }
};

namespace {

// Whether LFO1's levels decide none of OSC1's draws: they decide only
// whether OSC1's amplitude `ampl` is 0. For |ampl| of at least 1e-30 (or
// not finite), ampl * v + ampl is 0 only for v exactly -1 (both floats, the
// product exact in double, the sum at least |ampl| 2^-24, beyond float's
// smallest normal); a sine or a pulse of an amplitude below 1 in size never
// reaches -1.
bool NeverSilences(const PassInput::Osc& lfo1, float ampl) {
  const bool sine = lfo1.Wave == synth::WaveSine || lfo1.Wave == synth::WavePulse;
  return sine && std::fabs(lfo1.Ampl) < 1.0f && !(std::fabs(ampl) < 1e-30f);
}

}  // namespace

std::uint32_t PassDraws::CodeFor(float ampl, float freq) {
  if (ampl == 0) return NoDraw;
  const std::int64_t n = synth::NoiseSpacing(freq);
  const std::int64_t d = n < 0 ? -n : n;
  if (d <= 1) return NoBurst;  // n of 0, 1 or -1 never bursts
  // k - 1 never passes 32766: a wider spacing bursts at k = 1 alone, as 32767 does.
  return static_cast<std::uint32_t>(0xFFFFFFFFu / static_cast<std::uint32_t>(std::min<std::int64_t>(d, 32767)) + 1);
}

const float* PassDraws::Levels::For(const PassInput::Osc& o) {
  if (ready && std::memcmp(&settings, &o, sizeof o) == 0) return values.get();
  const bool ramp = o.Wave == synth::WaveRamp || o.Wave == synth::WaveRampShifted;
  if (ramp && o.Freq != 0) {
    // The positions from 0 as the modulator ticks them (a frequency not 0
    // never stands still).
    if (!pos_ready || std::memcmp(&pos_freq, &o.Freq, sizeof o.Freq) != 0) {
      float p = 0.0f;
      for (int t = 0; t < PassSteps; ++t) pos[t] = p = synth::Advance(p, o.Freq);
      pos_freq = o.Freq;
      pos_ready = true;
    }
    float* v = values.get();
    const float a = o.Ampl;
    if (o.Wave == synth::WaveRamp)
      for (int t = 0; t < PassSteps; ++t) v[t] = synth::RampLevel(pos[t], a);
    else
      for (int t = 0; t < PassSteps; ++t) v[t] = synth::ShiftedRampLevel(pos[t], a);
  } else {
    synth::OscillatorLevels(o.Freq, o.Ampl, o.Phase, o.Wave, o.Value, values.get(), PassSteps);
  }
  settings = o;
  ready = true;
  return values.get();
}

PassDraws::PassDraws() : plan_{} {
  for (Levels& l : levels_) {
    l.values = std::make_unique<float[]>(PassSteps);
    l.pos = std::make_unique<float[]>(PassSteps);
  }
  spacing_.code = std::make_unique<std::uint32_t[]>(PassSteps);
  plan_.silent = std::make_unique<std::uint8_t[]>(PassSteps);
  plan_.slots = std::make_unique<std::uint32_t[]>(Front + static_cast<std::size_t>(OscillatorCount) * PassSteps);
  plan_.followed = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(OscillatorCount) * PassSteps);
  plan_.start = std::make_unique<std::uint32_t[]>(PassSteps + 1);
  silent_ = std::make_unique<std::uint8_t[]>(PassSteps);
}

bool PassDraws::SpacingFor(const PassInput& in, const Layout& l) {
  PassInput key = in;
  key.random = 0;
  key.osc[0].Ampl = 0;
  key.osc[1] = {};
  key.osc[3] = {};
  if (spacing_.ready && spacing_.key == key) return false;
  // Neighbouring steps mostly share a spacing: its code is worked out once.
  std::int64_t last_n = 0;
  std::uint32_t last_code = NoBurst;
  // Each followed modulator's levels, or its rest level at every step.
  const float* level[OscillatorCount] = {};
  float steady[OscillatorCount] = {};
  for (int j : Followed) {
    level[j] = l.noise[j] ? nullptr : l.levels[j];
    steady[j] = l.rest[j];
  }
  const float f = in.osc[0].Freq;
  std::uint32_t* code = spacing_.code.get();
  for (int t = 0; t < PassSteps; ++t) {
    float freq = f;
    if (l.acts[2]) freq = synth::Modulated(freq, level[2] ? level[2][t] : steady[2]);
    if (l.acts[4]) freq = synth::Modulated(freq, level[4] ? level[4][t] : steady[4]);
    const std::int64_t n = synth::NoiseSpacing(freq);
    if (n != last_n) {
      last_code = CodeFor(1.0f, freq);
      last_n = n;
    }
    code[t] = last_code;
  }
  spacing_.key = key;
  spacing_.ready = true;
  return true;
}

void PassDraws::PlanFor(const PassInput& in, const Layout& l) {
  const bool spaced = SpacingFor(in, l);
  // The steps where OSC1's amplitude is 0: it draws nothing there.
  std::uint8_t* silent = silent_.get();
  const float a = in.osc[0].Ampl;
  if (l.acts[1] && !l.noise[1]) {
    const float* v = l.levels[1];
    for (int t = 0; t < PassSteps; ++t) silent[t] = synth::Modulated(a, v[t]) == 0;
  } else {
    const float ampl = l.acts[1] ? synth::Modulated(a, l.rest[1]) : a;
    std::memset(silent, ampl == 0, PassSteps);
  }
  bool same = plan_.ready && !spaced && plan_.mods == l.mods && std::memcmp(plan_.silent.get(), silent, PassSteps) == 0;
  for (int s = 0; same && s < l.mods; ++s) same = plan_.code[s] == l.code[s] && plan_.follow[s] == l.noise[l.kind[s]];
  if (same) return;
  std::swap(plan_.silent, silent_);
  plan_.mods = l.mods;
  for (int s = 0; s < l.mods; ++s) {
    plan_.code[s] = l.code[s];
    plan_.follow[s] = l.noise[l.kind[s]];
  }
  std::uint32_t* slots = plan_.slots.get() + Front;
  std::uint8_t* followed = plan_.followed.get();
  const std::uint32_t* code = spacing_.code.get();
  silent = plan_.silent.get();
  std::uint32_t at = 0;
  for (int t = 0; t < PassSteps; ++t) {
    plan_.start[t] = at;
    for (int s = 0; s < l.mods; ++s) {
      followed[at] = plan_.follow[s];
      slots[at++] = plan_.code[s];
    }
    if (silent[t]) continue;
    followed[at] = false;
    slots[at++] = code[t];
  }
  plan_.start[PassSteps] = at;
  plan_.ready = true;
}

void PassDraws::FinishStep(const Layout& l, int t, int off, std::uint32_t& state) const {
  state = Next(state);        // the burst's second draw
  if (off >= l.mods) return;  // OSC1's own: the step ends with it
  float value[OscillatorCount] = {};
  for (int j : Followed)
    if (l.acts[j]) value[j] = l.Level(j, t);
  const PassInput::Osc* o = l.in->osc;
  if (l.noise[l.kind[off]])
    value[l.kind[off]] = synth::NoiseBurstLevel(o[l.kind[off]].Ampl, RandomSource::DrawOf(state));
  for (int s = off + 1; s < l.mods; ++s) {
    state = Next(state);
    if (!Bursts(state, l.code[s])) continue;
    state = Next(state);
    if (l.noise[l.kind[s]]) value[l.kind[s]] = synth::NoiseBurstLevel(o[l.kind[s]].Ampl, RandomSource::DrawOf(state));
  }
  if (!l.osc) return;
  const std::uint32_t code = l.OscCode(value);
  if (code == NoDraw) return;
  state = Next(state);
  if (Bursts(state, code)) state = Next(state);
}

void PassDraws::Walk(const Layout& l, std::uint32_t& state) {
  if (l.planned) {
    const std::uint32_t* slots = plan_.slots.get() + Front;
    const std::uint32_t* start = plan_.start.get();
    const auto end = static_cast<int>(start[PassSteps]);
    const std::uint8_t* followed = plan_.followed.get();
    for (int i = 0; i < end;) {
      i += Run(slots + i, followed + i, end - i, state);
      if (i == end) break;
      // The step the burst falls in: the last whose first slot is i or before.
      const int t =
          static_cast<int>(std::upper_bound(start, start + PassSteps + 1, static_cast<std::uint32_t>(i)) - start) - 1;
      FinishStep(l, t, i - static_cast<int>(start[t]), state);
      i = static_cast<int>(start[t + 1]);
    }
    return;
  }
  // The same slots every step: the pattern repeated over two windows.
  const int per_step = l.mods + (l.steady != NoDraw ? 1 : 0);
  if (per_step == 0) return;
  std::uint32_t front_and_pattern[Front + 2 * Window] = {};
  std::uint32_t* pattern = front_and_pattern + Front;
  std::uint8_t followed[2 * Window];
  for (int i = 0; i < 2 * Window; ++i) {
    const int s = i % per_step;
    pattern[i] = s < l.mods ? l.code[s] : l.steady;
    followed[i] = s < l.mods && l.noise[l.kind[s]];
  }
  const int end = per_step * PassSteps;
  for (int i = 0; i < end;) {
    const int n = std::min(Window, end - i);
    const int b = Run(pattern + i % Window, followed + i % Window, n, state);
    i += b;
    if (b == n) continue;
    const int t = i / per_step;
    FinishStep(l, t, i - t * per_step, state);
    i = (t + 1) * per_step;
  }
}

void PassDraws::Advance(const PassInput& in, synth::RandomSource& random) {
  if (!in.HasNoise()) return;
  const PassInput::Osc* o = in.osc;
  Layout l;
  l.in = &in;
  l.osc = o[0].Wave == WaveNoise;
  for (int j = OscillatorCount - 1; j >= 1; --j)
    if (o[j].Wave == WaveNoise && o[j].Ampl != 0) {
      l.kind[l.mods] = j;
      l.code[l.mods++] = CodeFor(o[j].Ampl, o[j].Freq);
    }
  for (int f = 0; f < 3; ++f) {
    const int j = Followed[f];
    if (!l.osc || !synth::Acts(o[j].Ampl, o[j].Freq)) continue;
    if (j == 1 && NeverSilences(o[1], o[0].Ampl)) continue;
    l.acts[j] = true;
    if (o[j].Wave == WaveNoise) {
      l.noise[j] = true;
      l.rest[j] = synth::NoiseRestLevel(o[j].Ampl);
    } else {
      l.levels[j] = levels_[f].For(o[j]);
      l.planned = true;
    }
  }
  if (l.planned) {
    PlanFor(in, l);
  } else if (l.osc) {
    float value[OscillatorCount] = {};
    for (int j : Followed) value[j] = l.rest[j];
    l.steady = l.OscCode(value);
  }
  std::uint32_t state = random.State;
  Walk(l, state);
  random.State = state;
}

}  // namespace scope
