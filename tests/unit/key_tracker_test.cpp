// A window's key events (SDL 1.2's: a repeat is one more key-down, a
// key-up types nothing) told apart as presses, repeats and releases, in
// tables of event sequences.
#include "window/key_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int W = 119, E = 101, Shift = 304;  // key symbols as SDL numbers them

struct Input {
  bool down;
  int code;
  int character;  // what SDL says the key types; 0 on a key-up
};

struct Case {
  std::string name;
  std::vector<Input> inputs;
  std::vector<std::string> expected;  // "press w", "repeat w", "release w"
};

std::vector<std::string> Track(const std::vector<Input>& inputs) {
  window::KeyTracker tracker;
  std::vector<std::string> out;
  for (const Input& in : inputs) {
    window::KeyEvent e{};
    if (!(in.down ? tracker.Down(in.code, in.character, e) : tracker.Up(in.code, e))) continue;
    const char* kind = e.kind == window::KeyEvent::Press    ? "press "
                       : e.kind == window::KeyEvent::Repeat ? "repeat "
                                                            : "release ";
    out.push_back(kind + std::string(1, static_cast<char>(e.key)));
  }
  return out;
}

TEST(KeyTracker, EventsAndWhatTheyAre) {
  const Case cases[] = {
      {"a tap", {{true, W, 'w'}, {false, W, 0}}, {"press w", "release w"}},
      {"a key held repeats until it is lifted",
       {{true, E, 'e'}, {true, E, 'e'}, {true, E, 'e'}, {false, E, 0}},
       {"press e", "repeat e", "repeat e", "release e"}},
      {"two keys held, each released as itself",
       {{true, W, 'w'}, {true, E, 'e'}, {false, W, 0}, {true, E, 'e'}, {false, E, 0}},
       {"press w", "press e", "release w", "repeat e", "release e"}},
      {"a key typed again after its release is a press",
       {{true, W, 'w'}, {false, W, 0}, {true, W, 'w'}},
       {"press w", "release w", "press w"}},
      {"a release gives what the press typed, whatever the key-up says",
       {{true, W, 'W'}, {false, W, 'x'}},
       {"press W", "release W"}},
      {"a repeat gives what the press typed", {{true, W, 'w'}, {true, W, 0}}, {"press w", "repeat w"}},
      {"a key that types nothing is not passed on", {{true, Shift, 0}, {true, Shift, 0}, {false, Shift, 0}}, {}},
      {"a key-up for a key never seen down is nothing", {{false, W, 0}, {true, W, 'w'}}, {"press w"}},
      {"control characters are keys too", {{true, 103, 0x07}, {false, 103, 0}}, {"press \x07", "release \x07"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Track(c.inputs), c.expected) << c.name;
}

}  // namespace
