/*
 * Builds the default settings from the settings table, and copies the settings between two
 * Settings field by field.
 */
#include "synth/settings.h"

#include "synth/setting_values.h"

namespace synth {

// Struck starts at 1, so a voice that has not been struck plays at full level. The counters are
// local and thrown away, since Settings does not hold them.
Settings::Settings() : Struck(1.0f) {
  WaveCounters counters{};
  for (const settings::Setting& row : settings::Table) SetSetting(*this, counters, row, row.start);
}

// Clamps, Restarts, Held, Struck, Wheel, Strikes and Silences are left as they are in `to`.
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
  to.Gate = from.Gate;
  to.Attack = from.Attack;
  to.Decay = from.Decay;
  to.Release = from.Release;
  to.Sustain = from.Sustain;
  to.Velocity = from.Velocity;
  to.Bend = from.Bend;
}

}  // namespace synth
