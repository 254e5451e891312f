/*
 * Start stops any earlier watch, then launches a thread that samples the frame count every Period
 * and resets a stall counter whenever it moved. Gone is set before the pipe is notified, once,
 * when the output failed or StallChecks samples in a row saw no change.
 */
#include "sound/stream_watch.h"

namespace sound {

StreamWatch::~StreamWatch() { Stop(); }

void StreamWatch::Start(FSOUND_STREAM* stream) {
  Stop();
  stop_ = false;
  thread_ = std::thread([this, stream] { Run(stream); });
}

void StreamWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void StreamWatch::Run(FSOUND_STREAM* stream) {
  unsigned long long frames = StreamFrames(stream);
  int still = 0;  // looks in a row that saw no frame played
  while (!stop_.load()) {
    std::this_thread::sleep_for(Period);
    const unsigned long long played = StreamFrames(stream);
    if (played != frames) {
      frames = played;
      still = 0;
    } else {
      ++still;
    }
    if (StreamOutputFailed(stream) || still >= StallChecks) {
      gone_ = true;
      wake_.Notify();
      return;
    }
  }
}

}  // namespace sound
