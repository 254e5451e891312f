// The draws from the random source that the scope's pass makes, taken on
// the audio thread without computing the pass: the sound then goes on with
// the random source exactly where the pass would leave it, whether or not a
// picture is ever drawn.
//
// Which draws a step takes hangs only on each noise oscillator's effective
// amplitude (none at 0) and burst spacing n (a second draw when k % n == 1).
// For the modulators and an unmodulated OSC1 those are fixed. For OSC1 under
// its modulators they are planned once per setting of the modulators (their
// sines computed then, a noise modulator taken at its rest level between
// bursts) and kept while the settings stand still; only at a step where a
// followed noise modulator bursts is OSC1's draw worked out from the burst.
//
// The walk takes the first draw of the next eight slots (a slot: one noise
// oscillator's step) side by side from the state by jumps of the generator,
// and goes one draw at a time only where a slot bursts.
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

  // A slot's draws, coded in one word: NoDraw, NoBurst (one draw, never a
  // second), or the multiplier of a divisibility test that says whether
  // k - 1 is a multiple of |n| (k % n == 1, k from 0 to 32767).
  static constexpr std::uint32_t NoDraw = ~std::uint32_t{0};
  static constexpr std::uint32_t NoBurst = 0;
  static std::uint32_t CodeFor(float ampl, float freq);

 private:
  // How the slots of a step follow each other, and what OSC1's draws follow.
  struct Layout;
  // The draws from slot `i` (a step's first) to the end of the pass.
  void Walk(const Layout& l, std::uint32_t& state);
  // The rest of step `t` from its slot `off`, whose first draw has burst.
  void FinishStep(const Layout& l, int t, int off, std::uint32_t& state) const;

  // OSC1's codes for every step, a followed noise modulator at its rest
  // level, for settings of OSC1 and of the modulators that act on it; laid
  // out slot by slot with the modulators' fixed codes.
  struct Plan {
    bool ready = false;
    PassInput key;
    std::unique_ptr<std::uint32_t[]> slots;    // every slot's code in order
    std::unique_ptr<std::uint8_t[]> followed;  // whether a slot is a followed noise modulator's
    std::unique_ptr<std::uint32_t[]> start;    // each step's first slot, and the end
  };
  void PlanFor(const PassInput& in, const Layout& l);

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
