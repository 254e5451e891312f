#include "synth/exact_sines.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "synth/wave.h"

// glibc's vector sine, four doubles in a ymm register (x86-64 vector ABI);
// declared for AVX2 so that the AVX2 code may call it under every compiler.
extern "C" __attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_sin(__m256d);

namespace synth {

namespace exact_sines_detail {

namespace {

constexpr double Limit = 0x1p24;  // beyond this the argument goes to libm

float LevelOf(bool pulse, double sine, float ampl) { return pulse ? PulseLevel(sine, ampl) : SineLevel(sine, ampl); }

// PulseLevel on four floats at once: the same four tests, in order.
__attribute__((target("avx2,fma"))) __m128 PulseLevels4(__m128 v, __m128 ampl) {
  const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), minus_half = _mm_set1_ps(-0.5f);
  const __m128 negated = _mm_xor_ps(ampl, _mm_set1_ps(-0.0f));
  v = _mm_blendv_ps(v, ampl, _mm_cmp_ps(v, half, _CMP_GT_OQ));
  v = _mm_blendv_ps(v, zero, _mm_and_ps(_mm_cmp_ps(v, half, _CMP_LE_OQ), _mm_cmp_ps(v, zero, _CMP_GE_OQ)));
  v = _mm_blendv_ps(v, zero, _mm_and_ps(_mm_cmp_ps(v, zero, _CMP_LT_OQ), _mm_cmp_ps(v, minus_half, _CMP_GE_OQ)));
  return _mm_blendv_ps(v, negated, _mm_cmp_ps(v, minus_half, _CMP_LT_OQ));
}

__attribute__((target("avx2,fma"))) int Vector(bool pulse, const double* x, const float* ampl, float* level, int n,
                                               const Weakening& w) {
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const __m256d margin = _mm256_set1_pd(w.margin), floor = _mm256_set1_pd(0x1p-1022);
  const __m256d limit = _mm256_set1_pd(Limit), scale = _mm256_set1_pd(1.0 + w.bias);
  int fallbacks = 0, i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d arg = _mm256_loadu_pd(x + i);
    const __m256d sine = _mm256_mul_pd(_ZGVdN4v_sin(arg), scale);
    const __m256d err = _mm256_add_pd(_mm256_mul_pd(_mm256_and_pd(sine, abs_mask), margin), floor);
    const __m256d lo = _mm256_sub_pd(sine, err), hi = _mm256_add_pd(sine, err);
    const __m128 a = _mm_loadu_ps(ampl + i);
    __m128 low, high;
    if (pulse) {
      low = PulseLevels4(_mm256_cvtpd_ps(lo), a);
      high = PulseLevels4(_mm256_cvtpd_ps(hi), a);
    } else {
      const __m256d wide = _mm256_cvtps_pd(a);
      low = _mm256_cvtpd_ps(_mm256_mul_pd(lo, wide));
      high = _mm256_cvtpd_ps(_mm256_mul_pd(hi, wide));
    }
    // Decided: the argument in range, both ends the same bits, and a number.
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high));
    const __m128i number = _mm_castps_si128(_mm_cmp_ps(low, low, _CMP_ORD_Q));
    const int in_range = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(arg, abs_mask), limit, _CMP_LE_OQ));
    const int decided = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(same, number))) & in_range;
    _mm_storeu_ps(level + i, low);
    if (decided != 0xF) {
      for (int k = 0; k < 4; ++k) {
        if (decided & (1 << k)) continue;
        level[i + k] = LevelOf(pulse, std::sin(x[i + k]), ampl[i + k]);
        ++fallbacks;
      }
    }
  }
  for (; i < n; ++i) level[i] = LevelOf(pulse, std::sin(x[i]), ampl[i]);
  return fallbacks;
}

}  // namespace

int VectorLevels(bool pulse, const double* x, const float* ampl, float* level, int n, const Weakening& w) {
  return Vector(pulse, x, ampl, level, n, w);
}

int ScalarLevels(bool pulse, const double* x, const float* ampl, float* level, int n) {
  for (int i = 0; i < n; ++i) level[i] = LevelOf(pulse, std::sin(x[i]), ampl[i]);
  return 0;
}

}  // namespace exact_sines_detail

bool HasVectorSines() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}

namespace {
int Levels(bool pulse, const double* x, const float* ampl, float* level, int n) {
  namespace d = exact_sines_detail;
  return HasVectorSines() ? d::VectorLevels(pulse, x, ampl, level, n, d::Weakening{})
                          : d::ScalarLevels(pulse, x, ampl, level, n);
}
}  // namespace

int SineLevels(const double* x, const float* ampl, float* level, int n) { return Levels(false, x, ampl, level, n); }
int PulseLevels(const double* x, const float* ampl, float* level, int n) { return Levels(true, x, ampl, level, n); }

}  // namespace synth
