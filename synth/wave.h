// The arithmetic of one oscillator sample, shared by the oscillator's own
// tick and the voice computed a block at a time, so that both round alike.
// Pos in cycles, frequencies in hertz, amplitudes as plain factors; every
// field a 32-bit float, every sum and product in double.
#pragma once

#include <cmath>
#include <cstdint>

#include "synth/numeric.h"
#include "synth/random.h"
#include "synth/units.h"

namespace synth {

// The cycle constant falls just short of 2 pi on purpose: the scope's flat
// traces sit one row above the centre line because of it.
inline constexpr double Cycle = 6.2831853;

// Pos after one tick at `freq`, `rate` ticks a second: reduced by three once
// it passes 1.0, so one sweep spans three cycles. A frequency that overflowed would leave Pos
// infinite or NaN for good; the sweep restarts instead, so the voice plays
// again once the frequency is back in range.
inline float Advance(float pos, float freq, double rate = SampleRate) {
  float next = static_cast<float>(static_cast<double>(pos) + static_cast<double>(freq) / rate);
  if (next > 1.0) next = static_cast<float>(static_cast<double>(next) - 3.0f);
  return std::isfinite(next) ? next : 0.0f;
}

// The argument whose sine the sine and pulse waveforms take.
inline double SineArgument(float pos, float phase) {
  return Cycle * (static_cast<double>(pos) + static_cast<double>(phase));
}

inline float SineLevel(double sine, float ampl) { return static_cast<float>(sine * static_cast<double>(ampl)); }

// Four separate tests, each on what the previous one left: with an amplitude
// of at most 0.5 the positive plateau is caught by the second and reads 0.
inline float PulseLevel(double sine, float ampl) {
  float v = static_cast<float>(sine * 1.0);
  if (v > 0.5) v = static_cast<float>(1.0 * ampl);
  if (v <= 0.5 && v >= 0) v = 0.0f;
  if (v < 0 && v >= -0.5) v = 0.0f;
  if (v < -0.5) v = static_cast<float>(-1.0 * ampl);
  return v;
}

inline float RampLevel(float pos, float ampl) { return static_cast<float>(static_cast<double>(pos) * ampl); }
inline float ShiftedRampLevel(float pos, float ampl) {
  return static_cast<float>(static_cast<double>(pos) * ampl - 0.5);
}

// The divisor that decides how often noise bursts: trunc(freq - 439) + 1.
// 0 never bursts (the rule has no result there), nor do 1 and -1.
inline std::int64_t NoiseSpacing(float freq) {
  return std::int64_t{TruncSaturate32(static_cast<double>(freq) - 439.0f)} + 1;
}

// Whether a draw k starts a burst at spacing n.
inline bool NoiseBursts(std::int64_t k, std::int64_t n) { return n != 0 && k % n == 1; }

// The m of a noise burst's height k2 % m.
inline std::int64_t NoiseHeights(float ampl) {
  return std::int64_t{TruncSaturate32(static_cast<double>(ampl) * 100.0f)} + 111;
}

// A noise burst's height r from its second draw k2.
inline float NoiseBurst(float ampl, std::int64_t k2) {
  const std::int64_t m = NoiseHeights(ampl);
  return m != 0 ? static_cast<float>(k2 % m) : 0.0f;
}

// The noise's level for a burst of height r, 0 between bursts.
inline float NoiseLevelOf(float ampl, float r) {
  return static_cast<float>((static_cast<double>(r) - 50.0f * static_cast<double>(ampl)) / 100.0f);
}

// The level between bursts: -ampl / 2.
inline float NoiseRestLevel(float ampl) { return NoiseLevelOf(ampl, 0.0f); }

// The level of a burst whose second draw is k2: from 0 to about ampl / 2.
inline float NoiseBurstLevel(float ampl, std::int64_t k2) { return NoiseLevelOf(ampl, NoiseBurst(ampl, k2)); }

// Noise: between bursts the output sits at -ampl / 2; a burst comes on about
// one tick in |n|, rarer the further freq lies from 439. Draws one value, and
// a second one for a burst; none at all with an amplitude of 0.
inline float NoiseLevel(float ampl, float freq, RandomSource& random) {
  if (ampl == 0) return 0.0f;
  const std::int64_t k = random.Next();
  if (NoiseBursts(k, NoiseSpacing(freq))) return NoiseBurstLevel(ampl, random.Next());
  return NoiseRestLevel(ampl);
}

// A modulated target: target * (1 + value), written as value * target +
// target, whose rounding is the one the voice is defined by.
inline float Modulated(float target, float value) {
  const double t = target;
  return static_cast<float>(static_cast<double>(value) * t + t);
}

// A modulator acts while both its effective amplitude and frequency differ from 0.
inline bool Acts(float ampl, float freq) { return ampl != 0 && freq != 0; }

}  // namespace synth
