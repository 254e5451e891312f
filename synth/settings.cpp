#include "synth/settings.h"

#include "synth/setting_values.h"

namespace synth {

Settings::Settings() {
  WaveCounters counters{};
  for (const settings::Setting& row : settings::Table) SetSetting(*this, counters, row, row.start);
}

void CopySettings(const Settings& from, Settings& to) {
  to.Note = from.Note;
  for (int i = 0; i < OscillatorCount; ++i) {
    const OscillatorSettings& a = from.Oscillator(i);
    OscillatorSettings& b = to.Oscillator(i);
    b.Freq = a.Freq;
    b.Ampl = a.Ampl;
    b.Phase = a.Phase;
    b.Wave = a.Wave;
  }
}

}  // namespace synth
