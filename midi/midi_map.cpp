/*
 * Decides which parsed MIDI messages are worth queueing, leaving the controller-to-setting lookup
 * to the settings table.
 */
#include "midi/midi_map.h"

namespace midi {

const settings::Setting* TargetOf(std::uint8_t number) { return settings::ForController(number); }

namespace {
bool OwnMeaning(std::uint8_t number) {
  return number == ModWheel || number == SustainPedal || number == AllSoundOff || number == ResetAllControllers ||
         number == AllNotesOff;
}
}  // namespace

bool MayChangeSomething(const MidiMessage& m) {
  switch (m.kind) {
    case MidiMessage::NoteOn:
    case MidiMessage::NoteOff:
    case MidiMessage::PitchBend:
      return true;
    case MidiMessage::ProgramChange:
      // Program numbers are unsigned, so only the upper bound is checked: with programs 0 to 4 as
      // waveforms, 5 and above are dropped.
      return m.a <= LastProgram;
    case MidiMessage::Controller:
      return TargetOf(m.a) != nullptr || OwnMeaning(m.a);
    default:
      return false;
  }
}

}  // namespace midi
