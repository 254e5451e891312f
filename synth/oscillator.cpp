/*
 * Copies an oscillator's settings into its effective fields, then on each Tick advances Pos and
 * works out Value for its waveform. The sine is cached on the exact bit patterns of its inputs.
 */
#include "synth/oscillator.h"

#include <bit>
#include <cmath>

#include "synth/wave.h"

namespace synth {

void Oscillator::LoadActual(const OscillatorSettings& s) {
  AFreq = s.Freq;
  APhase = s.Phase;
  AAmpl = s.Ampl;
  Wave = s.Wave;
}

void Oscillator::Tick(RandomSource& random, double rate) {
  const float freq = AFreq;
  const float ampl = AAmpl;
  // The double result is rounded once to the float Pos.
  const float pos = Advance(Pos, freq, rate);
  Pos = pos;

  switch (Wave) {
    case WaveSine:
      Value = SineLevel(Sine(pos, APhase), ampl);
      break;
    case WaveRamp:
      Value = RampLevel(pos, ampl);
      break;
    case WaveRampShifted:
      Value = ShiftedRampLevel(pos, ampl);
      break;
    case WavePulse:
      Value = PulseLevel(Sine(pos, APhase), ampl);
      break;
    case WaveNoise:
      Value = NoiseLevel(ampl, freq, random);
      break;
    default:
      break;  // an unknown code keeps the last Value
  }
}

double Oscillator::Sine(float pos, float phase) {
  const auto p = std::bit_cast<std::uint32_t>(pos);
  const auto a = std::bit_cast<std::uint32_t>(phase);
  // The first call always computes. Comparing bit patterns rather than values means +0 and -0
  // count as different inputs.
  if (!sine_known_ || p != sine_pos_ || a != sine_phase_) {
    sine_ = std::sin(SineArgument(pos, phase));
    sine_pos_ = p;
    sine_phase_ = a;
    sine_known_ = true;
  }
  return sine_;
}

}  // namespace synth
