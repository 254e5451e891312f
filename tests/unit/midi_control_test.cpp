// MIDI read as keys: bytes into messages (running status, real-time bytes,
// system exclusive, truncated and stray bytes) and messages into the key
// effects.
#include "control/midi_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/control.h"
#include "midi/midi_map.h"
#include "midi_messages.h"

namespace {

using midi::MidiMessage;

// Turns a message into the short text the cases expect: the kind's word, then both data bytes. The
// word is looked up by the kind's value, so the six words must stay in the order of MidiMessage's
// kinds. In that order note on is 0, program change is 2 and controller is 3.
std::string Describe(const MidiMessage& m) {
  static const char* const kinds[] = {"on", "off", "program", "cc", "bend", "other"};
  return std::string(kinds[m.kind]) + " " + std::to_string(m.a) + " " + std::to_string(m.b);
}

// Feeds the bytes to one parser, either whole when split is 0 or reaches the end, or in two calls
// cut at split. The same parser takes both calls, so a message cut in two must still come out once
// and whole. For example, {0x90, 72, 100} split at 1 arrives as {0x90}, then {72, 100}.
std::vector<std::string> Parse(const std::vector<std::uint8_t>& bytes, std::size_t split = 0) {
  midi::MidiParser parser;
  std::vector<std::string> out;
  // The parser calls this for each complete message, so the vector keeps the order in which
  // messages were finished.
  auto take = [&out](const MidiMessage& m) { out.push_back(Describe(m)); };
  if (split == 0 || split >= bytes.size()) {
    parser.Feed(bytes.data(), bytes.size(), take);
  } else {  // the same bytes in two deliveries
    parser.Feed(bytes.data(), split, take);
    parser.Feed(bytes.data() + split, bytes.size() - split, take);
  }
  return out;
}

TEST(MidiParser, BytesIntoMessages) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> messages;
  };
  // Running status reuses the last channel status for each further set of data bytes. Program
  // change and channel pressure take one data byte, so {0xC0, 3, 4} is two messages with b left at
  // 0. A new status byte in the middle of a message drops the partial one. After an exclusive or a
  // song position, the data bytes that follow make no message.
  const Case cases[] = {
      {"note on", {0x90, 72, 100}, {"on 72 100"}},
      {"note on, any channel", {0x9F, 60, 1}, {"on 60 1"}},
      {"velocity 0 is a note off", {0x90, 72, 0}, {"off 72 0"}},
      {"note off", {0x80, 72, 64}, {"off 72 64"}},
      {"running status", {0x90, 72, 100, 74, 100, 76, 0}, {"on 72 100", "on 74 100", "off 76 0"}},
      {"program change takes one byte", {0xC0, 3, 4}, {"program 3 0", "program 4 0"}},
      {"controller", {0xB0, 21, 64}, {"cc 21 64"}},
      {"pitch bend", {0xE0, 0, 64}, {"bend 0 64"}},
      {"channel pressure takes one byte", {0xD0, 5, 6}, {"other 5 0", "other 6 0"}},
      {"real-time bytes inside a message", {0x90, 0xF8, 72, 0xFE, 100}, {"on 72 100"}},
      {"data with no status", {72, 100, 0x90, 60, 90}, {"on 60 90"}},
      {"a truncated message is dropped", {0x90, 72, 0xB0, 7, 100}, {"cc 7 100"}},
      {"system exclusive is skipped", {0xF0, 0x7E, 0x90, 1, 0xF7, 0x90, 61, 1}, {"on 61 1"}},
      {"an exclusive ends running status", {0x90, 60, 1, 0xF0, 1, 2, 0xF7, 62, 1}, {"on 60 1"}},
      {"a status byte ends an exclusive left open", {0xF0, 1, 2, 3, 0x90, 69, 100, 70, 1}, {"on 69 100", "on 70 1"}},
      {"a controller after an exclusive left open", {0xF0, 1, 2, 3, 0xB0, 7, 42}, {"cc 7 42"}},
      {"song position and its data", {0xF2, 1, 2, 0x90, 60, 1}, {"on 60 1"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.bytes), c.messages) << c.name;
    // Every cut point from 1 to size - 1 is tried, so a three-byte case is also parsed as 1 + 2
    // and as 2 + 1 bytes. The empty case runs only the whole parse.
    for (std::size_t split = 1; split < c.bytes.size(); ++split)
      EXPECT_EQ(Parse(c.bytes, split), c.messages) << c.name << ", split at " << split;
  }
}

// The keys' effects, with the read-out after each message that did something.
TEST(MidiControl, MessagesActAsKeys) {
  struct Case {
    std::string name;
    MidiMessage message;
    bool acts;
    int note;
    int osc1_wave;
    int oscillator;  // whose field is checked: 0 = OSC1, 1..4 = LFO1..LFO4
    float freq, ampl;
  };
  // Each case starts from default settings, which the expected values show as note 58, OSC1 wave
  // 4, frequency 440 and amplitude 1. A message that does nothing must leave exactly those. The
  // note is the MIDI number minus 11, so 69 gives 58. Program n gives wave n + 1, and amplitude is
  // the value over 100, so 127 gives 1.27.
  const Case cases[] = {
      {"A 440 is note 58", Message(MidiMessage::NoteOn, 69, 100), true, 58, 4, 0, 440.0f, 1.0f},
      {"MIDI 72 is note 61", Message(MidiMessage::NoteOn, 72, 1), true, 61, 4, 0, 440.0f, 1.0f},
      {"MIDI 0 is note -11", Message(MidiMessage::NoteOn, 0, 1), true, -11, 4, 0, 440.0f, 1.0f},
      {"a note off of no note held leaves the note", Message(MidiMessage::NoteOff, 72, 0), true, 58, 4, 0, 440.0f,
       1.0f},
      {"program 0 is the sine", Message(MidiMessage::ProgramChange, 0), true, 58, 1, 0, 440.0f, 1.0f},
      {"program 4 is noise", Message(MidiMessage::ProgramChange, 4), true, 58, 5, 0, 440.0f, 1.0f},
      {"program 5 is none", Message(MidiMessage::ProgramChange, 5), false, 58, 4, 0, 440.0f, 1.0f},
      {"cc 7: OSC1 amplitude", Message(MidiMessage::Controller, 7, 50), true, 58, 4, 0, 440.0f, 0.5f},
      {"cc 20: LFO1 frequency in half hertz", Message(MidiMessage::Controller, 20, 5), true, 58, 4, 1, 2.5f, 1.0f},
      {"cc 21: LFO1 amplitude", Message(MidiMessage::Controller, 21, 127), true, 58, 4, 1, 0.0f, 1.27f},
      {"cc 22: LFO2 frequency in tenths", Message(MidiMessage::Controller, 22, 3), true, 58, 4, 2, 0.3f, 1.0f},
      {"cc 23: LFO2 amplitude", Message(MidiMessage::Controller, 23, 40), true, 58, 4, 2, 0.0f, 0.4f},
      {"cc 24: LFO3 frequency in hertz", Message(MidiMessage::Controller, 24, 9), true, 58, 4, 3, 9.0f, 1.0f},
      {"cc 25: LFO3 amplitude", Message(MidiMessage::Controller, 25, 0), true, 58, 4, 3, 0.0f, 0.0f},
      {"cc 26: LFO4 frequency in hertz", Message(MidiMessage::Controller, 26, 127), true, 58, 4, 4, 127.0f, 1.0f},
      {"cc 27: LFO4 amplitude", Message(MidiMessage::Controller, 27, 3), true, 58, 4, 4, 0.0f, 0.03f},
      {"cc 1, the mod wheel: LFO2 amplitude in thousandths", Message(MidiMessage::Controller, 1, 64), true, 58, 4, 2,
       0.0f, 0.064f},
      {"cc 2 is not mapped", Message(MidiMessage::Controller, 2, 64), false, 58, 4, 0, 440.0f, 1.0f},
      {"channel pressure is ignored", Message(MidiMessage::Other, 0, 64), false, 58, 4, 0, 440.0f, 1.0f},
  };
  for (const Case& c : cases) {
    synth::Settings s;
    synth::WaveCounters s_counters{};
    control::Notes notes;
    // The predicate and the return value of ApplyMidi are held to the same expectation, so the two
    // must agree for every message.
    EXPECT_EQ(midi::MayChangeSomething(c.message), c.acts) << c.name;
    EXPECT_EQ(control::ApplyMidi(s, s_counters, notes, c.message), c.acts) << c.name;
    EXPECT_EQ(s.Note, c.note) << c.name;
    EXPECT_EQ(s.OSC1.Wave, c.osc1_wave) << c.name;
    if (c.oscillator > 0) {  // OSC1's frequency is its note's
      EXPECT_EQ(s.Oscillator(c.oscillator).Freq, c.freq) << c.name;
    }
    // Amplitude is compared for whichever oscillator the case names. In the note and program cases
    // that is OSC1, which must keep 1.0.
    EXPECT_EQ(s.Oscillator(c.oscillator).Ampl, c.ampl) << c.name;
  }
}

// A program change goes through OSC1's counter: the keys carry on from it.
TEST(MidiControl, ProgramChangeAndKeysShareTheCounter) {
  // Program 2 sets wave 3 through s_counters. The keys then step from 3, up to 4 and down twice to
  // 2, which holds only if ApplyMidi and ApplyKey move the same counter.
  synth::Settings s;
  synth::WaveCounters s_counters{};
  control::Notes notes;
  control::ApplyMidi(s, s_counters, notes, Message(MidiMessage::ProgramChange, 2));
  EXPECT_EQ(s.OSC1.Wave, 3);
  control::ApplyKey(s, s_counters, '+');
  EXPECT_EQ(s.OSC1.Wave, 4);
  control::ApplyKey(s, s_counters, '-');
  control::ApplyKey(s, s_counters, '-');
  EXPECT_EQ(s.OSC1.Wave, 2);
}

}  // namespace
