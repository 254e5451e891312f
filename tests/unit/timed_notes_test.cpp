// A terminal's note keys, which come with no release: what each press does
// (strike or extend) and when each note is lifted, for tables of key times
// at a note length of 0.6 s. Times in milliseconds.
#include "control/timed_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr long long Ms = 1'000'000;

struct Press {
  long long at;  // ms
  char key;
  int note;
};

struct Case {
  std::string name;
  std::vector<Press> presses;
  std::vector<std::string> expected;  // "AT strike|extend|lift NOTE", in time order
};

// The presses played in time order, the notes due lifted between them as
// the program's timer does (at the time each falls due).
std::vector<std::string> Play(const std::vector<Press>& presses) {
  control::TimedNotes notes;
  std::vector<std::string> log;
  const auto lift_until = [&](long long now) {
    for (long long next = notes.NextLift(); next >= 0 && next <= now; next = notes.NextLift()) {
      std::int32_t note = 0;
      while (notes.TakeDue(next, note)) log.push_back(std::to_string(next / Ms) + " lift " + std::to_string(note));
    }
  };
  for (const Press& p : presses) {
    lift_until(p.at * Ms);
    const bool struck = notes.Press(p.key, p.note, p.at * Ms) == control::TimedNotes::Action::Strike;
    log.push_back(std::to_string(p.at) + (struck ? " strike " : " extend ") + std::to_string(p.note));
    lift_until(p.at * Ms);  // what the press ended at once
  }
  lift_until(1'000'000 * Ms);
  return log;
}

TEST(TimedNotes, KeyTimesAndWhatTheyPlay) {
  const Case cases[] = {
      {"a press plays a note of the note length", {{0, 'w', 61}}, {"0 strike 61", "600 lift 61"}},
      {"a terminal's auto-repeat holds one note",
       {{0, 'w', 61}, {500, 'w', 61}, {530, 'w', 61}, {560, 'w', 61}},
       {"0 strike 61", "500 extend 61", "530 extend 61", "560 extend 61", "1160 lift 61"}},
      {"the same key after its note ended strikes again",
       {{0, 'w', 61}, {700, 'w', 61}},
       {"0 strike 61", "600 lift 61", "700 strike 61", "1300 lift 61"}},
      {"the same key just as its note ends strikes again",
       {{0, 'w', 61}, {600, 'w', 61}},
       {"0 strike 61", "600 lift 61", "600 strike 61", "1200 lift 61"}},
      {"another key strikes its own note, each lifted on its own time",
       {{0, 'w', 61}, {200, 'x', 63}},
       {"0 strike 61", "200 strike 63", "600 lift 61", "800 lift 63"}},
      {"a key struck again among others extends only its own",
       {{0, 'w', 61}, {200, 'x', 63}, {400, 'w', 61}},
       {"0 strike 61", "200 strike 63", "400 extend 61", "800 lift 63", "1000 lift 61"}},
      {"a step key that sets another note strikes it and lifts its old one",
       {{0, 'a', 59}, {300, 'a', 60}},
       {"0 strike 59", "300 strike 60", "300 lift 59", "900 lift 60"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.presses), c.expected) << c.name;
}

TEST(TimedNotes, ClearedNotesAreNeverLifted) {
  control::TimedNotes notes(100 * Ms);
  notes.Press('w', 61, 0);
  notes.Press('x', 63, 10 * Ms);
  notes.Clear();
  EXPECT_EQ(notes.NextLift(), -1);
  std::int32_t note = 0;
  EXPECT_FALSE(notes.TakeDue(1'000 * Ms, note));
  EXPECT_EQ(notes.Press('w', 61, 20 * Ms), control::TimedNotes::Action::Strike);  // no note left to extend
}

}  // namespace
