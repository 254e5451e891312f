/*
 * Tracks held keys in an unordered array, each with the character its press typed: Down turns a
 * code already held into a repeat, and Up reports the release and moves the last entry into the
 * freed slot.
 */
#include "window/key_tracker.h"

namespace window {

bool KeyTracker::Down(int code, int character, KeyEvent& event) {
  for (int i = 0; i < count_; ++i)
    if (held_[static_cast<std::size_t>(i)].code == code) {
      event = {held_[static_cast<std::size_t>(i)].character, KeyEvent::Repeat};
      return true;
    }
  if (character == 0) return false;
  // Beyond Room held keys the press still goes out, but its release is never reported.
  if (count_ < Room) held_[static_cast<std::size_t>(count_++)] = {code, character};
  event = {character, KeyEvent::Press};
  return true;
}

bool KeyTracker::Up(int code, KeyEvent& event) {
  for (int i = 0; i < count_; ++i) {
    if (held_[static_cast<std::size_t>(i)].code != code) continue;
    event = {held_[static_cast<std::size_t>(i)].character, KeyEvent::Release};
    held_[static_cast<std::size_t>(i)] = held_[static_cast<std::size_t>(--count_)];
    return true;
  }
  return false;
}

}  // namespace window
