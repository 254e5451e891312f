#include "scope/noise_pass.h"

#include <algorithm>
#include <cstddef>

#include "synth/units.h"
#include "synth/voice_block.h"
#include "synth/wave.h"

namespace scope {

namespace {

constexpr int Modulators = synth::OscillatorCount - 1;
constexpr std::uint32_t ModulatorColour[Modulators] = {Blue, Green, Red, Red};  // LFO1 .. LFO4

void Plot(const Canvas& canvas, int x, int y, std::uint32_t colour, RowMarks& drawn) {
  if (y < 0) return;
  canvas.At(x, y) = colour;
  drawn[static_cast<std::size_t>(y)] = true;
}

}  // namespace

NoisePass::NoisePass()
    : columns_(new std::int16_t[PassSteps]),
      rows_(new std::int16_t[Modulators * static_cast<std::size_t>(PassSteps)]),
      ampl_(new float[PassSteps]),
      freq_(new float[PassSteps]),
      codes_(new std::uint64_t[PassSteps]),
      quiet_rows_(new std::int16_t[2 * static_cast<std::size_t>(PassSteps)]),
      levels_(new float[PassSteps]) {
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
    if (!synth::Acts(m.Ampl, m.Freq)) continue;
    if (j == 1)
      for (int t = 0; t < PassSteps; ++t) ampl_[t] = synth::Modulated(ampl_[t], level[t]);
    if (j == 2 || j == 4)
      for (int t = 0; t < PassSteps; ++t) freq_[t] = synth::Modulated(freq_[t], level[t]);
    if (j == 3) aphase = synth::Modulated(aphase, level[PassSteps - 1]);
  }
  for (int t = 0; t < PassSteps; ++t) {
    codes_[t] = PassDraws::CodeFor(ampl_[t], freq_[t]);
    // At a frequency whose spacing is 0 the noise never bursts: its level
    // is the one between bursts, as the voice works it out.
    synth::RandomSource scratch;
    const float quiet = synth::NoiseLevel(ampl_[t], 437.5f, scratch);
    const double level = static_cast<float>(static_cast<double>(quiet) * synth::SampleScale);
    quiet_rows_[2 * t] = static_cast<std::int16_t>(RowOf(120.0 + level / 200.0));
    quiet_rows_[2 * t + 1] = static_cast<std::int16_t>(RowOf(450.0 + 1.0 * level / 300.0));
  }
  for (int j = 1; j <= Modulators; ++j) left_.osc[j] = {in.osc[j].Freq, in.osc[j].Ampl, in.osc[j].Phase};
  left_.osc[0] = {freq_[PassSteps - 1], ampl_[PassSteps - 1], aphase};
  key_ = in;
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
  if (!drawn) {
    drawn = &own;
    if (canvas) ClearSurface(*canvas);
  } else if (canvas) {
    ClearRows(*canvas, *drawn);
  }
  const float* ampl = ampl_.get();
  const float* freq = freq_.get();
  const std::uint64_t* codes = codes_.get();
  const std::int16_t* rows[Modulators];
  for (int j = 0; j < Modulators; ++j) rows[j] = rows_.get() + static_cast<std::size_t>(j) * PassSteps;
  for (int t = 0; t < PassSteps; ++t) {
    const std::uint64_t code = codes[t];
    int upper = quiet_rows_[2 * t], lower = quiet_rows_[2 * t + 1];
    if (code != PassDraws::NoDraw) {
      const synth::RandomSource before = random;
      const std::uint64_t k = static_cast<std::uint64_t>(random.Next());
      // k - 1 a multiple of the spacing (pass_draws.cpp): a burst, which
      // the voice's own noise works out again from the draw.
      if (code != PassDraws::NoBurst && k >= 1 && (k - 1) * code <= code - 1) {
        random = before;
        const float out = synth::NoiseLevel(ampl[t], freq[t], random);
        const double level = static_cast<float>(static_cast<double>(out) * synth::SampleScale);
        upper = RowOf(120.0 + level / 200.0);
        lower = RowOf(450.0 + 1.0 * level / 300.0);
      }
    }
    if (!canvas) continue;
    // In DrawScope's order, a later plot winning.
    const int column = columns_[t];
    for (int j = Modulators - 1; j >= 0; --j) Plot(*canvas, column, rows[j][t], ModulatorColour[j], *drawn);
    Plot(*canvas, column, upper, White, *drawn);
    Plot(*canvas, column, 120, Magenta, *drawn);
    Plot(*canvas, column, lower, White, *drawn);
  }
  PassLeft left = left_;
  left.random = random.State;
  return left;
}

}  // namespace scope
