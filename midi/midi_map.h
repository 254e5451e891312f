// Which MIDI messages move which setting of the voice, as the keys would:
//
//   note-on, velocity above 0   strikes the note (control/notes.h): Note = MIDI
//                               note - 11 (MIDI 69, A 440 Hz, is note 58)
//   note-off (or velocity 0)    lifts it: the newest still held sounds, or the
//                               gate closes (with the gate off the voice sounds on)
//   program change 0 to 4       OSC1's waveform 1 to 5, through its counter
//   pitch bend                  OSC1 bent by up to the `bend` setting's semitones
//   a controller of the table   its setting = value x the key's step (the settings
//                               table: 7 OSC1 amplitude, 20 to 27 the LFOs'
//                               frequencies and amplitudes, 72 to 89 the gate,
//                               envelope, velocity and bend), up to a bounded
//                               row's maximum; the gate's is a switch
//   1, the mod wheel            vibrato depth: LFO2's amplitude (the modulator
//                               of OSC1's frequency) = value x 0.001, so the
//                               whole wheel is about two semitones each way
//   64, the sustain pedal       down from 64 up: lifted notes are held
//   120, all sound off          every note forgotten, silent in milliseconds
//   121, reset all controllers  the pitch wheel to the middle, the pedal up
//   123, all notes off          every note lifted: the release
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

// The controllers with a meaning of their own (above).
enum Controller : std::uint8_t {
  ModWheel = 1,
  SustainPedal = 64,
  AllSoundOff = 120,
  ResetAllControllers = 121,
  AllNotesOff = 123,
};
inline constexpr double ModWheelStep = 0.001;  // LFO2's amplitude per step of the wheel

// The setting of the table a controller moves (settings/setting_table.h),
// or null for one that moves none (the controllers above move their own).
const settings::Setting* TargetOf(std::uint8_t number);

// Whether `m` is one that moves something in some state: a note, a
// program change 0 to 4, the pitch wheel, a controller above. Anything
// else changes nothing and is not worth queueing.
bool MayChangeSomething(const MidiMessage& m);

}  // namespace midi
