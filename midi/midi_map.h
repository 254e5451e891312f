// Which MIDI messages move which setting of the voice, as the keys would:
//
//   note-on, velocity above 0   Note = MIDI note - 11 (MIDI 69, A 440 Hz, is note 58)
//   note-off                    nothing: the voice sounds on, as with the keys
//   program change 0 to 4       OSC1's waveform 1 to 5, through its counter
//   a controller of the table   its setting = value x the key's step (the settings
//                               table: 7 OSC1 amplitude, 20 to 27 the LFOs'
//                               frequencies and amplitudes)
//
// A controller's value (0 to 127) counts the key's own steps from 0, so a
// knob reaches every value the keys reach. Anything else is ignored.
#pragma once

#include <cstdint>

#include "midi/midi_parser.h"
#include "settings/setting_table.h"

namespace midi {

inline constexpr int NoteOffset = 11;                        // MIDI note 69 (A, 440 Hz) is note 58
inline constexpr int LastProgram = settings::WaveCount - 1;  // programs 0 to 4 are waveforms 1 to 5

// The setting a controller moves (settings/setting_table.h), or null for a
// controller that moves nothing.
const settings::Setting* TargetOf(std::uint8_t number);

// Whether `m` is one that moves something in some state: a note-on, a
// program change 0 to 4, a controller of the table. Anything else changes
// nothing and is not worth queueing.
bool MayChangeSomething(const MidiMessage& m);

}  // namespace midi
