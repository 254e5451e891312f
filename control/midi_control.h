// MIDI as another keyboard: a message (midi/midi_map.h says which move
// what) applied to the voice on the control thread, as a key is, with the
// waveform counters and the clamp that follow every key.
#pragma once

#include "midi/midi_parser.h"
#include "synth/settings.h"

namespace control {

// Applies one message; true when it did something, and the read-out should follow.
bool ApplyMidi(synth::Settings& s, synth::WaveCounters& counters, const midi::MidiMessage& m);

}  // namespace control
