// The gate and envelope after the voice: with the gate on, a note struck
// opens the voice and lifting it closes it, through attack, decay, sustain
// and release; with the gate off the voice passes untouched, bit for bit.
//
// Each stage is a straight line in amplitude, a whole number of steps long
// and ending exactly on its level: the attack climbs to 1 at the rate that
// takes `Attack` seconds from 0 (from a note still sounding it starts where
// that note is, so a new note never clicks), the decay falls from 1 to the
// sustain level in `Decay` seconds, the release falls from wherever it
// starts to exactly 0 in `Release` seconds, and "all sound off" falls to 0
// in SilenceSeconds. A closed envelope gives exact zeros; a time of 0 (or
// less, or not a number) takes one step.
//
// A note's level is its velocity through the squared curve of General
// MIDI (40 log10(velocity / 127) dB: 64 is -12 dB, 32 is -24 dB), mixed with
// full level by the sensitivity: (1 - s) + s (velocity / 127)^2.
//
// Settings are read once a block, as the voice reads them; the envelope is
// the playing thread's alone.
#pragma once

#include <cstdint>

#include "synth/settings.h"

namespace synth {

inline constexpr double SilenceSeconds = 0.003;  // "all sound off": quick, but not a click

// A note's level for its velocity / 127 (0 to 1) and the sensitivity (0 to 1).
float Loudness(float struck, float sensitivity);

class Envelope {
 public:
  // Multiplies `count` voice outputs by the envelope, at `rate` steps a
  // second, with the settings `s` (read once a block); with the gate off
  // they are left as they are.
  void Apply(const Settings& s, double rate, float* level, int count);

  // Whether the last block ended closed: every output 0.
  bool Closed() const { return stage_ == Stage::Closed; }

 private:
  enum class Stage { Closed, Attack, Decay, Sustain, Release, Open };
  void Start(Stage stage, const Settings& s, double rate);
  // A straight line from the gain to `target` in `steps` steps (at least one).
  void Line(double target, double steps);

  Stage stage_ = Stage::Closed;
  double gain_ = 0.0;    // 0 to 1
  double step_ = 0.0;    // what the gain moves by each step of the line
  double target_ = 0.0;  // where the line ends
  double left_ = 0.0;    // steps left on the line
  double sustain_ = 1.0;
  float loudness_ = 1.0f;
  bool silencing_ = false;  // the release is "all sound off"'s
  std::uint32_t strikes_ = 0, silences_ = 0;
};

}  // namespace synth
