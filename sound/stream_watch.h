// Watches a playing stream from a thread of its own, ten times a second, for
// an output that went away: the output says it stopped (PortAudio noticed
// the server or device going), or, as a last resort, no frame was played in
// StallChecks looks in a row (3 s: a sound server may legitimately take
// whole blocks in lumps of up to 2 s, as PulseAudio's null sink does).
// Looks are counted, not time, so a process stopped by Ctrl+Z and continued
// is not taken for a lost output. It then says so once, through a
// descriptor the control loop waits on. The audio thread is not involved.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "events/wake_pipe.h"
#include "sound/fsound.h"

namespace sound {

class StreamWatch {
 public:
  static constexpr auto Period = std::chrono::milliseconds(100);
  static constexpr int StallChecks = 30;

  StreamWatch() = default;
  ~StreamWatch();

  // Starts watching a stream that plays. Stop before the stream is closed.
  void Start(FSOUND_STREAM* stream);
  void Stop();

  // Readable once the output went away.
  int WakeFd() const { return wake_.Fd(); }
  bool Gone() const { return gone_.load(); }

 private:
  void Run(FSOUND_STREAM* stream);

  events::WakePipe wake_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> gone_{false};
};

}  // namespace sound
