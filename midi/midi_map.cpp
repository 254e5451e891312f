#include "midi/midi_map.h"

namespace midi {

namespace {
constexpr ControllerTarget Controllers[] = {
    {7, 0, false, 0.01}, {20, 1, true, 0.5},   {21, 1, false, 0.01}, {22, 2, true, 0.1},   {23, 2, false, 0.01},
    {24, 3, true, 1.0},  {25, 3, false, 0.01}, {26, 4, true, 1.0},   {27, 4, false, 0.01},
};

}  // namespace

const ControllerTarget* TargetOf(std::uint8_t number) {
  for (const ControllerTarget& c : Controllers)
    if (c.number == number) return &c;
  return nullptr;
}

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
