// The draws from the random source that the scope's pass makes, taken on
// the audio thread without computing the pass: the sound then goes on with
// the random source exactly where the pass would leave it, whether or not a
// picture is ever drawn. No sine is computed unless OSC1 plays noise under a
// modulator that plays no noise; that modulator's levels over the pass are
// kept while its settings stand still.
#pragma once

#include <bitset>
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

 private:
  // Which first draws k bring a burst (k % n == 1) for one spacing n.
  struct Bursts {
    std::int64_t spacing = 0;
    bool ready = false;
    std::bitset<32768> at;
    const std::bitset<32768>& For(std::int64_t n);
  };
  // A modulator's levels over the pass, kept for its settings.
  struct Levels {
    bool ready = false;
    PassInput::Osc settings;
    std::unique_ptr<float[]> values;
    const float* For(const PassInput::Osc& o);
  };

  Bursts bursts_[synth::OscillatorCount];
  Levels levels_[synth::OscillatorCount];
};

}  // namespace scope
