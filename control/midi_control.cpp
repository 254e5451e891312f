#include "control/midi_control.h"

#include <algorithm>

#include "control/control.h"
#include "midi/midi_map.h"
#include "synth/setting_values.h"

namespace control {

namespace {

constexpr int SwitchOn = 64;  // a switch controller's value from which it is on

// A controller of the table: its setting, within a bounded row's maximum.
void SetFromController(synth::Settings& s, synth::WaveCounters& counters, const settings::Setting& row, int value) {
  double v = row.field == settings::Field::Gate ? (value >= SwitchOn ? 1.0 : 0.0) : row.step * value;
  if (settings::Bounded(row)) v = std::min(v, row.max);
  synth::SetSetting(s, counters, row, v);
}

// A controller with a meaning of its own (midi_map.h); false for none.
bool ApplyOwn(synth::Settings& s, Notes& notes, const midi::MidiMessage& m) {
  switch (m.a) {
    case midi::ModWheel:
      s.LFO2.Ampl = static_cast<float>(midi::ModWheelStep * m.b);
      return true;
    case midi::SustainPedal:
      notes.Pedal(s, m.b >= SwitchOn);
      return true;
    case midi::AllSoundOff:
      notes.Silence(s);
      return true;
    case midi::ResetAllControllers:
      notes.ResetControllers(s);
      return true;
    case midi::AllNotesOff:
      notes.AllOff(s);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ApplyMidi(synth::Settings& s, synth::WaveCounters& counters, Notes& notes, const midi::MidiMessage& m) {
  switch (m.kind) {
    case midi::MidiMessage::NoteOn:
      notes.Strike(s, static_cast<std::int32_t>(m.a) - midi::NoteOffset, m.b);
      break;
    case midi::MidiMessage::NoteOff:
      notes.Lift(s, static_cast<std::int32_t>(m.a) - midi::NoteOffset);
      break;
    case midi::MidiMessage::PitchBend:
      notes.Wheel(s, m.Wheel());
      break;
    case midi::MidiMessage::ProgramChange:
      if (m.a > midi::LastProgram) return false;
      counters[0] = m.a + 1;
      break;
    case midi::MidiMessage::Controller: {
      if (const settings::Setting* target = midi::TargetOf(m.a))
        SetFromController(s, counters, *target, m.b);
      else if (!ApplyOwn(s, notes, m))
        return false;
      break;
    }
    default:
      return false;
  }
  Settle(s, counters);  // the counters, waveforms and clamp, as after every key
  return true;
}

}  // namespace control
