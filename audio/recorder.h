// Records what the stream plays into a WAV file (16-bit PCM stereo at the
// stream's rate, through libsndfile). The audio thread only copies each
// block into a RecordRing; a writer thread of the recorder's own writes the
// file. If the writer falls behind by more than the ring holds (RingFrames,
// about 12 s of sound), the lost stretch is recorded as silence of the same
// length and the console is told so once; the sound never waits.
#pragma once

#include <sndfile.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "audio/record_ring.h"

namespace audio {

class Recorder {
 public:
  static constexpr std::size_t RingFrames = std::size_t{1} << 19;  // 11.9 s at 44,100 frames a second

  // `notice` is where the one line about lost sound goes (the console).
  explicit Recorder(std::FILE* notice = stdout);
  ~Recorder();

  // Creates the file; false, with the reason, when it cannot be created.
  bool Open(const std::string& path, std::string& why);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Audio thread: the frames that were just played. Never waits.
  void Push(const std::int16_t* frames, std::size_t count) { ring_.Push(frames, count); }

  // Writes everything pushed so far, then closes the file with its header
  // complete. Call once nothing pushes any more. True when all was written.
  bool Finish();

  // Frames the stream handed over so far (the audio thread's count).
  std::uint64_t FramesPushed() const { return ring_.Produced(); }
  // Frames written to the file so far, silence included (writer's count).
  std::uint64_t FramesWritten() const { return written_.load(std::memory_order_relaxed); }

  // For tests: what the writer does between two looks at the ring.
  void SetWriterPause(std::function<void()> pause) { pause_ = std::move(pause); }

 private:
  void WriteLoop();
  void WriteFrames(const std::int16_t* frames, std::size_t count);
  void WriteSilence(std::uint64_t count);

  std::FILE* notice_;
  std::string path_;
  RecordRing ring_{RingFrames};
  SNDFILE* file_ = nullptr;
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> written_{0};
  bool told_of_loss_ = false;
  bool failed_ = false;
  std::function<void()> pause_;
};

}  // namespace audio
