// What the read-out shows besides the settings: OSC1's frequency as the
// last block left it (written by the thread that plays the voice) and each
// oscillator's effective fields as the scope's pass left them (written by
// the pass's thread). Each field has that one writer; the console and the
// labels read them. Relaxed atomics (shared.h).
#pragma once

#include <cstdint>

#include "synth/settings.h"
#include "synth/shared.h"

namespace synth {

struct Readout {
  // As a voice that has not played yet: the effective fields equal the
  // settings, OSC1's frequency the start note's.
  explicit Readout(const Settings& s = Settings());
  Readout(const Readout& other) = default;
  Readout& operator=(const Readout& other) = default;

  // The settings as loaded into a voice that has not played yet.
  void Reset(const Settings& s);

  struct Osc {
    Shared<float> AFreq, AAmpl, APhase;
  } osc[OscillatorCount];  // OSC1, LFO1 .. LFO4

  Shared<float> Freq;              // OSC1's frequency after the last block
  Shared<std::uint32_t> Restarts;  // the restarts (settings.h) carried out by then
};

// OSC1's frequency as the read-out shows it after a key: the next block's
// start, that is the last block's end with the restart and clamp that
// `s` asks for since then.
float ShownFrequency(const Settings& s, const Readout& r);

}  // namespace synth
