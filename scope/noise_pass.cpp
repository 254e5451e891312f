/*
 * Draws the scope's pass for noise on OSC1 by reusing, between pictures, everything except the
 * noise's own draws. Plan fills per-step tables from the oscillator settings and runs only when
 * the input, with its random state zeroed, differs from the last one planned. Draw then replays
 * the random source step by step: a step with a draw code takes one draw, and a burst takes a
 * second draw that picks the rows. Each step's plots go through Plotter, which writes pixels and
 * widens that row's span in the marks. The returned fields are the planned ones plus the final
 * random state.
 */
#include "scope/noise_pass.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "synth/units.h"
#include "synth/voice_block.h"
#include "synth/wave.h"

namespace scope {

namespace {

constexpr int Modulators = synth::OscillatorCount - 1;
constexpr std::uint32_t ModulatorColour[Modulators] = {Blue, Green, Red, Red};  // LFO1 .. LFO4

// OSC1's upper and lower rows for a voice output.
void RowsOf(float out, std::int16_t* rows) {
  // The product is rounded to float before being widened again, so the rows follow the float
  // value.
  const double level = static_cast<float>(static_cast<double>(out) * synth::SampleScale);
  rows[0] = static_cast<std::int16_t>(RowOf(120.0 + level / 200.0));
  rows[1] = static_cast<std::int16_t>(RowOf(450.0 + 1.0 * level / 300.0));
}

// Plots onto a canvas whose pitch is whole pixels, as every picture's is,
// for a pass whose columns never go back: the spans grow to the right only.
struct Plotter {
  std::uint32_t* pixels;
  std::size_t stride;  // pixels a row
  RowMarks& drawn;

  void operator()(int x, int y, std::uint32_t colour) const {
    // A row of -1 stands for no plot.
    if (y < 0) return;
    pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = colour;
    RowSpan& span = drawn[static_cast<std::size_t>(y)];
    // Columns only grow, so the first plot sets `first` and every later one is the row's
    // rightmost.
    if (span.Empty()) span.first = static_cast<std::int16_t>(x);
    span.last = static_cast<std::int16_t>(x);
  }
};

}  // namespace

NoisePass::NoisePass()
    : columns_(new std::int16_t[PassSteps]),
      rows_(new std::int16_t[Modulators * static_cast<std::size_t>(PassSteps)]),
      ampl_(new float[PassSteps]),
      freq_(new float[PassSteps]),
      codes_(new std::uint32_t[PassSteps]),
      burst_rows_(new std::int16_t[2 * MaxHeights]),
      quiet_rows_(new std::int16_t[2 * static_cast<std::size_t>(PassSteps)]),
      levels_(new float[PassSteps]) {
  // The column is a running float sum truncated toward zero, so the rounding of each addition
  // carries into later columns.
  float x = 0.0f;
  for (int t = 0; t < PassSteps; ++t, x = static_cast<float>(static_cast<double>(x) + ColumnStep))
    columns_[t] = static_cast<std::int16_t>(x);
}

bool NoisePass::Serves(const PassInput& in) {
  if (in.osc[0].Wave != synth::WaveNoise) return false;
  for (int j = 1; j < synth::OscillatorCount; ++j)
    if (in.osc[j].Wave == synth::WaveNoise) return false;
  return true;
}

void NoisePass::Plan(const PassInput& in) {
  const PassInput::Osc& osc = in.osc[0];
  std::fill(ampl_.get(), ampl_.get() + PassSteps, osc.Ampl);
  std::fill(freq_.get(), freq_.get() + PassSteps, osc.Freq);
  float aphase = osc.Phase;
  // In the voice's order: LFO1 on the amplitude, LFO2 on the frequency,
  // LFO3 on the phase, LFO4 on the frequency again.
  for (int j = 1; j <= Modulators; ++j) {
    const PassInput::Osc& m = in.osc[j];
    float* level = levels_.get();
    synth::OscillatorLevels(m.Freq, m.Ampl, m.Phase, m.Wave, m.Value, level, PassSteps);
    std::int16_t* rows = rows_.get() + static_cast<std::size_t>(j - 1) * PassSteps;
    for (int t = 0; t < PassSteps; ++t)
      rows[t] = static_cast<std::int16_t>(RowOf(120.0 + 100.0 * static_cast<double>(level[t])));
    // A modulator that does not act is still plotted, but leaves OSC1's fields unchanged.
    if (!synth::Acts(m.Ampl, m.Freq)) continue;
    if (j == 1)
      for (int t = 0; t < PassSteps; ++t) ampl_[t] = synth::Modulated(ampl_[t], level[t]);
    if (j == 2 || j == 4)
      for (int t = 0; t < PassSteps; ++t) freq_[t] = synth::Modulated(freq_[t], level[t]);
    // LFO3 changes only the phase that is passed on, taken at the last step's level.
    if (j == 3) aphase = synth::Modulated(aphase, level[PassSteps - 1]);
  }
  for (int t = 0; t < PassSteps; ++t) {
    codes_[t] = PassDraws::CodeFor(ampl_[t], freq_[t]);
    RowsOf(ampl_[t] == 0 ? 0.0f : synth::NoiseLevelOf(ampl_[t], 0.0f), &quiet_rows_[2 * t]);
  }
  // A burst's height is k2 % m, k2 the second draw (0 to 32767): the same as
  // k2 % |m| taken by Lemire's multiplication, exact for any 32-bit k2.
  heights_ = 0;
  const float ampl = ampl_[0];
  bool steady = true;
  // Bits are compared, so -0 and 0 count as different amplitudes and a NaN can still be steady.
  for (int t = 1; t < PassSteps && steady; ++t) steady = std::memcmp(&ampl_[t], &ampl, sizeof ampl) == 0;
  const std::int64_t m = synth::NoiseHeights(ampl);
  if (steady && ampl != 0 && m != 0 && (m < 0 ? -m : m) <= MaxHeights) {
    heights_ = static_cast<int>(m < 0 ? -m : m);
    // This is 2^64 / m rounded up; for m = 1 it wraps to 0, and every index then comes out 0,
    // which equals k2 % 1.
    height_code_ = ~std::uint64_t{0} / static_cast<std::uint64_t>(heights_) + 1;
    for (int r = 0; r < heights_; ++r) RowsOf(synth::NoiseLevelOf(ampl, static_cast<float>(r)), &burst_rows_[2 * r]);
  }
  for (int j = 1; j <= Modulators; ++j) left_.osc[j] = {in.osc[j].Freq, in.osc[j].Ampl, in.osc[j].Phase};
  left_.osc[0] = {freq_[PassSteps - 1], ampl_[PassSteps - 1], aphase};
  key_ = in;
  // Only the random state changes between pictures of one setting, so it is left out of the key.
  key_.random = 0;
  planned_ = true;
}

PassLeft NoisePass::Draw(const PassInput& in, const Canvas* canvas, RowMarks* drawn) {
  PassInput key = in;
  key.random = 0;
  if (!planned_ || !(key == key_)) Plan(in);
  synth::RandomSource random;
  random.State = in.random;
  RowMarks own{};  // marks nobody asked for
  drawn = StartMarks(canvas, drawn, own);
  const float* ampl = ampl_.get();
  const std::uint32_t* codes = codes_.get();
  // Plotter indexes by whole pixels, so any other pitch falls back to the full pass.
  if (canvas && canvas->pitch % 4 != 0) {  // not a picture of the program's: the whole pass
    const PassLeft whole = DrawScope(in, canvas, drawn);
    return whole;
  }
  const Plotter plot{canvas ? canvas->pixels : nullptr, canvas ? static_cast<std::size_t>(canvas->pitch / 4) : 0,
                     *drawn};
  const std::int16_t* rows[Modulators];
  for (int j = 0; j < Modulators; ++j) rows[j] = rows_.get() + static_cast<std::size_t>(j) * PassSteps;
  for (int t = 0; t < PassSteps; ++t) {
    const std::uint32_t code = codes[t];
    int upper = quiet_rows_[2 * t], lower = quiet_rows_[2 * t + 1];
    if (code != PassDraws::NoDraw) {
      random.Next();
      // A step without a burst keeps its quiet rows.
      if (PassDraws::BurstsAfter(random.State, code)) {
        const std::uint32_t k2 = static_cast<std::uint32_t>(random.Next());
        std::int16_t burst[2];
        const std::int16_t* at = burst;
        if (heights_ > 0) {
          const std::uint64_t low = height_code_ * k2;
          // For example, m = 4 gives a code of 2^62; k2 = 6 gives low = 2^63, and (2^63 * 4) >> 64
          // = 2, which is 6 % 4.
          at = &burst_rows_[2 * static_cast<std::size_t>((static_cast<unsigned __int128>(low) * heights_) >> 64)];
        } else {
          // Without a table, each burst's height and rows are worked out where it falls.
          RowsOf(synth::NoiseLevelOf(ampl[t], synth::NoiseBurst(ampl[t], k2)), burst);
        }
        upper = at[0];
        lower = at[1];
      }
    }
    // With no canvas the draws are still taken, so the random state returned is the same as when
    // drawing.
    if (!canvas) continue;
    // In DrawScope's order, a later plot winning.
    const int column = columns_[t];
    for (int j = Modulators - 1; j >= 0; --j) plot(column, rows[j][t], ModulatorColour[j]);
    plot(column, upper, White);
    plot(column, 120, Magenta);
    plot(column, lower, White);
  }
  // The random state is the only field that depends on the draws.
  PassLeft left = left_;
  left.random = random.State;
  return left;
}

}  // namespace scope
