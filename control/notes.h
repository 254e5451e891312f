// The notes held, and how they play the voice: one note sounds at a time,
// the newest held (last-note priority). Striking a note sounds it with a
// new attack; lifting the one that sounds goes back to the newest still
// held without one, and lifting the last starts the release. While the
// sustain pedal is down, lifted notes go on being held until it comes up.
//
// Writes what is being played into the settings (synth/settings.h: the
// note, Held, Struck, Wheel and the Strikes and Silences requests) for the
// audio thread to read at its next block. Note numbers are the voice's
// (midi/midi_map.h: MIDI 69 is 58). Holds at most Room notes; striking one
// more forgets the oldest. Allocates nothing: a plugin's run() owns one.
#pragma once

#include <array>
#include <cstdint>

#include "synth/settings.h"

namespace control {

class Notes {
 public:
  static constexpr int Room = 128;
  static constexpr int FullVelocity = 127;

  // A note struck with a MIDI velocity of 1 to 127 (the keys strike at 127).
  void Strike(synth::Settings& s, std::int32_t note, int velocity = FullVelocity);
  // A note lifted; a note not held is nothing.
  void Lift(synth::Settings& s, std::int32_t note);
  // The sustain pedal (controller 64: 64 and up is down).
  void Pedal(synth::Settings& s, bool down);
  // All notes off (controller 123): every note lifted, the pedal's too; the release follows.
  void AllOff(synth::Settings& s);
  // All sound off (controller 120), and the silence key: every note
  // forgotten and the sound gone within a few milliseconds.
  void Silence(synth::Settings& s);
  // Reset all controllers (121): the pitch wheel to the middle, the pedal up.
  void ResetControllers(synth::Settings& s);
  // The pitch wheel, 0 to 16383 with 8192 the middle.
  void Wheel(synth::Settings& s, int value);

  // How many notes are held, by a key or by the pedal.
  int Count() const { return count_; }
  bool PedalDown() const { return pedal_; }

 private:
  struct Held {
    std::int32_t note;
    bool lifted;  // held only by the pedal
  };
  // Removes entry i; sounds the newest left, or closes the gate if none.
  void Remove(synth::Settings& s, int i);
  void Sound(synth::Settings& s);

  std::array<Held, Room> held_{};  // oldest first
  int count_ = 0;
  bool pedal_ = false;
};

}  // namespace control
