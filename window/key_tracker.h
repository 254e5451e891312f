// Key presses, repeats and releases told apart from a window's key events.
// SDL 1.2 sends a key held down again and again as new key-downs once its
// key repeat is on (the delay and interval of a terminal's, RepeatDelayMs
// and RepeatIntervalMs), and a key-up with no character: a key-down for a
// key already down is a repeat, and a key-up gives back the character its
// press typed. No SDL here, so that the logic is tested without a display.
#pragma once

#include <array>

namespace window {

inline constexpr int RepeatDelayMs = 500;    // as a terminal's auto-repeat waits before the first
inline constexpr int RepeatIntervalMs = 30;  // and then between repeats

struct KeyEvent {
  enum Kind { Press, Repeat, Release };
  int key;  // the character typed, as a terminal would send it (an 8-bit character taken as signed), or a named key
            // (base/key_codes.h)
  Kind kind;
};

class KeyTracker {
 public:
  // A key-down: `code` names the key (SDL's key symbol), `character` what it
  // types (0 for nothing). False when there is nothing to pass on (a key
  // that types nothing).
  bool Down(int code, int character, KeyEvent& event);
  // A key-up: false for a key not known to be down.
  bool Up(int code, KeyEvent& event);

 private:
  struct Held {
    int code;
    int character;
  };
  static constexpr int Room = 32;  // more keys than hands hold; a key beyond is pressed, never released
  std::array<Held, Room> held_{};
  int count_ = 0;
};

}  // namespace window
