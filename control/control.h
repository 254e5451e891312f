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
#include <iterator>

#include "control/notes.h"
#include "synth/readout.h"
#include "synth/settings.h"

namespace control {

// The help lines printed at start, each with its line end, the keys in
// brackets as an AZERTY keyboard has them (KeyLayout::HelpLines shows
// them as the chosen layout has them). The AZERTY player reads the
// program's own words; a player on another layout reads the same lines
// in plain English, line for line.
inline constexpr const char* HelpLines[] = {
    "[aqzs edrftg yhujik olpm our] modifier les trucs \n",
    "[+-] change type OSC1 [7894] le type des LFO1234\n",
    "[wxcvbn,;] pour les notes (foireuxmaismarche)\n",
    "[^G] porte on/off [ESPACE] silence\n",
    "[PAGE UP/DOWN] son precedent / suivant\n",
};
inline constexpr const char* EnglishHelpLines[] = {
    "[aqzs edrftg yhujik olpm our] raise and lower the settings\n",
    "[+-] OSC1's waveform [7894] the waveforms of LFO1 to LFO4\n",
    "[wxcvbn,;] play the notes\n",
    "[^G] gate on/off [SPACE] silence\n",
    "[PAGE UP/DOWN] the previous / next sound\n",
};
static_assert(std::size(HelpLines) == std::size(EnglishHelpLines));

// Applies one key (an 8-bit character taken as signed) to the state; true
// when the key is bound to a setting or a note. Keys without a binding
// change nothing but the clamp.
bool ApplyKey(synth::Settings& s, synth::WaveCounters& counters, int key);

// Whether a key (of the map, as ApplyKey takes it) plays a note: the
// bottom row's fixed notes and the note's own step keys. With the gate on,
// such a key strikes the note it set.
bool NoteKey(int key);

// Ctrl+G: the gate on if it was off, off if it was on.
void ToggleGate(synth::Settings& s);

// Space: every note forgotten and the sound faded within a few
// milliseconds. The gate is switched on if it was off, since the endless
// sound it lets through could not be silenced otherwise.
void SilenceAll(synth::Settings& s, Notes& notes);

// What follows every key, for a change made otherwise (MIDI): the counters
// wrap and set the waveforms, and the clamp.
void Settle(synth::Settings& s, synth::WaveCounters& counters);

// Back to the start (Ctrl+N): every setting and counter at its start value
// but the gate, which stays as the player left it, and OSC1 at the start
// note's frequency from the next block on.
void Restart(synth::Settings& s, synth::WaveCounters& counters);

// The note line and the five oscillator lines: the settings, OSC1's
// frequency and the effective fields as the read-out has them.
void PrintReadout(const synth::Settings& s, const synth::Readout& r, std::FILE* out = stdout);

}  // namespace control
