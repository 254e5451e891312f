// The oscilloscope: redrawn from scratch on every audio block, on the audio
// thread, into an off-screen canvas (canvas.h) of 640 x 800 pixels of 32-bit
// words 0x00RRGGBB; y grows downwards, so positive values are drawn below a
// centre. Nothing here talks to a display.
//
// Upper band (centre row 120): the modulators at 100 rows per unit, OSC1 at
// 50 rows per unit (s / 200, s being the output x 10000). Lower band (centre
// row 450): OSC1 at about 33.3 rows per unit (s / 300).
//
// The pass starts every oscillator from Pos 0, so the picture stands still
// while the parameters stay put, and puts the phases back afterwards.
#pragma once

#include <cstdint>

#include "scope/canvas.h"
#include "synth/voice.h"

namespace scope {

inline constexpr std::uint32_t Red = 0xff0000;
inline constexpr std::uint32_t Green = 0x00ff00;
inline constexpr std::uint32_t Blue = 0x0000ff;
inline constexpr std::uint32_t White = 0xffffff;
inline constexpr std::uint32_t Magenta = 0xff00ff;

// Paints the whole canvas black.
void ClearSurface(const Canvas& canvas);

// True when `canvas` already holds, pixel for pixel, the picture that
// DrawScope would draw for these settings: it need not be cleared first.
bool ShowsPassFor(const synth::SynthState& s, const Canvas& canvas);

// Writes one pixel, or nothing when y is not inside 1 to 799. x is not tested.
void PlotPixel(const Canvas& canvas, int x, int y, std::uint32_t colour);

// Plots at the row trunc(row), deciding on the double itself so that NaN,
// infinities and huge values are never converted: drawn only for 1 <= row < 800.
void PlotRow(const Canvas& canvas, int x, double row, std::uint32_t colour);

// The drawing pass of 12,802 scope-form voice steps onto `canvas`, cleared
// beforehand unless it holds a picture of the pass already (ShowsPassFor).
// True when the picture is the very one the pass before it drew (the
// settings stood still), so a display showing that one need not show this
// one again. A canvas that holds that picture is left as it is.
bool DrawScope(synth::SynthState& s, const Canvas& canvas);

}  // namespace scope
