// Where a playing stream's blocks go: a sound device (device_output.h) or the
// paced silent output (silent_output.h). An output asks for frames through
// its FillFrames on a thread of its own from Start until Stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sound {

// Fills `frames` interleaved stereo frames; false when the stream ends.
using FillFrames = std::function<bool(std::int16_t* out, unsigned long frames)>;

class Output {
 public:
  virtual ~Output() = default;
  // 0 once the output is asking for blocks, or an error code (fsound.h).
  virtual int Start() = 0;
  // Why the last Start failed, in the output's own words; empty when it did not.
  virtual std::string StartFailure() const { return {}; }
  // Waits until no block is being filled, at most StopLimit (bounded_call.h).
  // False when the output did not answer in time: it is left as it is, and
  // must not be destroyed. Safe to call more than once.
  virtual bool Stop() = 0;
  // Blocks that came too late to be played (xruns) since the start.
  virtual unsigned long Underflows() const = 0;
  // True once the output stopped by itself: its server or device went away.
  // May be asked from any thread while it plays.
  virtual bool Failed() const = 0;
};

}  // namespace sound
