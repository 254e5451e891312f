// sine_sweep [TRIPLES [SEED]]: compares the batched sines with libm's sin
// over TRIPLES random triples (default 10^9) and prints the mismatches (0 is
// the only right answer) and the share recomputed with libm.
#include "sine_sweep.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (!synth::HasVectorSines()) {
    std::printf("no AVX2 and FMA here: every sine comes from libm, nothing to compare\n");
    return 0;
  }
  const unsigned long long triples = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000ULL;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const sweep::Result r = sweep::Run(triples, seed);
  std::printf("%llu triples, %llu levels: %llu mismatches, %llu sines from libm (%.2e)\n", triples,
              static_cast<unsigned long long>(r.compared), static_cast<unsigned long long>(r.mismatches),
              static_cast<unsigned long long>(r.fallbacks), static_cast<double>(r.fallbacks) / r.compared);
  return r.mismatches == 0 ? 0 : 1;
}
