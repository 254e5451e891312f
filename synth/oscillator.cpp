#include "synth/oscillator.h"

#include <bit>
#include <cmath>

#include "synth/wave.h"

namespace synth {

Oscillator::Oscillator(float ampl, float freq, std::int32_t wave) {
  Phase = 1.0f;
  Pos = 0.0f;
  Ampl = ampl;
  Freq = freq;
  APhase = Phase;
  AAmpl = ampl;
  AFreq = freq;
  Wave = wave;
}

void Oscillator::LoadActual() {
  AFreq = Freq;
  APhase = Phase;
  AAmpl = Ampl;
}

void Oscillator::Tick(RandomSource& random, double rate) {
  const float freq = AFreq;
  const float ampl = AAmpl;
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
  if (!sine_known_ || p != sine_pos_ || a != sine_phase_) {
    sine_ = std::sin(SineArgument(pos, phase));
    sine_pos_ = p;
    sine_phase_ = a;
    sine_known_ = true;
  }
  return sine_;
}

void Oscillator::PrintLine(std::FILE* out) const {
  std::fprintf(out, "Freq [%3.3f] Ampl [%3.3f] Phase [%3.3f] - AFreq [%3.3f] AAmpl [%3.3f] APhase [%3.3f]  \n",
               static_cast<double>(Freq), static_cast<double>(Ampl), static_cast<double>(Phase),
               static_cast<double>(AFreq), static_cast<double>(AAmpl), static_cast<double>(APhase));
}

}  // namespace synth
