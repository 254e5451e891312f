/*
 * Runs the voice over PassSteps steps in chunks, tracing the four modulators, and plots each
 * step's seven points at a column that advances by ColumnStep; the voice's effective fields and
 * random state at the end are returned. Row marks record the span of each row drawn, so the next
 * pass can clear just those spans instead of the whole canvas.
 */
#include "scope/scope.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "synth/units.h"
#include "synth/voice_block.h"

namespace scope {

namespace {

// Sizes the stack buffers out and lfo, so each RenderVoice call fills at most 512 steps.
constexpr int Chunk = 512;  // voice steps worked out at a time

// PlotRow, marking the row drawn.
void PlotMarked(const Canvas& canvas, int x, double row, std::uint32_t colour, RowMarks& drawn) {
  if (const int y = RowOf(row); y >= 0) {
    canvas.At(x, y) = colour;
    drawn[static_cast<std::size_t>(y)].Add(x);
  }
}

}  // namespace

void ClearRows(const Canvas& canvas, RowMarks& drawn) {
  auto* row = reinterpret_cast<unsigned char*>(canvas.pixels);
  // Rows at or past Height have no marks to read, and rows past the canvas are not touched.
  for (int y = 0; y < canvas.height && y < Height; ++y, row += canvas.pitch) {
    RowSpan& span = drawn[static_cast<std::size_t>(y)];
    if (!span.Empty())
      std::memset(row + 4 * static_cast<std::ptrdiff_t>(span.first), 0,
                  4 * static_cast<std::size_t>(span.last - span.first + 1));
    span = RowSpan();
  }
}

RowMarks* StartMarks(const Canvas* canvas, RowMarks* drawn, RowMarks& own) {
  if (!drawn) {
    if (canvas) ClearSurface(*canvas);
    return &own;
  }
  if (canvas) ClearRows(*canvas, *drawn);
  return drawn;
}

void ClearSurface(const Canvas& canvas) {
  auto* row = reinterpret_cast<unsigned char*>(canvas.pixels);
  const std::size_t bytes = 4 * static_cast<std::size_t>(canvas.width);
  for (int y = 0; y < canvas.height; ++y, row += canvas.pitch) std::memset(row, 0, bytes);  // black is 0
}

void PlotPixel(const Canvas& canvas, int x, int y, std::uint32_t colour) {
  // Row 0 is never written, matching RowOf's lower bound of 1.
  if (y > 0 && y < Height) canvas.At(x, y) = colour;
}

void PlotRow(const Canvas& canvas, int x, double row, std::uint32_t colour) {
  if (const int y = RowOf(row); y >= 0) PlotPixel(canvas, x, y, colour);
}

PassLeft DrawScope(const PassInput& in, const Canvas* canvas, RowMarks* drawn) {
  synth::Settings s;
  synth::VoiceState v;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    synth::OscillatorSettings& o = s.Oscillator(i);
    const PassInput::Osc& from = in.osc[i];
    o.Freq = from.Freq;
    o.Ampl = from.Ampl;
    o.Phase = from.Phase;
    o.Wave = from.Wave;
    v.Oscillators(i).Value = from.Value;
  }
  v.Freq = in.osc[0].Freq;
  v.FollowsNote = false;  // OSC1 holds the frequency the block left it at
  v.Random.State = in.random;
  // Used when the caller keeps no marks, so PlotMarked always has somewhere to mark.
  RowMarks own{};  // marks nobody asked for
  drawn = StartMarks(canvas, drawn, own);

  float out[Chunk], lfo[4][Chunk];
  const synth::VoiceTrace trace{{lfo[0], lfo[1], lfo[2], lfo[3]}};
  float x = 0.0f;
  for (int start = 0; start < PassSteps; start += Chunk) {
    const int count = std::min(Chunk, PassSteps - start);
    synth::RenderVoice(s, v, out, count, canvas ? &trace : nullptr);
    // Without a canvas the voice still runs every step, so the state returned is the same as with
    // one.
    if (!canvas) continue;
    for (int t = 0; t < count; ++t, x = static_cast<float>(static_cast<double>(x) + ColumnStep)) {
      const int column = static_cast<int>(x);
      const double level = static_cast<float>(static_cast<double>(out[t]) * synth::SampleScale);
      // In this order, a later plot winning: LFO4, LFO3, LFO2, LFO1, the
      // upper view of OSC1, the centre line, the lower view.
      PlotMarked(*canvas, column, 120.0 + 100.0 * static_cast<double>(lfo[3][t]), Red, *drawn);
      PlotMarked(*canvas, column, 120.0 + 100.0 * static_cast<double>(lfo[2][t]), Red, *drawn);
      PlotMarked(*canvas, column, 120.0 + 100.0 * static_cast<double>(lfo[1][t]), Green, *drawn);
      // LFO1 at -0.5 lands at row 70, half-way up from the centre.
      PlotMarked(*canvas, column, 120.0 + 100.0 * static_cast<double>(lfo[0][t]), Blue, *drawn);
      // A level of 5000 lands 25 rows below the centre, at row 145; in the lower band it is row
      // 466.
      PlotMarked(*canvas, column, 120.0 + level / 200.0, White, *drawn);
      PlotMarked(*canvas, column, 120.0, Magenta, *drawn);
      PlotMarked(*canvas, column, 450.0 + 1.0 * level / 300.0, White, *drawn);
    }
  }

  PassLeft left;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::Oscillator& o = v.Oscillators(i);
    left.osc[i] = {o.AFreq, o.AAmpl, o.APhase};
  }
  left.random = v.Random.State;
  return left;
}

// Copies only the oscillators' fields; the random state in `left` is not written here.
void ApplyLeft(synth::Readout& r, const PassLeft& left) {
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    r.osc[i].AFreq = left.osc[i].AFreq;
    r.osc[i].AAmpl = left.osc[i].AAmpl;
    r.osc[i].APhase = left.osc[i].APhase;
  }
}

}  // namespace scope
