#include "midi/midi_parser.h"

namespace midi {

namespace {

// Data bytes a channel message takes, by its status's high nibble.
int DataBytes(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:  // program change
    case 0xD0:  // channel pressure
      return 1;
    default:
      return 2;
  }
}

}  // namespace

bool MidiParser::Byte(std::uint8_t byte, MidiMessage& out) {
  if (byte >= 0xF8) return false;  // real-time bytes may come anywhere, even inside a message
  if (byte == 0xF0) {
    in_sysex_ = true;
    status_ = 0;
    return false;
  }
  if (byte >= 0xF1) {  // system common (and the end of an exclusive) ends running status
    in_sysex_ = false;
    status_ = 0;
    return false;
  }
  if (byte >= 0x80) {  // a new status: whatever was half read is dropped
    in_sysex_ = false;
    status_ = byte;
    have_ = 0;
    return false;
  }
  if (in_sysex_ || status_ == 0) return false;  // data with no status to belong to
  data_[have_++] = byte;
  if (have_ < DataBytes(status_)) return false;
  have_ = 0;  // running status: the next data bytes start another message
  out = MidiMessage{};
  out.a = data_[0];
  out.b = data_[1];
  switch (status_ & 0xF0) {
    case 0x90:
      out.kind = out.b > 0 ? MidiMessage::NoteOn : MidiMessage::NoteOff;
      break;
    case 0x80:
      out.kind = MidiMessage::NoteOff;
      break;
    case 0xC0:
      out.kind = MidiMessage::ProgramChange;
      out.b = 0;
      break;
    case 0xB0:
      out.kind = MidiMessage::Controller;
      break;
    case 0xE0:
      out.kind = MidiMessage::PitchBend;
      break;
    default:
      out.kind = MidiMessage::Other;
  }
  return true;
}

}  // namespace midi
