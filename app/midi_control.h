// MIDI as another keyboard: the bytes a MIDI port delivers, read into
// messages (running status, real-time bytes and system exclusive handled,
// a status byte ending one left open without its F7;
// a truncated or malformed message dropped), and the messages applied to
// the voice on the control thread as keys are:
//
//   note-on, velocity above 0   Note = MIDI note - 11 (MIDI 69, A 440 Hz, is note 58)
//   note-off                    nothing: the voice sounds on, as with the keys
//   program change 0 to 4       OSC1's waveform 1 to 5, through its counter
//   controller 7                OSC1 amplitude = value x 0.01
//   controllers 20 and 21       LFO1 frequency = value x 0.5 Hz, amplitude = value x 0.01
//   controllers 22 and 23       LFO2 frequency = value x 0.1 Hz, amplitude = value x 0.01
//   controllers 24 and 25       LFO3 frequency = value x 1 Hz, amplitude = value x 0.01
//   controllers 26 and 27       LFO4 frequency = value x 1 Hz, amplitude = value x 0.01
//
// A controller's value (0 to 127) counts the key's own steps from 0, so a
// knob reaches every value the keys reach. Every channel is listened to.
// Anything else is ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "synth/voice.h"

namespace app {

struct MidiMessage {
  enum Kind : std::uint8_t { NoteOn, NoteOff, ProgramChange, Controller, Other };
  Kind kind = Other;
  std::uint8_t a = 0;  // note, program or controller number
  std::uint8_t b = 0;  // velocity or controller value
};

// Reads MIDI bytes into messages, across calls, as a MIDI cable would
// deliver them.
class MidiParser {
 public:
  // Calls `take(message)` for each complete channel message in `bytes`.
  template <typename Take>
  void Feed(const std::uint8_t* bytes, std::size_t count, Take take) {
    for (std::size_t i = 0; i < count; ++i) {
      MidiMessage m;
      if (Byte(bytes[i], m)) take(m);
    }
  }

 private:
  bool Byte(std::uint8_t byte, MidiMessage& out);

  std::uint8_t status_ = 0;  // running status; 0 for none
  std::uint8_t data_[2] = {};
  int have_ = 0;  // data bytes gathered for status_
  bool in_sysex_ = false;
};

// Whether `m` is one that ApplyMidi acts on in some state: a note-on, a
// program change 0 to 4, a controller of the table. Anything else changes
// nothing and is not worth queueing.
bool MayChangeSomething(const MidiMessage& m);

// Applies one message as the keys would; true when it did something, and
// the read-out should follow.
bool ApplyMidi(synth::SynthState& s, const MidiMessage& m);

}  // namespace app
