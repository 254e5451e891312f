/*
 * Watches a stream from its own thread, reading the played-frame count every Period. When the
 * stream reports an output failure, or the count stays the same for StallChecks looks in a row, it
 * sets gone_ and writes one byte to a non-blocking pipe whose read end another thread can wait on.
 * Then the thread ends.
 */
#include "audio/stream_watch.h"

#include <fcntl.h>
#include <unistd.h>

namespace audio {

StreamWatch::StreamWatch() {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

StreamWatch::~StreamWatch() {
  Stop();
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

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
      const char byte = 1;
      if (write(pipe_[1], &byte, 1) < 0) {
        // nothing more to say: the flag is set
      }
      return;
    }
  }
}

}  // namespace audio
