#include "app/midi_control.h"

#include "app/control.h"
#include "console/keyboard.h"

namespace app {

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

struct ControllerTarget {
  std::uint8_t number;
  int oscillator;  // 0 = OSC1, 1..4 = LFO1..LFO4
  bool freq;       // else amplitude
  double step;     // the keys' step
};

constexpr ControllerTarget Controllers[] = {
    {7, 0, false, 0.01}, {20, 1, true, 0.5},   {21, 1, false, 0.01}, {22, 2, true, 0.1},   {23, 2, false, 0.01},
    {24, 3, true, 1.0},  {25, 3, false, 0.01}, {26, 4, true, 1.0},   {27, 4, false, 0.01},
};

constexpr int NoteOffset = 11;  // MIDI note 69 (A, 440 Hz) is note 58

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
    default:
      out.kind = MidiMessage::Other;
  }
  return true;
}

namespace {

const ControllerTarget* TargetOf(std::uint8_t number) {
  for (const ControllerTarget& c : Controllers)
    if (c.number == number) return &c;
  return nullptr;
}

}  // namespace

bool MayChangeSomething(const MidiMessage& m) {
  switch (m.kind) {
    case MidiMessage::NoteOn:
      return true;
    case MidiMessage::ProgramChange:
      return m.a <= 4;
    case MidiMessage::Controller:
      return TargetOf(m.a) != nullptr;
    default:
      return false;
  }
}

bool ApplyMidi(synth::SynthState& s, const MidiMessage& m) {
  switch (m.kind) {
    case MidiMessage::NoteOn:
      s.Note = static_cast<std::int32_t>(m.a) - NoteOffset;
      break;
    case MidiMessage::ProgramChange:
      if (m.a > 4) return false;
      s.TypeCounter[0] = m.a + 1;
      break;
    case MidiMessage::Controller: {
      const ControllerTarget* target = TargetOf(m.a);
      if (!target) return false;
      synth::Oscillator& o = *s.Oscillators(target->oscillator);
      (target->freq ? o.Freq : o.Ampl) = static_cast<float>(target->step * m.b);
      break;
    }
    default:
      return false;
  }
  ApplyKey(s, console::NoKey);  // the counters, waveforms and clamp, as after every key
  return true;
}

}  // namespace app
