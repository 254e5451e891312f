// Sines evaluated several at a time, each result the very float that libm's
// sin gives: level[i] = SineLevel(sin(x[i]), ampl[i]) or PulseLevel(...),
// bit for bit (wave.h).
//
// Where the CPU has AVX2 and FMA, four sines at once come from glibc's
// vector sine (libmvec), eight where it has AVX-512 as well; its documented
// error is at most 4 ulp (2^-50 relative). Each one is widened to an interval of 2^-40 relative around it,
// so libm's own result (within 1 ulp of the true sine) lies inside with a
// margin of about a thousand; the level is taken only when both ends of the
// interval give the same float bits, else that sine is recomputed with libm.
// Arguments that are not finite or beyond 2^24 always go to libm. Elsewhere
// every sine comes from libm.
#pragma once

namespace synth {

// Each returns how many sines were recomputed with libm.
int SineLevels(const double* x, const float* ampl, float* level, int n);
int PulseLevels(const double* x, const float* ampl, float* level, int n);

// Whether the vector path serves on this CPU.
bool HasVectorSines();

// The sines the vector path takes at once on this CPU: 8 (AVX-512), 4
// (AVX2 and FMA) or 0 (none: every sine from libm).
int VectorLanes();

namespace exact_sines_detail {

// The vector path with a given relative margin and a deliberate relative
// error added to every vector sine, so tests can show that a check that
// trusts too much is caught. Only where HasVectorSines().
struct Weakening {
  double margin = 0x1p-40;
  double bias = 0.0;
};
// `lanes` is 4 or 8, at most VectorLanes().
int VectorLevels(int lanes, bool pulse, const double* x, const float* ampl, float* level, int n, const Weakening& w);
// The libm path alone.
int ScalarLevels(bool pulse, const double* x, const float* ampl, float* level, int n);

}  // namespace exact_sines_detail

}  // namespace synth
