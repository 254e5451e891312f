// A row of the settings table (settings/setting_table.h) read from or
// written into a voice: the note and waveform codes and counters as whole
// numbers, the rest as the voice's 32-bit floats. Values pass as doubles,
// which hold every one of them exactly.
#pragma once

#include "settings/setting_table.h"
#include "synth/voice.h"

namespace synth {

double GetSetting(const SynthState& s, const settings::Setting& row);

// Whole-number fields take the value truncated toward zero and saturated;
// floats take it rounded to the nearest float.
void SetSetting(SynthState& s, const settings::Setting& row, double value);

}  // namespace synth
