// A row of the settings table (settings/setting_table.h) read from or
// written into a voice's settings and the keys' counters: the note and
// waveform codes and counters as whole numbers, the rest as 32-bit floats.
// Values pass as doubles, which hold every one of them exactly.
#pragma once

#include "settings/setting_table.h"
#include "synth/settings.h"

namespace synth {

double GetSetting(const Settings& s, const WaveCounters& counters, const settings::Setting& row);

// Whole-number fields take the value truncated toward zero and saturated;
// floats take it rounded to the nearest float.
void SetSetting(Settings& s, WaveCounters& counters, const settings::Setting& row, double value);

}  // namespace synth
