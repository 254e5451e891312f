// The noise source: the pseudo-random generator of the C standard's example.
// State starts at 1 and is never seeded, so the noise repeats from run to run.
// Each draw yields an integer from 0 to 32767. Each voice owns one, drawn
// only on the thread that plays the voice, in the order ticks happen.
#pragma once

#include <cstdint>

namespace synth {

struct RandomSource {
  std::uint32_t State = 1;

  // The generator's step: State * Multiplier + Increment, modulo 2^32.
  static constexpr std::uint32_t Multiplier = 1103515245u, Increment = 12345u;

  // The draw a state yields.
  static constexpr int DrawOf(std::uint32_t state) { return static_cast<int>((state / 65536u) % 32768u); }

  int Next() {
    State = State * Multiplier + Increment;  // unsigned: wraps modulo 2^32
    return DrawOf(State);
  }
};

}  // namespace synth
