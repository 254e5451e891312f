#include "scope/scope.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "synth/stream_format.h"

namespace scope {

namespace {
// The row that trunc(row) names when it lies in 1 to 799, else -1. Decided
// on the double, so NaN, infinities and huge values are never converted.
int RowOf(double row) { return (row >= 1.0 && row < Height) ? static_cast<int>(row) : -1; }

}  // namespace

void ClearSurface(const Canvas& canvas) {
  auto* row = reinterpret_cast<unsigned char*>(canvas.pixels);
  const std::size_t bytes = 4 * static_cast<std::size_t>(canvas.width);
  for (int y = 0; y < canvas.height; ++y, row += canvas.pitch) std::memset(row, 0, bytes);  // black is 0
  if (canvas.shows) *canvas.shows = 0;
}

void PlotPixel(const Canvas& canvas, int x, int y, std::uint32_t colour) {
  if (y > 0 && y < Height) canvas.At(x, y) = colour;
}

void PlotRow(const Canvas& canvas, int x, double row, std::uint32_t colour) {
  if (const int y = RowOf(row); y >= 0) PlotPixel(canvas, x, y, colour);
}

namespace {

constexpr int PassSteps = 12802;  // x from 0 to 640 by 0.05 as a float
constexpr int Traces = 6;         // the seven plots but the centre line

// Every input of the pass: the base fields and waveform of each oscillator.
// With Pos starting at 0 and no noise, the pass is a pure function of these.
struct PassKey {
  std::uint32_t words[synth::OscillatorCount][4];
  bool operator==(const PassKey&) const = default;
};

// The last pass, kept so that a picture that stands still is not computed
// again on every block: the rows it plotted and the state it left.
struct PassRecord {
  bool valid = false;
  PassId id = 0;  // a number of its own for each pass kept
  PassKey key;
  std::int16_t rows[PassSteps][Traces];  // -1 where nothing is drawn
  struct Left {
    float Value, AFreq, AAmpl, APhase;
  } after[synth::OscillatorCount];
};

PassRecord g_record;  // the audio thread is the only one that draws

using Oscillators = std::array<synth::Oscillator*, synth::OscillatorCount>;

// False when the pass cannot be kept: noise draws from the random source on
// every step, and an unknown waveform carries its Value over from before.
bool KeyOf(const synth::SynthState& s, PassKey& key) {
  const auto all = s.All();
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::Oscillator& o = *all[i];
    const std::int32_t wave = o.Wave;
    if (wave < synth::WaveSine || wave > synth::WavePulse) return false;
    key.words[i][0] = std::bit_cast<std::uint32_t>(float(o.Freq));
    key.words[i][1] = std::bit_cast<std::uint32_t>(float(o.Ampl));
    key.words[i][2] = std::bit_cast<std::uint32_t>(float(o.Phase));
    key.words[i][3] = static_cast<std::uint32_t>(wave);
  }
  return true;
}

void PlotRows(const Canvas& canvas, int column, const std::int16_t rows[Traces]) {
  static constexpr std::uint32_t colours[Traces] = {Red, Red, Green, Blue, White, White};
  for (int t = 0; t < Traces; ++t) {
    if (t == Traces - 1) PlotPixel(canvas, column, 120, Magenta);  // before the lower view
    if (rows[t] >= 0) PlotPixel(canvas, column, rows[t], colours[t]);
  }
}

// The pass proper: 12,802 scope-form voice steps, kept in `record` if given.
void ComputePass(synth::SynthState& s, const Canvas& canvas, PassRecord* record) {
  int step = 0;
  for (float x = 0.0f; x < 640.0f; x = static_cast<float>(static_cast<double>(x) + 0.05), ++step) {
    const float out = synth::StepVoice(s, false);
    const double level = static_cast<float>(static_cast<double>(out) * synth::SampleScale);
    const std::int16_t rows[Traces] = {
        static_cast<std::int16_t>(RowOf(120.0 + 100.0 * static_cast<double>(s.LFO4.Value))),
        static_cast<std::int16_t>(RowOf(120.0 + 100.0 * static_cast<double>(s.LFO3.Value))),
        static_cast<std::int16_t>(RowOf(120.0 + 100.0 * static_cast<double>(s.LFO2.Value))),
        static_cast<std::int16_t>(RowOf(120.0 + 100.0 * static_cast<double>(s.LFO1.Value))),
        static_cast<std::int16_t>(RowOf(120.0 + level / 200.0)),
        static_cast<std::int16_t>(RowOf(450.0 + 1.0 * level / 300.0)),
    };
    PlotRows(canvas, static_cast<int>(x), rows);
    if (record && step < PassSteps) std::copy(rows, rows + Traces, record->rows[step]);
  }
  if (!record) return;
  int i = 0;
  for (const synth::Oscillator* o : s.All()) record->after[i++] = {o->Value, o->AFreq, o->AAmpl, o->APhase};
}

// Plots the kept rows onto `canvas` unless it is null, and puts back the state the pass left.
void ReplayPass(synth::SynthState& s, const Canvas* canvas, const PassRecord& record) {
  int step = 0;
  if (canvas) {
    for (float x = 0.0f; x < 640.0f; x = static_cast<float>(static_cast<double>(x) + 0.05), ++step)
      PlotRows(*canvas, static_cast<int>(x), record.rows[step]);
  }
  int i = 0;
  for (synth::Oscillator* o : s.All()) {
    const PassRecord::Left& left = record.after[i++];
    o->Value = left.Value;
    o->AFreq = left.AFreq;
    o->AAmpl = left.AAmpl;
    o->APhase = left.APhase;
  }
}

bool IsKept(const PassKey& key) { return g_record.valid && g_record.key == key; }

bool Holds(const Canvas& canvas) { return canvas.shows && *canvas.shows != 0 && *canvas.shows == g_record.id; }

}  // namespace

bool ShowsPassFor(const synth::SynthState& s, const Canvas& canvas) {
  PassKey key;
  return Holds(canvas) && KeyOf(s, key) && IsKept(key);
}

bool DrawScope(synth::SynthState& s, const Canvas& canvas) {
  const Oscillators all = s.All();
  float saved[synth::OscillatorCount];
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    saved[i] = all[i]->Pos;
    all[i]->Pos = 0.0f;
  }

  PassKey key;
  const bool keep = KeyOf(s, key);
  const bool replay = keep && IsKept(key);
  const bool drawn = replay && Holds(canvas);  // the very picture is there: only the state is put back
  if (!drawn && canvas.shows && *canvas.shows != 0) ClearSurface(canvas);  // it holds another pass
  if (replay) {
    ReplayPass(s, drawn ? nullptr : &canvas, g_record);
  } else {
    g_record.valid = false;
    ComputePass(s, canvas, keep ? &g_record : nullptr);
    // A key pressed during the pass makes a picture of two settings: not kept.
    PassKey after;
    g_record.key = key;
    g_record.valid = keep && KeyOf(s, after) && after == key;
    if (g_record.valid) ++g_record.id;
  }
  if (canvas.shows) *canvas.shows = g_record.valid ? g_record.id : 0;

  for (int i = 0; i < synth::OscillatorCount; ++i) all[i]->Pos = saved[i];
  return replay;
}

}  // namespace scope
