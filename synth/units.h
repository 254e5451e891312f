// The voice's two scales, each stated once: the steps it plays a second by
// default (the stream's rate; a plugin host may set another) and the 16-bit
// sample level its output of 1.0 stands for, which the sound and the
// scope's picture both apply.
#pragma once

namespace synth {

inline constexpr int SampleRate = 44100;        // steps (frames) a second; also the oscillators' tick rate
inline constexpr double SampleScale = 10000.0;  // a voice output of 1.0 is the sample 10000

}  // namespace synth
