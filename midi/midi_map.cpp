#include "midi/midi_map.h"

namespace midi {

const settings::Setting* TargetOf(std::uint8_t number) { return settings::ForController(number); }

bool MayChangeSomething(const MidiMessage& m) {
  switch (m.kind) {
    case MidiMessage::NoteOn:
      return true;
    case MidiMessage::ProgramChange:
      return m.a <= LastProgram;
    case MidiMessage::Controller:
      return TargetOf(m.a) != nullptr;
    default:
      return false;
  }
}

}  // namespace midi
