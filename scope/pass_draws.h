// The draws from the random source that the scope's pass makes, taken on
// the audio thread without computing the pass: the sound then goes on with
// the random source exactly where the pass would leave it, whether or not a
// picture is ever drawn.
//
// Which draws a step takes hangs only on each noise oscillator's effective
// amplitude (none at 0) and burst spacing n (a second draw when k % n == 1).
// For the modulators and an unmodulated OSC1 those are fixed. For OSC1 under
// its modulators they are planned (their sines computed then, a noise
// modulator taken at its rest level between bursts): the spacing per step
// once per setting of OSC1's frequency and its modulators, the steps where
// LFO1 silences OSC1 apart, so that moving LFO1 rebuilds nothing unless the
// silent steps change; only at a step where a followed noise modulator
// bursts is OSC1's draw worked out from the burst.
//
// The walk takes the first draw of the next eight slots (a slot: one noise
// oscillator's step) side by side from the state by jumps of the generator.
// A burst's second draw moves the later slots one draw on: the vector walk
// tests them again on the states it already holds, the plain walk takes
// eight new ones from the burst on.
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
  // Whether the draw that left the generator at `state` starts a burst for
  // `code` (not NoDraw): k - 1 (k >= 1) a multiple of d exactly when
  // (k - 1) * c < c modulo 2^32, c being 2^32 / d rounded up; exact for k
  // and d below 2^15; NoBurst (0) never holds.
  static bool BurstsAfter(std::uint32_t state, std::uint32_t code) {
    const auto k = static_cast<std::uint32_t>(synth::RandomSource::DrawOf(state));
    return (k - 1) * code < code;
  }

 private:
  // How the slots of a step follow each other, and what OSC1's draws follow.
  struct Layout;
  // The draws from slot `i` (a step's first) to the end of the pass.
  void Walk(const Layout& l, std::uint32_t& state);
  // The rest of step `t` from its slot `off`, whose first draw has burst.
  void FinishStep(const Layout& l, int t, int off, std::uint32_t& state) const;

  // OSC1's code for every step as though its amplitude were never 0: it
  // hangs on OSC1's frequency and the modulators of its frequency (LFO2,
  // LFO4) alone, so moving LFO1 leaves it standing.
  struct Spacing {
    bool ready = false;
    PassInput key;
    std::unique_ptr<std::uint32_t[]> code;
  };
  // Whether it was worked out again.
  bool SpacingFor(const PassInput& in, const Layout& l);

  // Every slot's code, the modulators' fixed codes and OSC1's, but at the
  // steps where OSC1's amplitude is 0; kept while the spacing, the
  // modulators' codes and the silent steps stand.
  struct Plan {
    bool ready = false;
    int mods = 0;
    std::uint32_t code[synth::OscillatorCount] = {};
    bool follow[synth::OscillatorCount] = {};
    std::unique_ptr<std::uint8_t[]> silent;    // per step, OSC1's amplitude 0
    std::unique_ptr<std::uint32_t[]> slots;    // every slot's code in order
    std::unique_ptr<std::uint8_t[]> followed;  // whether a slot is a followed noise modulator's
    std::unique_ptr<std::uint32_t[]> start;    // each step's first slot, and the end
  };
  void PlanFor(const PassInput& in, const Layout& l);

  // A modulator's levels over the pass, kept for its settings: a key moves
  // one setting, so one modulator is worked out again, not three. A ramp's
  // positions hang on its frequency alone and are kept apart, so that a
  // moved amplitude costs one product a step.
  struct Levels {
    bool ready = false;
    PassInput::Osc settings;
    std::unique_ptr<float[]> values;
    bool pos_ready = false;
    float pos_freq = 0;
    std::unique_ptr<float[]> pos;
    const float* For(const PassInput::Osc& o);
  };

  Levels levels_[3];  // LFO1, LFO2, LFO4
  Spacing spacing_;
  Plan plan_;
  std::unique_ptr<std::uint8_t[]> silent_;  // the silent steps being worked out
};

}  // namespace scope
