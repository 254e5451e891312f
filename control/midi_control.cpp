#include "control/midi_control.h"

#include "control/control.h"
#include "midi/midi_map.h"
#include "synth/setting_values.h"

namespace control {

bool ApplyMidi(synth::Settings& s, synth::WaveCounters& counters, const midi::MidiMessage& m) {
  switch (m.kind) {
    case midi::MidiMessage::NoteOn:
      s.Note = static_cast<std::int32_t>(m.a) - midi::NoteOffset;
      break;
    case midi::MidiMessage::ProgramChange:
      if (m.a > midi::LastProgram) return false;
      counters[0] = m.a + 1;
      break;
    case midi::MidiMessage::Controller: {
      const settings::Setting* target = midi::TargetOf(m.a);
      if (!target) return false;
      synth::SetSetting(s, counters, *target, target->step * m.b);
      break;
    }
    default:
      return false;
  }
  Settle(s, counters);  // the counters, waveforms and clamp, as after every key
  return true;
}

}  // namespace control
