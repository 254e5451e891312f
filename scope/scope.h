// The oscilloscope: a picture of 640 x 800 pixels of 32-bit words 0x00RRGGBB
// drawn off-screen onto a canvas (canvas.h); y grows downwards, so positive
// values are drawn below a centre. Nothing here talks to a display, and
// nothing here runs on the audio thread: the pass is computed from a
// PassInput handed over at the end of a block (pass_input.h).
//
// Upper band (centre row 120): the modulators at 100 rows per unit, OSC1 at
// 50 rows per unit (s / 200, s being the output x 10000). Lower band (centre
// row 450): OSC1 at about 33.3 rows per unit (s / 300).
//
// The pass makes PassSteps scope-form voice steps, about twenty per column,
// every oscillator starting from Pos 0, so the picture stands still while
// the parameters stay put.
#pragma once

#include <cstdint>

#include "scope/canvas.h"
#include "scope/pass_input.h"
#include "synth/readout.h"
#include "synth/voice.h"

namespace scope {

inline constexpr std::uint32_t Red = 0xff0000;
inline constexpr std::uint32_t Green = 0x00ff00;
inline constexpr std::uint32_t Blue = 0x0000ff;
inline constexpr std::uint32_t White = 0xffffff;
inline constexpr std::uint32_t Magenta = 0xff00ff;

// The pass's x, a float, runs from 0 while below Width, by ColumnStep a
// step (rounded to float each time): PassSteps steps, about twenty a column.
inline constexpr double ColumnStep = 0.05;
inline constexpr int PassSteps = 12802;

// What the voice holds after a pass: each oscillator's effective fields,
// which the read-out prints, and the random source's state.
struct PassLeft {
  struct Osc {
    float AFreq = 0, AAmpl = 0, APhase = 0;
  } osc[synth::OscillatorCount];
  std::uint32_t random = 0;
};

// Paints the whole canvas black.
void ClearSurface(const Canvas& canvas);
// Paints black the spans marked in `drawn`, and unmarks them.
void ClearRows(const Canvas& canvas, RowMarks& drawn);
// The marks a pass draws with: `drawn`, its spans on `canvas` first cleared
// as ClearRows does, or where none are given `own`, with the whole canvas
// painted black. Without a canvas nothing is painted or unmarked.
RowMarks* StartMarks(const Canvas* canvas, RowMarks* drawn, RowMarks& own);

// The row that trunc(row) names when it lies in 1 to 799, else -1. Decided
// on the double, so NaN, infinities and huge values are never converted.
inline int RowOf(double row) { return (row >= 1.0 && row < Height) ? static_cast<int>(row) : -1; }

// Writes one pixel, or nothing when y is not inside 1 to 799. x is not tested.
void PlotPixel(const Canvas& canvas, int x, int y, std::uint32_t colour);

// Plots at the row trunc(row), deciding on the double itself so that NaN,
// infinities and huge values are never converted: drawn only for 1 <= row < 800.
void PlotRow(const Canvas& canvas, int x, double row, std::uint32_t colour);

// The drawing pass over `in`, onto `canvas` (cleared first) unless it is null.
// With `drawn`, whose spans must cover every pixel of the canvas that is not
// black, only those spans are cleared, and afterwards it holds the spans
// drawn: the same picture for a fraction of the clearing.
PassLeft DrawScope(const PassInput& in, const Canvas* canvas, RowMarks* drawn = nullptr);

// Puts the effective fields the pass left into the read-out.
void ApplyLeft(synth::Readout& r, const PassLeft& left);

}  // namespace scope
