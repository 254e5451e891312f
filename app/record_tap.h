// The recorder as the instrument's tap: every block the stream plays is
// copied into the recorder's ring on the audio thread, which never waits.
#pragma once

#include <cstdint>

#include "engine/block_tap.h"
#include "recording/recorder.h"

namespace app {

class RecordTap final : public engine::BlockTap {
 public:
  explicit RecordTap(recording::Recorder& recorder) : recorder_(recorder) {}
  void Take(const std::int16_t* frames, int count) override;

 private:
  recording::Recorder& recorder_;
};

}  // namespace app
