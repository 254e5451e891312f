// The batched sines against libm's sin, bit for bit, over ten million random
// triples from the whole reachable range (tests/tools/sine_sweep runs as
// many as asked); and a check that trusts too much is caught.
#include "synth/exact_sines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sine_sweep.h"
#include "synth/wave.h"

namespace {

// Each vector width this CPU has: four lanes (AVX2), eight (AVX-512).
std::vector<int> Widths() {
  std::vector<int> widths;
  for (int lanes : {4, 8})
    if (lanes <= synth::VectorLanes()) widths.push_back(lanes);
  return widths;
}

TEST(ExactSines, TenMillionTriplesMatchLibm) {
  if (!synth::HasVectorSines()) GTEST_SKIP() << "no AVX2 and FMA: every sine comes from libm";
  for (int lanes : Widths()) {
    const sweep::Result r = sweep::Run(10'000'000, 1, synth::exact_sines_detail::Weakening{}, lanes);
    EXPECT_EQ(r.mismatches, 0u) << "of " << r.compared << " on " << lanes << " lanes";
    // The interval is narrow: libm is asked again for a small share only
    // (placed crossings and out-of-range arguments make up most of it).
    EXPECT_LT(r.fallbacks, r.compared / 10) << lanes << " lanes";
  }
}

// A vector sine wrong by 2^-30 with the margin still at 2^-40: the sweep must
// find levels that differ from libm's, or it could not find a real fault.
TEST(ExactSines, AWeakenedApproximationIsCaught) {
  if (!synth::HasVectorSines()) GTEST_SKIP() << "no AVX2 and FMA";
  synth::exact_sines_detail::Weakening weak;
  weak.bias = 0x1p-30;
  for (int lanes : Widths()) EXPECT_GT(sweep::Run(1'000'000, 2, weak, lanes).mismatches, 0u) << lanes << " lanes";
}

// Arguments that are not numbers or beyond the vector path's reach, and
// amplitudes that are not numbers, come out as libm gives them.
TEST(ExactSines, HostileArgumentsAndAmplitudes) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> x = {0.0, -0.0, 1e300, -1e30, inf, -inf, std::nan(""), 0x1p24, 0x1p24 + 2, 1e-300};
  for (float a : {1.0f, -2.0f, 0.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    const std::vector<float> ampl(x.size(), a);
    for (bool pulse : {false, true}) {
      std::vector<float> got(x.size());
      (pulse ? synth::PulseLevels : synth::SineLevels)(x.data(), ampl.data(), got.data(), static_cast<int>(x.size()));
      for (std::size_t i = 0; i < x.size(); ++i) {
        const double s = std::sin(x[i]);
        const float expected = pulse ? synth::PulseLevel(s, a) : synth::SineLevel(s, a);
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(got[i])) << x[i] << " " << a;
        } else {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(expected)) << x[i] << " " << a;
        }
      }
    }
  }
}

}  // namespace
