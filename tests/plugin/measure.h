// What the plugin tests read from the samples a host got: a sine's
// frequency from its rising zero crossings, the peak, and where the sound
// ends. Samples are floats, the program's 16-bit sample / 32768, so any
// sample not exactly 0 is at least 1 / 32768 (-90.3 dBFS).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace measure {

// The frequency in hertz of a sine at `rate` frames a second, from its
// rising zero crossings placed between samples by straight lines; 0 for
// fewer than two crossings.
inline double Frequency(const std::vector<float>& s, double rate) {
  double first = -1, last = -1;
  int rises = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++rises;
    }
  }
  return rises > 1 ? (rises - 1) * rate / (last - first) : 0.0;
}

// The largest magnitude among samples [from, to).
inline float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float peak = 0;
  for (std::size_t i = from; i < s.size() && i < to; ++i) peak = std::fmax(peak, std::fabs(s[i]));
  return peak;
}

// How many samples from the start hold sound: one past the last sample not
// exactly 0 (0 for none).
inline std::size_t SoundingFor(const std::vector<float>& s) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (s[i - 1] != 0.0f) return i;
  return 0;
}

}  // namespace measure
