/*
 * Computes each level from a sine so that it matches the level libm's sin would give, bit for bit,
 * using a vector sine where the CPU has one. Each vector sine is widened to an interval of err =
 * |sine| * margin + 2^-1022. Both ends go through the level rule, and a lane is kept only when the
 * ends give the same float bits, are not NaN and its argument is within Limit; any other lane is
 * recomputed with std::sin. Vector8 does groups of eight and then hands the rest to Vector, which
 * does groups of four and then one at a time. Levels picks the vector or the libm path from
 * VectorLanes, which tests the CPU only once.
 */
#include "synth/exact_sines.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "synth/wave.h"

// glibc's vector sine, four doubles in a ymm register (x86-64 vector ABI);
// declared for AVX2 so that the AVX2 code may call it under every compiler.
extern "C" __attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_sin(__m256d);
// And eight in a zmm register, for AVX-512.
extern "C" __attribute__((target("avx512f"))) __m512d _ZGVeN8v_sin(__m512d);

namespace synth {

namespace exact_sines_detail {

namespace {

constexpr double Limit = 0x1p24;  // beyond this the argument goes to libm

// The one-at-a-time rule that every recomputed lane and every leftover element goes through.
float LevelOf(bool pulse, double sine, float ampl) { return pulse ? PulseLevel(sine, ampl) : SineLevel(sine, ampl); }

// PulseLevel on four floats at once: the same four tests, in order.
__attribute__((target("avx2,fma"))) __m128 PulseLevels4(__m128 v, __m128 ampl) {
  // Each blend sees the value the previous one left, so the order matters: v = 0.7 with ampl 0.3
  // becomes 0.3 and then 0. A NaN fails every ordered compare and passes through unchanged.
  const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), minus_half = _mm_set1_ps(-0.5f);
  // Flipping the sign bit gives -ampl, and -0 when ampl is 0.
  const __m128 negated = _mm_xor_ps(ampl, _mm_set1_ps(-0.0f));
  v = _mm_blendv_ps(v, ampl, _mm_cmp_ps(v, half, _CMP_GT_OQ));
  v = _mm_blendv_ps(v, zero, _mm_and_ps(_mm_cmp_ps(v, half, _CMP_LE_OQ), _mm_cmp_ps(v, zero, _CMP_GE_OQ)));
  v = _mm_blendv_ps(v, zero, _mm_and_ps(_mm_cmp_ps(v, zero, _CMP_LT_OQ), _mm_cmp_ps(v, minus_half, _CMP_GE_OQ)));
  return _mm_blendv_ps(v, negated, _mm_cmp_ps(v, minus_half, _CMP_LT_OQ));
}

__attribute__((target("avx2,fma"))) int Vector(bool pulse, const double* x, const float* ampl, float* level, int n,
                                               const Weakening& w) {
  // Clears the sign bit, giving |x|.
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  // The 2^-1022 floor keeps the interval from shrinking to a point when the sine is 0 or tiny.
  const __m256d margin = _mm256_set1_pd(w.margin), floor = _mm256_set1_pd(0x1p-1022);
  // With the default bias of 0 the scale is exactly 1 and leaves the sine as it is.
  const __m256d limit = _mm256_set1_pd(Limit), scale = _mm256_set1_pd(1.0 + w.bias);
  int fallbacks = 0, i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d arg = _mm256_loadu_pd(x + i);
    const __m256d sine = _mm256_mul_pd(_ZGVdN4v_sin(arg), scale);
    // With margin 2^-40, a sine of 0.5 gets err of about 2^-41 on each side.
    const __m256d err = _mm256_add_pd(_mm256_mul_pd(_mm256_and_pd(sine, abs_mask), margin), floor);
    const __m256d lo = _mm256_sub_pd(sine, err), hi = _mm256_add_pd(sine, err);
    const __m128 a = _mm_loadu_ps(ampl + i);
    __m128 low, high;
    if (pulse) {
      // For a pulse, both ends are rounded to float before the thresholds are tested.
      low = PulseLevels4(_mm256_cvtpd_ps(lo), a);
      high = PulseLevels4(_mm256_cvtpd_ps(hi), a);
    } else {
      // For a sine, the product is formed in double and rounded to float once.
      const __m256d wide = _mm256_cvtps_pd(a);
      low = _mm256_cvtpd_ps(_mm256_mul_pd(lo, wide));
      high = _mm256_cvtpd_ps(_mm256_mul_pd(hi, wide));
    }
    // Decided: the argument in range, both ends the same bits, and a number.
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high));
    // An ordered compare of a value with itself fails only for NaN; since both ends must already
    // share their bits, testing low is enough.
    const __m128i number = _mm_castps_si128(_mm_cmp_ps(low, low, _CMP_ORD_Q));
    // An infinite or NaN argument fails this compare, so it always goes to libm; bit k of the mask
    // stands for lane k.
    const int in_range = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(arg, abs_mask), limit, _CMP_LE_OQ));
    const int decided = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(same, number))) & in_range;
    // All four lanes are stored first, then only the undecided ones are overwritten.
    _mm_storeu_ps(level + i, low);
    if (decided != 0xF) {
      for (int k = 0; k < 4; ++k) {
        if (decided & (1 << k)) continue;
        level[i + k] = LevelOf(pulse, std::sin(x[i + k]), ampl[i + k]);
        ++fallbacks;
      }
    }
  }
  // The last 0 to 3 elements go straight to libm and are not added to the count.
  for (; i < n; ++i) level[i] = LevelOf(pulse, std::sin(x[i]), ampl[i]);
  return fallbacks;
}

// PulseLevel on eight floats at once, as PulseLevels4.
__attribute__((target("avx2,fma"))) __m256 PulseLevels8(__m256 v, __m256 ampl) {
  const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), minus_half = _mm256_set1_ps(-0.5f);
  const __m256 negated = _mm256_xor_ps(ampl, _mm256_set1_ps(-0.0f));
  v = _mm256_blendv_ps(v, ampl, _mm256_cmp_ps(v, half, _CMP_GT_OQ));
  v = _mm256_blendv_ps(v, zero, _mm256_and_ps(_mm256_cmp_ps(v, half, _CMP_LE_OQ), _mm256_cmp_ps(v, zero, _CMP_GE_OQ)));
  v = _mm256_blendv_ps(v, zero,
                       _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OQ), _mm256_cmp_ps(v, minus_half, _CMP_GE_OQ)));
  return _mm256_blendv_ps(v, negated, _mm256_cmp_ps(v, minus_half, _CMP_LT_OQ));
}

// The conversions with a zeroing mask rather than the plain ones, whose
// undefined upper half GCC 12 warns about.
__attribute__((target("avx512f"))) __m256 Narrow(__m512d v) { return _mm512_maskz_cvtpd_ps(0xFF, v); }
// The mask 0xFF converts all eight lanes.
__attribute__((target("avx512f"))) __m512d Widen(__m256 v) { return _mm512_maskz_cvtps_pd(0xFF, v); }

// Vector's eight-lane twin: the same interval and the same tests.
__attribute__((target("avx512f,avx2,fma"))) int Vector8(bool pulse, const double* x, const float* ampl, float* level,
                                                        int n, const Weakening& w) {
  const __m512d margin = _mm512_set1_pd(w.margin), floor = _mm512_set1_pd(0x1p-1022);
  const __m512d limit = _mm512_set1_pd(Limit), scale = _mm512_set1_pd(1.0 + w.bias);
  int fallbacks = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m512d arg = _mm512_loadu_pd(x + i);
    const __m512d sine = _mm512_mul_pd(_ZGVeN8v_sin(arg), scale);
    const __m512d err = _mm512_add_pd(_mm512_mul_pd(_mm512_abs_pd(sine), margin), floor);
    const __m512d lo = _mm512_sub_pd(sine, err), hi = _mm512_add_pd(sine, err);
    const __m256 a = _mm256_loadu_ps(ampl + i);
    __m256 low, high;
    if (pulse) {
      low = PulseLevels8(Narrow(lo), a);
      high = PulseLevels8(Narrow(hi), a);
    } else {
      const __m512d wide = Widen(a);
      low = Narrow(_mm512_mul_pd(lo, wide));
      high = Narrow(_mm512_mul_pd(hi, wide));
    }
    const __m256i same = _mm256_cmpeq_epi32(_mm256_castps_si256(low), _mm256_castps_si256(high));
    const __m256i number = _mm256_castps_si256(_mm256_cmp_ps(low, low, _CMP_ORD_Q));
    // AVX-512 compares give a bit mask directly, one bit per lane.
    const int in_range = _mm512_cmp_pd_mask(_mm512_abs_pd(arg), limit, _CMP_LE_OQ);
    const int decided = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(same, number))) & in_range;
    _mm256_storeu_ps(level + i, low);
    if (decided != 0xFF) {
      for (int k = 0; k < 8; ++k) {
        if (decided & (1 << k)) continue;
        level[i + k] = LevelOf(pulse, std::sin(x[i + k]), ampl[i + k]);
        ++fallbacks;
      }
    }
  }
  // The rest four at a time, then one at a time.
  return fallbacks + Vector(pulse, x + i, ampl + i, level + i, n - i, w);
}

}  // namespace

// Any lanes value other than 8 takes the four-lane path.
int VectorLevels(int lanes, bool pulse, const double* x, const float* ampl, float* level, int n, const Weakening& w) {
  return lanes == 8 ? Vector8(pulse, x, ampl, level, n, w) : Vector(pulse, x, ampl, level, n, w);
}

// Returns 0, since no result here replaces a vector one.
int ScalarLevels(bool pulse, const double* x, const float* ampl, float* level, int n) {
  for (int i = 0; i < n; ++i) level[i] = LevelOf(pulse, std::sin(x[i]), ampl[i]);
  return 0;
}

}  // namespace exact_sines_detail

int VectorLanes() {
  // Without both AVX2 and FMA the answer is 0, even where AVX-512 is present; the static is set on
  // the first call only.
  static const int lanes = !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) ? 0
                           : __builtin_cpu_supports("avx512f")                                ? 8
                                                                                              : 4;
  return lanes;
}

bool HasVectorSines() { return VectorLanes() != 0; }

namespace {
int Levels(bool pulse, const double* x, const float* ampl, float* level, int n) {
  namespace d = exact_sines_detail;
  // A default Weakening: margin 2^-40, bias 0.
  return HasVectorSines() ? d::VectorLevels(VectorLanes(), pulse, x, ampl, level, n, d::Weakening{})
                          : d::ScalarLevels(pulse, x, ampl, level, n);
}
}  // namespace

int SineLevels(const double* x, const float* ampl, float* level, int n) { return Levels(false, x, ampl, level, n); }
int PulseLevels(const double* x, const float* ampl, float* level, int n) { return Levels(true, x, ampl, level, n); }

}  // namespace synth
