/*
 * Checks the vector sine and pulse levels against libm bit for bit. Run draws triples from Triples
 * and turns each into an argument with synth::SineArgument. It hands each batch to VectorLevels
 * once per waveform, then recomputes every level from std::sin with SineLevel or PulseLevel and
 * counts differing bit patterns.
 */
#include "sine_sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "synth/wave.h"

namespace sweep {

namespace {

// Triples per batch; the last batch takes what is left, so 10000 triples run as 4096, 4096 and
// 1808.
constexpr int Batch = 4096;

class Triples {
 public:
  explicit Triples(std::uint64_t seed) : rng_(seed) {}

  // Starts from independent draws, then half the time overrides one of them to sit near an edge
  // case; the other half keep the plain draws.
  void Next(float& pos, float& phase, float& ampl) {
    pos = Pos();
    phase = Phase();
    ampl = Ampl();
    switch (rng_() % 4) {
      case 0: {  // near a threshold of the pulse: sin = 0.5, 0 or -0.5
        static const double targets[] = {std::asin(0.5), M_PI - std::asin(0.5), 0.0,
                                         M_PI,           -std::asin(0.5),       M_PI + std::asin(0.5)};
        // One of the six angles, shifted by a whole number of turns from -2 to 2.
        const double x = targets[rng_() % 6] + 2 * M_PI * static_cast<double>(static_cast<int>(rng_() % 5) - 2);
        pos = Ulps(static_cast<float>(x / synth::Cycle - phase), 8);
        break;
      }
      case 1: {  // the product near a float rounding boundary
        const double s = std::sin(synth::SineArgument(pos, phase));
        const float product = static_cast<float>(s * ampl);
        if (s != 0 && std::isfinite(product) && product != 0) {
          const float next = std::nextafter(product, std::numeric_limits<float>::infinity());
          const double midpoint = (static_cast<double>(product) + next) / 2;
          // An amplitude whose product with s lands on the midpoint between product and the next
          // float up, a rounding tie, then jittered by up to 2 ulps. This is skipped when s or the
          // product is zero or the product is not finite.
          ampl = Ulps(static_cast<float>(midpoint / s), 2);
        }
        break;
      }
      default:
        break;
    }
  }

 private:
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  float Ulps(float v, int spread) {
    // n is uniform over -spread..spread: with spread 8, one of 17 offsets, each one nextafter
    // step.
    int n = static_cast<int>(rng_() % (2 * spread + 1)) - spread;
    for (; n > 0; --n) v = std::nextafter(v, std::numeric_limits<float>::infinity());
    for (; n < 0; ++n) v = std::nextafter(v, -std::numeric_limits<float>::infinity());
    return v;
  }
  float Pos() {
    switch (rng_() % 8) {
      case 0:
        return -Uniform(2.0f, 1e6f);  // fallen far under a negative frequency
      case 1:
        return Uniform(-2e7f, 2e7f);
      default:
        return Uniform(-2.0f, 1.0f);
    }
  }
  float Phase() {
    switch (rng_() % 8) {
      case 0:
        return Uniform(-1e6f, 1e6f);
      case 1:
        return 1.0f;
      default:
        return Uniform(-3.0f, 3.0f);
    }
  }
  float Ampl() {
    switch (rng_() % 10) {
      case 0:
        return 0.0f;
      case 1:
        // Keeps only the sign and mantissa bits and clears the exponent, so the value is a
        // subnormal or, when the mantissa bits are all zero, a signed zero.
        return std::bit_cast<float>(static_cast<std::uint32_t>(rng_() & 0x807fffffu));  // subnormal, either sign
      case 2:
        return Uniform(-3.4e38f, 3.4e38f);
      case 3:
        return Uniform(-1e-30f, 1e-30f);
      default:
        return Uniform(-3.0f, 3.0f);
    }
  }

  std::mt19937_64 rng_;
};

}  // namespace

Result Run(std::uint64_t triples, std::uint64_t seed, const synth::exact_sines_detail::Weakening& weakening,
           int lanes) {
  if (lanes == 0) lanes = synth::VectorLanes();
  Result r;
  Triples source(seed);
  std::vector<double> x(Batch);
  std::vector<float> ampl(Batch), got(Batch);
  for (std::uint64_t done = 0; done < triples;) {
    const int n = static_cast<int>(std::min<std::uint64_t>(Batch, triples - done));
    for (int i = 0; i < n; ++i) {
      float pos, phase;
      source.Next(pos, phase, ampl[i]);
      x[i] = synth::SineArgument(pos, phase);
    }
    for (bool pulse : {false, true}) {
      r.fallbacks += static_cast<std::uint64_t>(
          synth::exact_sines_detail::VectorLevels(lanes, pulse, x.data(), ampl.data(), got.data(), n, weakening));
      for (int i = 0; i < n; ++i) {
        const double s = std::sin(x[i]);
        const float expected = pulse ? synth::PulseLevel(s, ampl[i]) : synth::SineLevel(s, ampl[i]);
        // Bits are compared, so +0 against -0 counts as a mismatch.
        r.mismatches += std::bit_cast<std::uint32_t>(expected) != std::bit_cast<std::uint32_t>(got[i]);
      }
      r.compared += static_cast<std::uint64_t>(n);
    }
    done += static_cast<std::uint64_t>(n);
  }
  return r;
}

}  // namespace sweep
