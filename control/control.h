// Keyboard control: what one key press does to the voice, and the read-out
// printed after it. Shared by the live program and the offline renderer.
//
// The keys (control.cpp's tables hold the map): on an AZERTY keyboard each
// key that raises a value sits above the one that lowers it, and the note
// keys are the bottom row. Counters run 1..5 and wrap; any value not above
// 0.0001 is clamped to 0, so nothing goes negative and frequency 0 switches
// a modulator off.
#pragma once

#include <cstdio>

#include "synth/voice.h"

namespace control {

// The help lines printed at start, each with its line end.
inline constexpr const char* HelpLines[] = {
    "[aqzs edrftg yhujik olpm our] modifier les trucs \n",
    "[+-] change type OSC1 [7894] le type des LFO1234\n",
    "[wxcvbn,;] pour les notes (foireuxmaismarche)\n",
};

// Applies one key (an 8-bit character taken as signed) to the state; true
// when the key is bound to a setting or a note. Keys without a binding
// change nothing but the clamp.
bool ApplyKey(synth::SynthState& s, int key);

// What follows every key, for a change made otherwise (MIDI): the counters
// wrap and set the waveforms, and the clamp.
void Settle(synth::SynthState& s);

// The note line and the five oscillator lines.
void PrintReadout(const synth::SynthState& s, std::FILE* out = stdout);

}  // namespace control
