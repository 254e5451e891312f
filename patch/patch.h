// A sound kept in a file: plain UTF-8 text, a first line naming the format
// and its version, then one `name = value` line per setting, `#` comments
// and blank lines anywhere after the first line:
//
//   synthscope patch 1
//   note = 58
//   osc1.wave = 4          waveform 1 sine, 2 ramp, 3 shifted ramp, 4 pulse, 5 noise
//   osc1.counter = 0       where the waveform keys step on from (0: not stepped yet)
//   osc1.ampl = 1          a plain factor
//   osc1.phase = 1         cycles
//   lfo1.wave = 1
//   lfo1.counter = 0
//   lfo1.freq = 0          hertz
//   lfo1.ampl = 1 ... lfo4.phase = 1
//   gate = 0               0: the voice sounds on and on; 1: notes open and close it
//   attack = 0.005         seconds, and so are decay and release
//   decay = 0.3
//   sustain = 1            a level, 0 to 1
//   release = 0.05
//   velocity = 1           the velocity's sensitivity, 0 to 1
//   bend = 2               the pitch wheel's reach in semitones, 0 to 24
//
// OSC1 has no frequency of its own here: it follows the note, which the
// voice turns into OSC1.Freq as it plays.
//
// Every field must be there, once, but the gate's, the envelope's, the
// velocity's and the bend's: patches kept before those existed leave them
// out, and they read as the start values, which play as those patches did. Floats are written in the shortest form
// that reads back as the very same float. Reading is strict: an unknown name,
// a malformed value, a missing or repeated field, or a value out of range
// (a waveform outside 1 to 5, a counter outside 0 to 5, a gate not 0 or 1,
// a frequency, amplitude, phase or time negative or not finite, a level
// above 1, a bend above 24) is an error naming its line.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "synth/settings.h"

namespace patch {

inline constexpr const char* Header = "synthscope patch 1";

// The patch text for the settings and the keys' counters.
std::string Write(const synth::Settings& s, const synth::WaveCounters& counters);

// Reads a patch text into the settings and counters. A mistake is a
// failure "LINE: what" (the line from 1), both left untouched.
base::Status Read(std::string_view text, synth::Settings& s, synth::WaveCounters& counters);

// Reads the file at `path`, a regular file of at most 1 MiB; a mistake is a
// failure "PATH:LINE: what" (or "PATH: why" when it cannot be read: a FIFO,
// a device, a folder, a larger file). What quotes the file's name or text
// has its control bytes escaped (\x1b), as every message of this unit.
base::Status Load(const std::string& path, synth::Settings& s, synth::WaveCounters& counters);

// Writes the file at `path` as a kept file (files/kept_file.h): through a
// symbolic link, its mode, owner and hard links kept, a read-only file left
// alone; a failure gives the reason, and whatever was at `path` before is
// still there.
base::Status Save(const std::string& path, const synth::Settings& s, const synth::WaveCounters& counters);

}  // namespace patch
