/*
 * Puts a Readout in the state of a voice that has not played yet, and works out the OSC1 frequency
 * that the read-out shows.
 */
#include "synth/readout.h"

#include "synth/voice.h"

namespace synth {

Readout::Readout(const Settings& s) { Reset(s); }

void Readout::Reset(const Settings& s) {
  Freq = StartFrequency();
  Restarts = s.Restarts;
  for (int i = 0; i < OscillatorCount; ++i) {
    const OscillatorSettings& o = s.Oscillator(i);
    // OSC1's effective frequency comes from the start note, not from its setting.
    osc[i].AFreq = i == 0 ? float(Freq) : float(o.Freq);
    osc[i].AAmpl = o.Ampl;
    osc[i].APhase = o.Phase;
  }
}

float ShownFrequency(const Settings& s, const Readout& r) {
  const std::uint32_t restarts = r.Restarts;
  // A restart requested since the last block (the counts differ) means the next block starts from
  // the start note's frequency.
  return ClampedFrequency(s.Restarts != restarts ? StartFrequency() : float(r.Freq));
}

}  // namespace synth
