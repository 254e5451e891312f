// A PortAudio device as the stream's output: 16-bit stereo at the stream's
// rate, on PortAudio's own callback thread. Blocks follow the device: on
// JACK they are the server's period; elsewhere the fixed length asked for
// (a power of two, which ALSA devices and sound servers keep).
#pragma once

#include <atomic>
#include <string>

#include "sound/output.h"

namespace sound {

class DeviceOutput : public Output {
 public:
  DeviceOutput(int device, int rate, int blockFrames, FillFrames fill);
  ~DeviceOutput() override;
  int Start() override;
  bool Stop() override;
  unsigned long Underflows() const override { return underflows_.load(std::memory_order_relaxed); }
  bool Failed() const override;
  std::string StartFailure() const override { return start_failure_; }

  // 0 when `device` plays 16-bit stereo at `rate`, else the error code that
  // says why not (fsound.h), and PortAudio's words for it in `why`.
  static int CheckFormat(int device, int rate, std::string& why);
  // The rate the device runs at by itself (a JACK server's), in frames a
  // second; 0 when PortAudio does not say.
  static int OwnRate(int device);

 private:
  const int device_;
  const int rate_;
  const int block_frames_;
  FillFrames fill_;
  void* stream_ = nullptr;  // PaStream
  std::atomic<unsigned long> underflows_{0};
  std::string start_failure_;
};

}  // namespace sound
