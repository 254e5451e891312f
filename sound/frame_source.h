// What a stream plays, frame by frame, and the sound library's byte callback
// over it: the callback is handed a length in bytes, and turns it into whole
// stream frames (stream_format.h) for the source. The 1 to 3 bytes of a
// length that is not a multiple of a frame are left untouched; a length
// below one frame asks the source for nothing.
#pragma once

#include <cstdint>

#include "sound/fsound.h"

namespace sound {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Fills `frames` (at least 1) interleaved 16-bit stereo frames, on the
  // output's thread: no allocation, lock or blocking call.
  virtual void RenderFrames(std::int16_t* out, int frames) = 0;
};

// The stream callback for a FrameSource given as the user data. Returns 1:
// the stream never ends.
signed char PlayFrameSource(FSOUND_STREAM* stream, void* buffer, int lengthInBytes, void* userData);

}  // namespace sound
