// Where the instrument's rendered blocks may also go (a recording, say):
// each block is handed over on the audio thread right after it is rendered,
// so an implementation must not allocate, lock or wait.
#pragma once

#include <cstdint>

namespace engine {

class BlockTap {
 public:
  virtual ~BlockTap() = default;
  // `count` (at least 1) interleaved 16-bit stereo frames, as they will play.
  virtual void Take(const std::int16_t* frames, int count) = 0;
};

}  // namespace engine
