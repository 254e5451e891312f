// MIDI bytes read into messages, as a MIDI cable delivers them: running
// status, real-time bytes and system exclusive handled, a status byte
// ending one left open without its F7, a truncated or malformed message
// dropped. Every channel is read alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midi {
struct MidiMessage {
  enum Kind : std::uint8_t { NoteOn, NoteOff, ProgramChange, Controller, PitchBend, Other };
  Kind kind = Other;
  std::uint8_t a = 0;  // note, program or controller number; the pitch wheel's low 7 bits
  std::uint8_t b = 0;  // velocity or controller value; the pitch wheel's high 7 bits

  // The pitch wheel's position, 0 to 16383 (8192 the middle).
  int Wheel() const { return b << 7 | a; }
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

}  // namespace midi
