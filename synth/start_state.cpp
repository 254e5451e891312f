#include "synth/start_state.h"

#include "settings/setting_table.h"
#include "synth/setting_values.h"

namespace synth {

void SetStartState(SynthState& s) {
  for (Oscillator* o : s.All()) *o = Oscillator();
  for (const settings::Setting& row : settings::Table) SetSetting(s, row, row.start);
  s.OSC1.Freq = NoteFrequency(s.Note);  // 440 Hz: the start note's, before any step
  for (Oscillator* o : s.All()) o->LoadActual();
}

}  // namespace synth
