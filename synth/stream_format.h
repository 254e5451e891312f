// The one stream the synthesiser plays, as every part of the system sees it:
// interleaved 16-bit signed stereo frames (left, then the same sample right)
// at 44,100 frames per second, computed one voice step per frame.
#pragma once

namespace synth {

inline constexpr int SampleRate = 44100;  // frames per second; also the oscillators' tick rate
inline constexpr int Channels = 2;
inline constexpr int BytesPerFrame = 4;         // two 16-bit samples
inline constexpr int BlockFrames = 512;         // a block on outputs with no period of their own (not JACK): 11.6 ms
inline constexpr double SampleScale = 10000.0;  // a voice output of 1.0 is the sample 10000

// The most bytes one callback may be handed: the stream's length as the
// program registers it with the sound library.
inline constexpr int StreamBytes = 32768;

}  // namespace synth
