// Float-to-integer conversions with a defined result for every input,
// including NaN, infinities and values far outside the integer's range,
// where a plain cast would be undefined.
#pragma once

#include <cmath>
#include <cstdint>

namespace synth {

// Truncation toward zero, saturated to the 32-bit range; NaN gives 0.
inline std::int32_t TruncSaturate32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// Truncation toward zero, saturated to the 16-bit range; NaN gives 0. What
// a sample beyond full scale becomes: the nearest level the format has,
// never a wrapped-around one of the opposite sign.
inline std::int16_t TruncSaturate16(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0f) return INT16_MAX;
  if (v <= -32768.0f) return INT16_MIN;
  return static_cast<std::int16_t>(v);
}

}  // namespace synth
