// The block callback of the one endless stream: fills a block of interleaved
// 16-bit signed stereo frames (stream_format.h) from the voice, one
// audio-form step per frame, and redraws the scope around it off-screen: the
// clear before the first frame, the drawing pass after the last, then the
// picture is handed to the display thread (scope/picture_exchange.h). The
// callback makes no display call, allocates nothing and never waits.
#pragma once

#include <cstdint>

#include "scope/canvas.h"
#include "synth/voice.h"

namespace audio {

struct Stream;  // the sound library's stream handle (fsound.h)

// A voice output as a sample: s = v * SampleScale (10000) as a float, truncated toward zero,
// clipped to the 16-bit range: 1.0 -> 10000, 3.5 -> 32767, -3.5 -> -32768, NaN -> 0.
std::int16_t ToSample(float v);

// Plays s into `frames` frames of `out` (2 samples each).
void RenderFrames(synth::SynthState& s, std::int16_t* out, int frames);

// The callback as the stream calls it: plays the process-wide state and
// draws into the process-wide picture exchange once it is open. A length
// that is not a multiple of 4 leaves its last 1 to 3 bytes untouched.
// Returns 1: the stream never ends.
signed char RenderBlock(Stream* stream, void* buffer, int lengthInBytes, void* userData);

// The same for any state, drawing onto `picture` unless it is null. True
// when the picture is the same as the one drawn by the block before.
bool RenderBlockFor(synth::SynthState& s, const scope::Canvas* picture, void* buffer, int lengthInBytes);

}  // namespace audio
