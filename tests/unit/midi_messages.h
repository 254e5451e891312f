// MIDI messages as the tests write them.
#pragma once

#include <cstdint>

#include "midi/midi_parser.h"

inline midi::MidiMessage Message(midi::MidiMessage::Kind kind, int a, int b = 0) {
  midi::MidiMessage m;
  m.kind = kind;
  m.a = static_cast<std::uint8_t>(a);
  m.b = static_cast<std::uint8_t>(b);
  return m;
}
