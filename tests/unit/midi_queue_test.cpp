// The queue from a MIDI back end's thread to the control loop: what is
// queued, the order it comes out in, and a flood that overfills it.
#include "midi/midi_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "control/midi_control.h"
#include "midi_messages.h"
#include "synth/voice.h"

namespace {

using midi::MidiMessage;

MidiMessage Cc(int number, int value) { return Message(MidiMessage::Controller, number, value); }

std::vector<std::string> DrainAll(midi::MidiQueue& q) {
  std::vector<std::string> out;
  q.Drain([&out](const MidiMessage& m) {
    out.push_back(std::to_string(m.kind) + ":" + std::to_string(m.a) + ":" + std::to_string(m.b));
  });
  return out;
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(MidiQueue, MessagesThatChangeNothingAreNotQueued) {
  midi::MidiQueue q;
  for (int i = 0; i < 2048; ++i) q.Push(Message(MidiMessage::Other, 0, 64));  // channel pressure
  q.Push(Cc(2, 64));                                                          // a controller of no use
  q.Push(Message(MidiMessage::ProgramChange, 9));                             // no such waveform
  EXPECT_FALSE(Readable(q.WakeFd()));
  q.Push(Cc(7, 42));
  EXPECT_TRUE(Readable(q.WakeFd()));
  EXPECT_EQ(DrainAll(q), std::vector<std::string>{"3:7:42"});
  EXPECT_FALSE(Readable(q.WakeFd()));
}

TEST(MidiQueue, WithinItsRoomEveryMessageComesOutInOrder) {
  midi::MidiQueue q;
  const std::vector<MidiMessage> sent = {Message(MidiMessage::NoteOn, 60, 90), Cc(7, 10),
                                         Message(MidiMessage::ProgramChange, 2), Message(MidiMessage::NoteOn, 62, 1),
                                         Cc(7, 20)};
  for (const MidiMessage& m : sent) q.Push(m);
  EXPECT_EQ(DrainAll(q), (std::vector<std::string>{"0:60:90", "3:7:10", "2:2:0", "0:62:1", "3:7:20"}));
  EXPECT_TRUE(DrainAll(q).empty());
}

// Far more than the queue holds, unread: each controller, the note and the
// program end at the last value sent, and nothing comes out twice.
TEST(MidiQueue, AFloodEndsAtTheLastValueOfEachController) {
  midi::MidiQueue q;
  for (int i = 0; i < 10000; ++i) {
    q.Push(Cc(7, i % 128));
    q.Push(Cc(21, (i * 7) % 128));
    if (i % 10 == 0) {
      q.Push(Message(MidiMessage::NoteOn, 40 + i % 50, 100));
      q.Push(Message(MidiMessage::NoteOff, 40 + i % 50, 0));
    }
  }
  q.Push(Cc(7, 42));
  q.Push(Cc(21, 17));
  q.Push(Message(MidiMessage::NoteOn, 72, 100));
  q.Push(Message(MidiMessage::ProgramChange, 4));

  synth::Settings s;

  synth::WaveCounters s_counters{};
  control::Notes notes;
  std::size_t taken = 0;
  q.Drain([&](const MidiMessage& m) {
    control::ApplyMidi(s, s_counters, notes, m);
    ++taken;
  });
  EXPECT_LE(taken, midi::MidiQueue::Capacity + 2 + 128);  // the ring, the two controllers, a message a note
  EXPECT_FLOAT_EQ(s.OSC1.Ampl, 0.42f);
  EXPECT_FLOAT_EQ(s.LFO1.Ampl, 0.17f);
  // Every note lifted but the last struck: no note-off was lost.
  EXPECT_EQ(notes.Count(), 1);
  EXPECT_EQ(s.Note, 61);
  EXPECT_EQ(s.OSC1.Wave, 5);
  EXPECT_TRUE(DrainAll(q).empty());
}

// The same with the control loop draining while the flood comes: whatever
// was taken in between, the last value sent is the one left.
TEST(MidiQueue, AFloodWhileDrainingEndsAtTheLastValueSent) {
  midi::MidiQueue q;
  synth::Settings s;
  synth::WaveCounters s_counters{};
  control::Notes notes;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < 200000; ++i) q.Push(Cc(7, i % 128));
    q.Push(Cc(7, 42));
    done = true;
  });
  while (!done) q.Drain([&](const MidiMessage& m) { control::ApplyMidi(s, s_counters, notes, m); });
  producer.join();
  q.Drain([&](const MidiMessage& m) { control::ApplyMidi(s, s_counters, notes, m); });
  EXPECT_FLOAT_EQ(s.OSC1.Ampl, 0.42f);
}

}  // namespace
