// Oscillator: the running state of the one sound-producing element, ticked
// once per sample at the voice's rate. Frequencies in hertz, phases and Pos
// in cycles, amplitudes as plain factors.
//
// Pos runs from just above -2.0 up to 1.0: it is reduced by three, not by one,
// when it passes 1.0, so one sweep spans three base cycles. The sine does not
// jump there; the ramps fall back once per sweep (AFreq / 3 hertz).
//
// Its settings (settings.h) are loaded into the effective fields, which the
// voice's modulators then change, before each tick. Fields are 32-bit floats
// and all arithmetic is done in double, so every rounding is the one
// written. Plain values: only the thread that plays the voice touches them.
#pragma once

#include <cstdint>

#include "synth/random.h"
#include "synth/settings.h"
#include "synth/units.h"

namespace synth {

enum Waveform : std::int32_t {
  WaveSine = 1,         // sin(2pi (Pos + APhase)) * AAmpl
  WaveRamp = 2,         // Pos * AAmpl
  WaveRampShifted = 3,  // Pos * AAmpl - 0.5
  WavePulse = 4,        // three levels taken from the sine
  WaveNoise = 5,        // random bursts around -AAmpl / 2
};

class Oscillator {
 public:
  // Copies the settings into the effective fields that Tick reads.
  void LoadActual(const OscillatorSettings& s);
  // Advances one sample, `rate` samples a second, and recomputes Value;
  // noise draws from `random`.
  void Tick(RandomSource& random, double rate = SampleRate);

  float Value = 0;               // output of the last Tick
  float Pos = 0;                 // phase accumulator, cycles
  float APhase = 0;              // effective phase offset
  float AAmpl = 0;               // effective amplitude
  float AFreq = 0;               // effective frequency
  std::int32_t Wave = WaveSine;  // as last loaded

 private:
  double Sine(float pos, float phase);

  // The last sine and its inputs. A modulator that is switched off
  // (frequency 0) keeps its Pos, so its sine is not recomputed.
  bool sine_known_ = false;
  std::uint32_t sine_pos_ = 0, sine_phase_ = 0;  // bit patterns
  double sine_ = 0.0;
};

}  // namespace synth
