// The labels a player can show over the scope (Tab): which colour is which
// trace, each oscillator's waveform, frequency and amplitude as the keys
// last set them (not the read-out's, which lags a block and a picture),
// which modulators act, the note with its name, and the keys of the chosen
// layout. Plain ASCII lines, for the window to draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/layout.h"
#include "synth/settings.h"

namespace control {

// A note's name with its octave: 58 (440 Hz) is A4, 61 is C5.
std::string NoteName(std::int32_t note);

std::vector<std::string> LabelLines(const synth::Settings& s, const KeyLayout& layout);

}  // namespace control
