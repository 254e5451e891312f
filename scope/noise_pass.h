// The scope's pass (scope.h's DrawScope) for OSC1 on noise under modulators
// that play none, as the pass's thread draws it 60 times a second: the same
// pictures and the same fields left, bit for bit. There every picture
// differs by the noise alone, so what does not hang on it is worked out once
// per setting of the oscillators and kept: each modulator's levels over the
// pass (synth/voice_block.h's OscillatorLevels), the rows they plot, OSC1's
// effective amplitude and frequency at each step, each step's column, which
// draws it takes (pass_draws.h's codes) and its level and rows between
// bursts. A picture is then the noise's draws and the plots, a burst's
// height and rows worked out where one comes (synth/wave.h).
#pragma once

#include <cstdint>
#include <memory>

#include "scope/canvas.h"
#include "scope/pass_draws.h"
#include "scope/pass_input.h"
#include "scope/scope.h"

namespace scope {

class NoisePass {
 public:
  NoisePass();  // allocates what is kept: about 0.5 MB

  // Whether `in` is a pass this serves: OSC1 on noise, no modulator on noise.
  static bool Serves(const PassInput& in);

  // DrawScope(in, canvas, drawn) for an `in` it serves.
  PassLeft Draw(const PassInput& in, const Canvas* canvas, RowMarks* drawn = nullptr);

 private:
  void Plan(const PassInput& in);

  bool planned_ = false;
  PassInput key_;                            // the input planned for, its random state 0
  PassLeft left_;                            // the fields left, but for the random state
  std::unique_ptr<std::int16_t[]> columns_;  // each step's column
  std::unique_ptr<std::int16_t[]> rows_;     // LFO4, LFO3, LFO2, LFO1's rows per step, -1 for none
  std::unique_ptr<float[]> ampl_, freq_;     // OSC1's effective fields per step
  std::unique_ptr<std::uint32_t[]> codes_;   // OSC1's draws per step
  // With OSC1's amplitude the same at every step (LFO1 not acting on it) and
  // bursts of at most MaxHeights heights: each height's upper and lower rows,
  // and the height found from the draw by a multiplication (Lemire's).
  static constexpr int MaxHeights = 4096;
  int heights_ = 0;  // 0: no table
  std::uint64_t height_code_ = 0;
  std::unique_ptr<std::int16_t[]> burst_rows_;
  std::unique_ptr<std::int16_t[]> quiet_rows_;  // OSC1's upper and lower rows per step between bursts, -1 for none
  std::unique_ptr<float[]> levels_;             // one modulator's levels over the pass
};

}  // namespace scope
