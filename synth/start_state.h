// The voice as the synthesiser starts: every setting at its start value in
// the settings table (OSC1 a pulse at note 58, 440 Hz, amplitude 1; the
// four modulators sines with amplitude 1 and frequency 0, so all four are
// off; every phase 1.0; every waveform counter 0), Pos 0, and the effective
// fields equal to the settings. The live program and the offline renderer
// both start from here.
#pragma once

#include "synth/voice.h"

namespace synth {

void SetStartState(SynthState& s);

}  // namespace synth
