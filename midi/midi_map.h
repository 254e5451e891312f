// Which MIDI messages move which setting of the voice, as the keys would:
//
//   note-on, velocity above 0   Note = MIDI note - 11 (MIDI 69, A 440 Hz, is note 58)
//   note-off                    nothing: the voice sounds on, as with the keys
//   program change 0 to 4       OSC1's waveform 1 to 5, through its counter
//   controller 7                OSC1 amplitude = value x 0.01
//   controllers 20 and 21       LFO1 frequency = value x 0.5 Hz, amplitude = value x 0.01
//   controllers 22 and 23       LFO2 frequency = value x 0.1 Hz, amplitude = value x 0.01
//   controllers 24 and 25       LFO3 frequency = value x 1 Hz, amplitude = value x 0.01
//   controllers 26 and 27       LFO4 frequency = value x 1 Hz, amplitude = value x 0.01
//
// A controller's value (0 to 127) counts the key's own steps from 0, so a
// knob reaches every value the keys reach. Anything else is ignored.
#pragma once

#include <cstdint>

#include "midi/midi_parser.h"

namespace midi {

struct ControllerTarget {
  std::uint8_t number;
  int oscillator;  // 0 = OSC1, 1..4 = LFO1..LFO4
  bool freq;       // else amplitude
  double step;     // the keys' step
};

inline constexpr int NoteOffset = 11;  // MIDI note 69 (A, 440 Hz) is note 58
inline constexpr int LastProgram = 4;  // programs 0 to 4 are waveforms 1 to 5

// The controller's target, or null for a controller that moves nothing.
const ControllerTarget* TargetOf(std::uint8_t number);

// Whether `m` is one that moves something in some state: a note-on, a
// program change 0 to 4, a controller of the table. Anything else changes
// nothing and is not worth queueing.
bool MayChangeSomething(const MidiMessage& m);

}  // namespace midi
