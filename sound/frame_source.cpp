#include "sound/frame_source.h"

#include "sound/stream_format.h"

namespace sound {

signed char PlayFrameSource(FSOUND_STREAM*, void* buffer, int lengthInBytes, void* userData) {
  const int frames = lengthInBytes / BytesPerFrame;  // a negative length asks for nothing either
  if (frames > 0) static_cast<FrameSource*>(userData)->RenderFrames(static_cast<std::int16_t*>(buffer), frames);
  return 1;
}

}  // namespace sound
