// Random (Pos, APhase, AAmpl) triples over the whole range the voice can
// reach and beyond, for comparing the batched sines with libm's sin: phases
// in and far outside -2..1, APhase up to 10^6, amplitudes negative, zero,
// subnormal and huge, and arguments placed a few ulps from the pulse's
// thresholds (sines of 0.5, 0 and -0.5) and from the float rounding
// boundaries of the sine times the amplitude.
#pragma once

#include <cstdint>

#include "synth/exact_sines.h"

namespace sweep {

struct Result {
  std::uint64_t compared = 0;    // levels compared (a sine and a pulse per triple)
  std::uint64_t mismatches = 0;  // levels whose bits differ from libm's
  std::uint64_t fallbacks = 0;   // sines recomputed with libm
};

// Compares `triples` triples from `seed` on the vector path of `lanes`
// lanes (this CPU's widest when 0; weakened as told), both waveforms.
Result Run(std::uint64_t triples, std::uint64_t seed,
           const synth::exact_sines_detail::Weakening& weakening = synth::exact_sines_detail::Weakening{},
           int lanes = 0);

}  // namespace sweep
