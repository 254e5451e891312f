// The draws from the random source that the scope's pass makes, taken on
// the audio thread without computing the pass: the sound then goes on with
// the random source exactly where the pass would leave it, whether or not a
// picture is ever drawn.
//
// Which draws a step takes hangs only on each noise oscillator's effective
// amplitude (none at 0) and burst spacing n (a second draw when k % n == 1).
// For the modulators and an unmodulated OSC1 those are fixed; for OSC1 under
// its modulators they are worked out once per setting of the modulators
// (their sines computed then) and kept while the settings stand still. Only
// when OSC1's noise follows a modulator that plays noise itself is the voice
// stepped through in full, noise values and all.
#pragma once

#include <cstdint>
#include <memory>

#include "scope/pass_input.h"
#include "synth/random.h"

namespace scope {

class PassDraws {
 public:
  PassDraws();

  // Advances `random` by the draws of the pass over `in`, which must hold
  // the same random state. Allocates nothing.
  void Advance(const PassInput& in, synth::RandomSource& random);

  // A step's draws for one oscillator, coded in one word: NoDraw, NoBurst
  // (one draw, never a second), or the multiplier of a divisibility test
  // that says whether k - 1 is a multiple of |n| (k % n == 1, k from 0 to
  // 32767, taking the sign of k).
  static constexpr std::uint64_t NoDraw = ~std::uint64_t{0};
  static constexpr std::uint64_t NoBurst = 0;
  static std::uint64_t CodeFor(float ampl, float freq);

 private:
  // OSC1's code for every step of the pass, for settings of OSC1 and of the
  // modulators that act on it.
  struct Plan {
    bool ready = false;
    PassInput key;
    std::unique_ptr<std::uint64_t[]> codes;
  };
  const std::uint64_t* PlanFor(const PassInput& in);

  // A modulator's levels over the pass, kept for its settings: a key moves
  // one setting, so one modulator is worked out again, not three.
  struct Levels {
    bool ready = false;
    PassInput::Osc settings;
    std::unique_ptr<float[]> values;
    const float* For(const PassInput::Osc& o);
  };

  Levels levels_[3];  // LFO1, LFO2, LFO4
  Plan plan_;
};

}  // namespace scope
