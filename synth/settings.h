// What a player sets, apart from what the voice carries on with: the note
// and each oscillator's base fields. One thread writes them (the control
// loop, or a plugin host's run()) while the audio thread reads them once at
// each block's start, so each field is a relaxed atomic (shared.h).
// A new Settings holds the start values of the settings table
// (settings/setting_table.h).
//
// Two requests ride along, counted so the audio thread sees each once: the
// keys' clamp, which also takes OSC1's frequency to 0 when it is not above
// 0.0001, and a restart, which puts OSC1's frequency back to the start
// note's (Ctrl+N); the audio thread carries them out at its next block.
#pragma once

#include <array>
#include <cstdint>

#include "settings/setting_table.h"
#include "synth/shared.h"

namespace synth {

inline constexpr int OscillatorCount = settings::OscillatorCount;  // OSC1, LFO1 .. LFO4

struct OscillatorSettings {
  Shared<float> Freq;   // hertz; OSC1's is not a setting: its note sets it
  Shared<float> Ampl;   // a plain factor
  Shared<float> Phase;  // cycles
  Shared<std::int32_t> Wave;
};

struct Settings {
  Settings();

  Shared<std::int32_t> Note;
  OscillatorSettings OSC1, LFO1, LFO2, LFO3, LFO4;

  // How notes play the voice (envelope.h): kept in patches like the rest.
  Shared<std::int32_t> Gate;             // 0: the voice sounds on and on; 1: notes open and close it
  Shared<float> Attack, Decay, Release;  // seconds
  Shared<float> Sustain;                 // a level, 0 to 1
  Shared<float> Velocity;                // the velocity's sensitivity, 0 to 1
  Shared<float> Bend;                    // semitones at the pitch wheel's ends, 0 to 24

  Shared<std::uint32_t> Clamps;    // the keys' clamps so far
  Shared<std::uint32_t> Restarts;  // restarts so far

  // What is being played (control/notes.h writes it), not kept: the note
  // held, how hard it was struck, the pitch wheel, and two requests
  // counted so the audio thread sees each once.
  Shared<std::int32_t> Held;       // 1 while a note is held, by a key or the pedal
  Shared<float> Struck;            // the velocity of the last note struck / 127, 0 to 1
  Shared<float> Wheel;             // the pitch wheel, -1 to 1
  Shared<std::uint32_t> Strikes;   // notes struck so far: each starts the envelope again
  Shared<std::uint32_t> Silences;  // "all sound off" so far: a fade of a few milliseconds

  // The five in the order OSC1, LFO1 .. LFO4.
  std::array<OscillatorSettings*, OscillatorCount> All() { return {&OSC1, &LFO1, &LFO2, &LFO3, &LFO4}; }
  std::array<const OscillatorSettings*, OscillatorCount> All() const { return {&OSC1, &LFO1, &LFO2, &LFO3, &LFO4}; }
  OscillatorSettings& Oscillator(int i) { return *All()[static_cast<std::size_t>(i)]; }  // 0 = OSC1
  const OscillatorSettings& Oscillator(int i) const { return *All()[static_cast<std::size_t>(i)]; }
};

// The keys' waveform counters, in the order OSC1, LFO1 .. LFO4: 0 leaves
// the waveform as it is; 1 to 5 is copied into it after every key. The
// control loop's own (no other thread reads them); patches keep them.
using WaveCounters = std::array<std::int32_t, OscillatorCount>;

// Copies every setting (what is being played and the requests' counts are
// not settings).
void CopySettings(const Settings& from, Settings& to);

}  // namespace synth
