// The notes held and how they play: last-note priority over a stack of
// held notes, the sustain pedal, all notes off, all sound off and reset,
// as sequences of events and what each leaves sounding.
#include "control/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Event {
  char what;  // 's' strike, 'l' lift, 'P' pedal down, 'p' pedal up, 'o' all notes off, 'x' all sound off, 'r' reset
  int note = 0;
};

struct Case {
  std::string name;
  std::vector<Event> events;
  int note;     // the note sounding (or last sounded)
  bool held;    // whether the gate is held open
  int strikes;  // attacks started
  int count;    // notes held, by a key or the pedal
};

TEST(Notes, SequencesOfEventsAndWhatTheyLeaveSounding) {
  const Case cases[] = {
      {"nothing played", {}, 58, false, 0, 0},
      {"a note", {{'s', 60}}, 60, true, 1, 1},
      {"a note lifted", {{'s', 60}, {'l', 60}}, 60, false, 1, 0},
      {"the newest of two sounds", {{'s', 60}, {'s', 64}}, 64, true, 2, 2},
      {"lifting the newest goes back to the older, no new attack", {{'s', 60}, {'s', 64}, {'l', 64}}, 60, true, 2, 1},
      {"lifting the older leaves the newest sounding", {{'s', 60}, {'s', 64}, {'l', 60}}, 64, true, 2, 1},
      {"back through three", {{'s', 60}, {'s', 62}, {'s', 64}, {'l', 64}, {'l', 62}}, 60, true, 3, 1},
      {"the last lifted closes", {{'s', 60}, {'s', 62}, {'l', 60}, {'l', 62}}, 62, false, 2, 0},
      {"a note struck again moves to the top", {{'s', 60}, {'s', 62}, {'s', 60}, {'l', 60}}, 62, true, 3, 1},
      {"a note not held lifted changes nothing", {{'s', 60}, {'l', 61}}, 60, true, 1, 1},
      {"the pedal holds a lifted note", {{'P'}, {'s', 60}, {'l', 60}}, 60, true, 1, 1},
      {"and lets it go when it comes up", {{'P'}, {'s', 60}, {'l', 60}, {'p'}}, 60, false, 1, 0},
      {"the pedal up goes back to a note still held", {{'s', 60}, {'P'}, {'s', 64}, {'l', 64}, {'p'}}, 60, true, 2, 1},
      {"a note held through the pedal stays", {{'P'}, {'s', 60}, {'p'}}, 60, true, 1, 1},
      {"a pedalled note struck again is held by its key",
       {{'P'}, {'s', 60}, {'l', 60}, {'s', 60}, {'p'}},
       60,
       true,
       2,
       1},
      {"all notes off lifts even the pedal's", {{'P'}, {'s', 60}, {'s', 62}, {'o'}}, 62, false, 2, 0},
      {"all sound off forgets every note", {{'s', 60}, {'s', 62}, {'x'}, {'l', 62}}, 62, false, 2, 0},
      {"reset lets the pedal up", {{'P'}, {'s', 60}, {'l', 60}, {'r'}}, 60, false, 1, 0},
  };
  for (const Case& c : cases) {
    synth::Settings s;
    control::Notes notes;
    for (const Event& e : c.events) {
      switch (e.what) {
        case 's':
          notes.Strike(s, e.note, 100);
          break;
        case 'l':
          notes.Lift(s, e.note);
          break;
        case 'P':
        case 'p':
          notes.Pedal(s, e.what == 'P');
          break;
        case 'o':
          notes.AllOff(s);
          break;
        case 'x':
          notes.Silence(s);
          break;
        case 'r':
          notes.ResetControllers(s);
          break;
      }
    }
    EXPECT_EQ(s.Note, c.note) << c.name;
    EXPECT_EQ(s.Held != 0, c.held) << c.name;
    EXPECT_EQ(static_cast<int>(s.Strikes), c.strikes) << c.name;
    EXPECT_EQ(notes.Count(), c.count) << c.name;
  }
}

TEST(Notes, AllSoundOffAsksForTheFade) {
  synth::Settings s;
  control::Notes notes;
  notes.Silence(s);
  notes.Silence(s);
  EXPECT_EQ(static_cast<int>(s.Silences), 2);
}

// More notes than there is room for: the oldest is forgotten, the rest
// still go back in order.
TEST(Notes, AFullStackForgetsTheOldest) {
  synth::Settings s;
  control::Notes notes;
  for (int n = 0; n <= control::Notes::Room; ++n) notes.Strike(s, n);
  EXPECT_EQ(notes.Count(), control::Notes::Room);
  for (int n = control::Notes::Room; n >= 2; --n) notes.Lift(s, n);
  EXPECT_EQ(s.Note, 1);
  notes.Lift(s, 0);  // forgotten: nothing
  EXPECT_EQ(s.Held, 1);
  notes.Lift(s, 1);
  EXPECT_EQ(s.Held, 0);
}

// Velocity 1 to 127 as a fraction; the wheel's ends reach exactly -1 and 1.
TEST(Notes, VelocityAndThePitchWheel) {
  synth::Settings s;
  control::Notes notes;
  notes.Strike(s, 60, 64);
  EXPECT_FLOAT_EQ(s.Struck, 64.0f / 127.0f);
  notes.Strike(s, 60, 0);  // as the lowest
  EXPECT_FLOAT_EQ(s.Struck, 1.0f / 127.0f);
  const std::pair<int, float> wheel[] = {{0, -1.0f}, {4096, -0.5f}, {8192, 0.0f}, {16383, 1.0f}, {99999, 1.0f}};
  for (const auto& [value, expected] : wheel) {
    notes.Wheel(s, value);
    EXPECT_EQ(s.Wheel, expected) << value;
  }
  notes.ResetControllers(s);
  EXPECT_EQ(s.Wheel, 0.0f);
}

}  // namespace
