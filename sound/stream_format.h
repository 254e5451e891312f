// The one stream the program plays through the sound library, as the
// library's side sees it: interleaved 16-bit signed stereo frames (left,
// then the same sample right; the mode word StreamMode in fsound.h) at the
// voice's rate (synth/units.h) or, where the output does not play that, the
// output's own (rate_choice.h).
#pragma once

namespace sound {

inline constexpr int Channels = 2;
inline constexpr int BytesPerFrame = 4;  // two 16-bit samples
inline constexpr int BlockFrames = 512;  // a block on outputs with no period of their own (not JACK): 11.6 ms

// The most bytes one callback may be handed: the stream's length as the
// program registers it with the sound library.
inline constexpr int StreamBytes = 32768;

// The rates a stream may play at, in frames a second: from telephone sound
// to the fastest rate sound cards and servers commonly run at.
inline constexpr int MinRate = 8000;
inline constexpr int MaxRate = 192000;

}  // namespace sound
