// MIDI as another keyboard: a message (midi/midi_map.h says which move
// what) applied to the voice on the thread that owns the notes (the
// control thread, or a plugin's run()), as a key is, with the waveform
// counters and the clamp that follow every key.
#pragma once

#include "control/notes.h"
#include "midi/midi_parser.h"
#include "synth/settings.h"

namespace control {

// Applies one message; true when it did something, and the read-out should follow.
bool ApplyMidi(synth::Settings& s, synth::WaveCounters& counters, Notes& notes, const midi::MidiMessage& m);

}  // namespace control
