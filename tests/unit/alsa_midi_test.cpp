// The MIDI port on the ALSA sequencer, down to the sequencer's calls: RtMidi's
// client on the fake sequencer (tests/support/fake_sequencer.h) delivers
// events made as another client would send them, and the port's links read
// them into messages and queue them for the control loop.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fake_sequencer.h"
#include "midi/midi_input.h"
#include "midi/midi_link.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Message = std::tuple<midi::MidiMessage::Kind, int, int>;  // kind, first and second data byte

// What the port handed on, on RtMidi's thread: each message's bytes, then
// the links' own handling of them.
struct Port {
  midi::MidiInput input;
  midi::MidiLinks links;
  std::mutex lock;
  std::vector<Bytes> seen;

  static void Sink(int backend, const std::uint8_t* bytes, std::size_t count, void* self) {
    auto* port = static_cast<Port*>(self);
    {
      const std::lock_guard<std::mutex> hold(port->lock);
      port->seen.emplace_back(bytes, bytes + count);
    }
    midi::MidiLinks::OnBytes(backend, bytes, count, &port->links);
  }

  std::vector<Bytes> Seen() {
    const std::lock_guard<std::mutex> hold(lock);
    return seen;
  }

  // Waits (10 s at most) until `bytes` were handed on; what was handed on.
  std::vector<Bytes> SeenThrough(const Bytes& bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::vector<Bytes> now = Seen();
      if (!now.empty() && now.back() == bytes) return now;
      if (std::chrono::steady_clock::now() > deadline) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<Message> Drained() {
    std::vector<Message> out;
    links.Drain(midi::MidiInput::Alsa, [&](const midi::MidiMessage& m) { out.emplace_back(m.kind, m.a, m.b); });
    return out;
  }
};

snd_seq_event_t Cleared() {
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  return ev;
}

snd_seq_event_t NoteOn(int channel, int note, int velocity) {
  snd_seq_event_t ev = Cleared();
  snd_seq_ev_set_noteon(&ev, channel, note, velocity);
  return ev;
}
snd_seq_event_t NoteOff(int channel, int note, int velocity) {
  snd_seq_event_t ev = Cleared();
  snd_seq_ev_set_noteoff(&ev, channel, note, velocity);
  return ev;
}
snd_seq_event_t Controller(int channel, int number, int value) {
  snd_seq_event_t ev = Cleared();
  snd_seq_ev_set_controller(&ev, channel, number, value);
  return ev;
}
snd_seq_event_t PitchBend(int channel, int value) {  // -8192 to 8191, 0 the middle
  snd_seq_event_t ev = Cleared();
  snd_seq_ev_set_pitchbend(&ev, channel, value);
  return ev;
}
snd_seq_event_t Program(int channel, int program) {
  snd_seq_event_t ev = Cleared();
  snd_seq_ev_set_pgmchange(&ev, channel, program);
  return ev;
}
snd_seq_event_t Sysex() {
  snd_seq_event_t ev = Cleared();
  ev.type = SND_SEQ_EVENT_SYSEX;
  snd_seq_ev_set_variable(&ev, 0, nullptr);  // the fake sequencer hands the bytes with it
  return ev;
}

// Sent after each case: once it is handed on, everything before it was.
const snd_seq_event_t Marker = NoteOn(15, 127, 1);
const Bytes MarkerBytes = {0x9F, 127, 1};
const Message MarkerMessage = {midi::MidiMessage::NoteOn, 127, 1};

class AlsaMidi : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(port_.input.Open(midi::MidiInput::Alsa, Port::Sink, &port_), midi::MidiInput::Alsa);
    ASSERT_TRUE(fake_sequencer::IsOpen());
    ASSERT_TRUE(fake_sequencer::HasPort());
  }
  void TearDown() override {
    port_.input.Close();
    EXPECT_FALSE(fake_sequencer::IsOpen());
  }
  Port port_;
};

struct Case {
  std::string name;
  snd_seq_event_t event;
  Bytes sysex;                    // a system-exclusive event's bytes
  std::vector<Bytes> bytes;       // what the port hands on
  std::vector<Message> messages;  // what reaches the control loop
};

using M = midi::MidiMessage;

std::vector<Case> Cases() {
  return {
      {"NoteOn", NoteOn(0, 60, 100), {}, {{0x90, 60, 100}}, {{M::NoteOn, 60, 100}}},
      {"NoteOnAtVelocityZeroLiftsTheNote", NoteOn(0, 60, 0), {}, {{0x90, 60, 0}}, {{M::NoteOff, 60, 0}}},
      {"NoteOff", NoteOff(0, 60, 64), {}, {{0x80, 60, 64}}, {{M::NoteOff, 60, 64}}},
      {"ControllerOfTheTable", Controller(0, 23, 5), {}, {{0xB0, 23, 5}}, {{M::Controller, 23, 5}}},
      {"ControllerOnChannelTen", Controller(9, 7, 100), {}, {{0xB9, 7, 100}}, {{M::Controller, 7, 100}}},
      // 8192 + 1000 = 9192 = 71 x 128 + 104
      {"PitchBendUp", PitchBend(0, 1000), {}, {{0xE0, 104, 71}}, {{M::PitchBend, 104, 71}}},
      {"PitchBendAllTheWayDown", PitchBend(0, -8192), {}, {{0xE0, 0, 0}}, {{M::PitchBend, 0, 0}}},
      {"PitchBendAllTheWayUp", PitchBend(0, 8191), {}, {{0xE0, 127, 127}}, {{M::PitchBend, 127, 127}}},
      {"ProgramOfAWaveform", Program(0, 2), {}, {{0xC0, 2}}, {{M::ProgramChange, 2, 0}}},
      {"ProgramBeyondTheWaveformsIsIgnored", Program(0, 7), {}, {{0xC0, 7}}, {}},
      {"ControllerOfNothingIsIgnored", Controller(0, 3, 9), {}, {{0xB0, 3, 9}}, {}},
      {"SystemExclusiveIsIgnored", Sysex(), {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {}, {}},
  };
}

class AlsaMidiEvent : public AlsaMidi, public testing::WithParamInterface<Case> {};

TEST_P(AlsaMidiEvent, ReachesTheControlLoopAsItsMessage) {
  const Case& c = GetParam();
  fake_sequencer::Send(c.event, c.sysex);
  fake_sequencer::Send(Marker);
  std::vector<Bytes> bytes = c.bytes;
  bytes.push_back(MarkerBytes);
  EXPECT_EQ(port_.SeenThrough(MarkerBytes), bytes);
  std::vector<Message> messages = c.messages;
  messages.push_back(MarkerMessage);
  EXPECT_EQ(port_.Drained(), messages);
}

INSTANTIATE_TEST_SUITE_P(Events, AlsaMidiEvent, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A knob turned fast and notes struck while the control loop does not read:
// every event is handed on, the knob ends at its last value, and the last
// note struck is not lost behind the queue's full ring.
TEST_F(AlsaMidi, AFloodEndsAtTheKnobsLastValueWithNoNoteLost) {
  constexpr int Turns = 2000;
  for (int i = 0; i < Turns; ++i) fake_sequencer::Send(Controller(0, 7, i % 128));
  fake_sequencer::Send(NoteOn(0, 64, 90));
  fake_sequencer::Send(Marker);
  const std::vector<Bytes> seen = port_.SeenThrough(MarkerBytes);
  ASSERT_EQ(seen.size(), Turns + 2u);
  EXPECT_EQ(seen[Turns - 1], (Bytes{0xB0, 7, (Turns - 1) % 128}));

  int last_knob = -1;
  bool note = false, marker = false;
  for (const auto& [kind, a, b] : port_.Drained()) {
    if (kind == M::Controller && a == 7) last_knob = b;
    if (kind == M::NoteOn && a == 64 && b == 90) note = true;
    if (Message{kind, a, b} == MarkerMessage) marker = true;
  }
  EXPECT_EQ(last_knob, (Turns - 1) % 128);  // 1999 % 128 = 79
  EXPECT_TRUE(note);
  EXPECT_TRUE(marker);
  EXPECT_EQ(fake_sequencer::Waiting(), 0u);
}

}  // namespace
