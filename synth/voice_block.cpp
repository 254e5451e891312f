#include "synth/voice_block.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "synth/exact_sines.h"
#include "synth/wave.h"

namespace synth {

namespace {

constexpr int Chunk = 256;  // steps computed together; the arrays live on the stack

// One oscillator as the block reads it at its start.
struct Read {
  float freq, ampl, phase;
  std::int32_t wave;
  float pos, value;
  double rate;  // steps a second
};

bool HasSine(std::int32_t wave) { return wave == WaveSine || wave == WavePulse; }

// The levels of `count` steps of a wave from positions and arguments
// already worked out; sines are taken together.
void Levels(std::int32_t wave, const float* pos, const double* arg, const float* ampl, float* level, int count,
            float last) {
  switch (wave) {
    case WaveSine:
      SineLevels(arg, ampl, level, count);
      break;
    case WavePulse:
      PulseLevels(arg, ampl, level, count);
      break;
    case WaveRamp:
      for (int t = 0; t < count; ++t) level[t] = RampLevel(pos[t], ampl[t]);
      break;
    case WaveRampShifted:
      for (int t = 0; t < count; ++t) level[t] = ShiftedRampLevel(pos[t], ampl[t]);
      break;
    default:
      std::fill(level, level + count, last);  // an unknown code keeps the last Value
  }
}

// The level of one step, as Tick computes it (noise aside).
float LevelAt(const Read& o, float pos, float ampl, float phase) {
  switch (o.wave) {
    case WaveSine:
      return SineLevel(std::sin(SineArgument(pos, phase)), ampl);
    case WavePulse:
      return PulseLevel(std::sin(SineArgument(pos, phase)), ampl);
    case WaveRamp:
      return RampLevel(pos, ampl);
    case WaveRampShifted:
      return ShiftedRampLevel(pos, ampl);
    default:
      return o.value;
  }
}

// A frequency of 0 leaves Pos where it is (unless it lies beyond 1.0).
bool Standing(const Read& o) { return o.freq == 0 && Advance(o.pos, 0.0f) == o.pos; }

// A modulator over `count` steps: its Pos moves on; its values are worked
// out into `level` unless it is null. The sine's argument is worked out
// beside the phase's chain, in the time the chain's own step takes anyway.
void RunModulator(Read& o, float* level, int count) {
  if (Standing(o)) {
    // Standing still: one value for every step.
    if (level && o.wave != WaveNoise) std::fill(level, level + count, LevelAt(o, o.pos, o.ampl, o.phase));
    return;
  }
  float pos[Chunk], ampl[Chunk];
  double arg[Chunk];
  float p = o.pos;
  for (int t = 0; t < count; ++t) {
    pos[t] = p = Advance(p, o.freq, o.rate);
    arg[t] = SineArgument(p, o.phase);
  }
  o.pos = p;
  if (!level || o.wave == WaveNoise) return;
  std::fill(ampl, ampl + count, o.ampl);
  Levels(o.wave, pos, arg, ampl, level, count, o.value);
}

}  // namespace

void OscillatorLevels(float freq, float ampl, float phase, std::int32_t wave, float value, float* level, int steps) {
  Read o{freq, ampl, phase, wave, 0.0f, value, SampleRate};
  for (int start = 0; start < steps; start += Chunk) RunModulator(o, level + start, std::min(Chunk, steps - start));
}

void RenderVoice(const Settings& s, VoiceState& v, float* out, int steps, const VoiceTrace* trace) {
  if (steps <= 0) return;
  TakeRequests(s, v);
  const bool withNote = v.FollowsNote;
  // Index 0 is OSC1, 1 to 4 are LFO1 to LFO4.
  Read o[OscillatorCount];
  for (int i = 0; i < OscillatorCount; ++i) {
    const OscillatorSettings& set = s.Oscillator(i);
    const Oscillator& osc = v.Oscillators(i);
    o[i] = {set.Freq, set.Ampl, set.Phase, set.Wave, osc.Pos, osc.Value, v.Rate};
  }
  o[0].freq = v.Freq;      // OSC1's: its note's, not a setting
  float freq = o[0].freq;  // a step's AFreq is the Freq before it
  const float note_freq = withNote ? v.NoteFreq(s.Note, BendOf(s)) : freq;
  bool acts[OscillatorCount] = {};
  for (int j = 1; j < OscillatorCount; ++j) acts[j] = Acts(o[j].ampl, o[j].freq);
  RandomSource& random = v.Random;
  float aampl = o[0].ampl, afreq = freq, aphase = o[0].phase;

  bool any_noise = false, needed[OscillatorCount] = {};
  for (int i = 0; i < OscillatorCount; ++i) {
    any_noise = any_noise || o[i].wave == WaveNoise;
    if (i > 0) needed[i] = acts[i] || (trace && trace->lfo[i - 1]);
  }

  for (int start = 0; start < steps; start += Chunk) {
    const int count = std::min(Chunk, steps - start);
    const bool last_chunk = start + count == steps;
    float lfo[OscillatorCount][Chunk];
    if (any_noise) {
      for (int j = 1; j < OscillatorCount; ++j) RunModulator(o[j], needed[j] ? lfo[j] : nullptr, count);
    } else {
      // The moving phase accumulators side by side: each is a serial chain,
      // and independent chains cost hardly more than one.
      float mod_pos[OscillatorCount][Chunk];
      float q[OscillatorCount];
      int moving[OscillatorCount], movers = 0;
      for (int j = 1; j < OscillatorCount; ++j) {
        q[j] = o[j].pos;
        if (!Standing(o[j])) moving[movers++] = j;
      }
      // The sine's argument is worked out beside each chain, in the time the
      // chain's own step takes anyway.
      double mod_arg[OscillatorCount][Chunk];
      if (movers == OscillatorCount - 1) {
        for (int t = 0; t < count; ++t)
          for (int j = 1; j < OscillatorCount; ++j) {
            mod_pos[j][t] = q[j] = Advance(q[j], o[j].freq, o[j].rate);
            mod_arg[j][t] = SineArgument(q[j], o[j].phase);
          }
      } else {
        for (int m = 0; m < movers; ++m) {
          const int j = moving[m];
          for (int t = 0; t < count; ++t) {
            mod_pos[j][t] = q[j] = Advance(q[j], o[j].freq, o[j].rate);
            mod_arg[j][t] = SineArgument(q[j], o[j].phase);
          }
        }
      }
      for (int j = 1; j < OscillatorCount; ++j) {
        const bool standing = Standing(o[j]);
        o[j].pos = q[j];
        if (!needed[j]) continue;
        if (standing) {  // one value for every step
          std::fill(lfo[j], lfo[j] + count, LevelAt(o[j], q[j], o[j].ampl, o[j].phase));
        } else {
          float mod_ampl[Chunk];
          std::fill(mod_ampl, mod_ampl + count, o[j].ampl);
          Levels(o[j].wave, mod_pos[j], mod_arg[j], mod_ampl, lfo[j], count, o[j].value);
        }
      }
    }

    float pos[Chunk], ampl[Chunk];
    double arg[Chunk];
    float p = o[0].pos;
    const bool osc_sine = HasSine(o[0].wave);
    if (any_noise) {
      // One step after another: the noise draws in the voice's order, then
      // OSC1's effective fields and phase.
      for (int t = 0; t < count; ++t) {
        for (int j = OscillatorCount - 1; j >= 1; --j)
          if (o[j].wave == WaveNoise) lfo[j][t] = o[j].value = NoiseLevel(o[j].ampl, o[j].freq, random);
        afreq = freq;
        if (withNote) freq = note_freq;
        aampl = o[0].ampl;
        aphase = o[0].phase;
        if (acts[1]) aampl = Modulated(aampl, lfo[1][t]);
        if (acts[2]) afreq = Modulated(afreq, lfo[2][t]);
        if (acts[3]) aphase = Modulated(aphase, lfo[3][t]);
        if (acts[4]) afreq = Modulated(afreq, lfo[4][t]);
        pos[t] = p = Advance(p, afreq, o[0].rate);
        ampl[t] = aampl;
        if (osc_sine) arg[t] = SineArgument(p, aphase);
        if (o[0].wave == WaveNoise) out[start + t] = NoiseLevel(aampl, afreq, random);
      }
    } else {
      // OSC1's phase is one chain; its effective fields, which wait on no
      // earlier step, are worked out beside it.
      const float base_ampl = o[0].ampl, base_phase = o[0].phase;
      float freqs[Chunk], phases[Chunk];
      for (int t = 0; t < count; ++t) {
        float f = freq, a = base_ampl, ph = base_phase;
        if (withNote) freq = note_freq;
        if (acts[1]) a = Modulated(a, lfo[1][t]);
        if (acts[2]) f = Modulated(f, lfo[2][t]);
        if (acts[3]) ph = Modulated(ph, lfo[3][t]);
        if (acts[4]) f = Modulated(f, lfo[4][t]);
        pos[t] = p = Advance(p, f, o[0].rate);
        arg[t] = SineArgument(p, ph);
        ampl[t] = a;
        freqs[t] = f;
        phases[t] = ph;
      }
      afreq = freqs[count - 1];
      aampl = ampl[count - 1];
      aphase = phases[count - 1];
    }
    o[0].pos = p;
    if (o[0].wave != WaveNoise) Levels(o[0].wave, pos, arg, ampl, out + start, count, o[0].value);
    if (count > 0) o[0].value = out[start + count - 1];

    for (int j = 1; j < OscillatorCount; ++j) {
      if (needed[j] && o[j].wave != WaveNoise) o[j].value = lfo[j][count - 1];
      if (trace && trace->lfo[j - 1]) std::copy(lfo[j], lfo[j] + count, trace->lfo[j - 1] + start);
    }
    // A modulator worked out nowhere still shows the value of the last step.
    if (last_chunk)
      for (int j = 1; j < OscillatorCount; ++j)
        if (!needed[j] && o[j].wave != WaveNoise) o[j].value = LevelAt(o[j], o[j].pos, o[j].ampl, o[j].phase);
  }

  for (int i = 0; i < OscillatorCount; ++i) {
    Oscillator& osc = v.Oscillators(i);
    osc.Pos = o[i].pos;
    osc.Value = o[i].value;
    osc.Wave = o[i].wave;
    osc.AFreq = o[i].freq;
    osc.AAmpl = o[i].ampl;
    osc.APhase = o[i].phase;
  }
  v.Freq = freq;
  v.OSC1.AFreq = afreq;
  v.OSC1.AAmpl = aampl;
  v.OSC1.APhase = aphase;
}

}  // namespace synth
