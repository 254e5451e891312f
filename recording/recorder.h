// Records what the stream plays into a WAV file (16-bit PCM stereo at the
// stream's rate, audio/wav_file.h). The audio thread only copies each block
// into a RecordRing; a writer thread of the recorder's own writes the file
// and makes its header true after each write, so any ending, kill -9
// included, leaves a readable file that lacks at most the last moments; it
// also asks for the file to be put on the disk every half second. If the
// writer falls behind by more than the ring holds (RingFrames, about 12 s
// of sound), the lost stretch is recorded as silence of the same length
// and the console is told so once; the sound never waits.
//
// A write that fails (a full disk, a file too large, an I/O error) is said
// at once in one line naming the file and the reason; the file is closed
// with what was written, and the sound plays on.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "recording/record_ring.h"
#include "recording/wav_file.h"
#include "synth/units.h"

namespace recording {

class Recorder {
 public:
  static constexpr std::size_t RingFrames = std::size_t{1} << 19;  // 11.9 s at 44,100 frames a second

  // `notice` is where the line about lost sound goes (the console); `errors`
  // where a failure is said (standard error), with `program` before it.
  explicit Recorder(std::FILE* notice = stdout, std::FILE* errors = stderr, std::string program = "synthscope");
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates the file for a stream of `rate` frames a second and starts the
  // writer; false, said on `errors`, when the file cannot be created (the
  // take is then a failure).
  bool Start(const std::string& path, int rate = synth::SampleRate);
  // A take is running: started, not finished yet (the caller's thread only).
  bool IsOpen() const { return running_; }
  const std::string& Path() const { return path_; }

  // Audio thread: the frames that were just played. Never waits.
  void Push(const std::int16_t* frames, std::size_t count) { ring_.Push(frames, count); }

  // Writes everything pushed so far, then closes the file with its header
  // complete. Call once nothing pushes any more. True when all was written.
  bool Finish();
  // True once a write failed (and was said).
  bool Failed() const { return failed_.load(std::memory_order_acquire); }

  // Frames the stream handed over so far (the audio thread's count).
  std::uint64_t FramesPushed() const { return ring_.Produced(); }
  // Frames in the file so far, silence included, as its header tells them.
  std::uint64_t FramesWritten() const { return written_.load(std::memory_order_acquire); }

 private:
  void WriteLoop();
  void Drain(bool last);
  void WriteFrames(const std::int16_t* frames, std::size_t count);
  void WriteSilence(std::uint64_t count);
  void Fail(const base::Status& failure);

  std::FILE* notice_;
  std::FILE* errors_;
  std::string program_;
  std::string path_;
  int rate_ = synth::SampleRate;  // frames a second, for the seconds said
  RecordRing ring_{RingFrames};
  WavFile file_;  // the writer's (and Start's and Finish's, when it is not running)
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> written_{0};
  bool told_of_loss_ = false;
  bool failure_said_ = false;  // like file_: Start's, then the writer's, then Finish's
  bool running_ = false;  // Start's and Finish's: the writer may close file_ at any time
};

}  // namespace recording
