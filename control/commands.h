// The keys that act on the program rather than on the sound's settings:
// Ctrl+S keeps the sound in its patch file, Ctrl+N puts the settings back
// to the start, Tab shows or hides the labels over the scope, Ctrl+G
// switches the gate on or off, Space silences everything at once, and
// Page Down and Page Up load the next and the previous sound (the factory
// bank's, then the player's own). The same on every layout; the program
// carries each out (files, the window, the notes).
#pragma once

#include "base/key_codes.h"

namespace control {

enum class Command { None, Save, Start, Labels, Gate, Silence, NextSound, PreviousSound };

// The command bound to a key (an 8-bit character taken as signed), or None.
constexpr Command CommandFor(int key) {
  switch (key) {
    case 0x13:  // Ctrl+S
      return Command::Save;
    case 0x0E:  // Ctrl+N
      return Command::Start;
    case '\t':
      return Command::Labels;
    case 0x07:  // Ctrl+G
      return Command::Gate;
    case ' ':
      return Command::Silence;
    case base::PageDownKey:
      return Command::NextSound;
    case base::PageUpKey:
      return Command::PreviousSound;
    default:
      return Command::None;
  }
}

}  // namespace control
