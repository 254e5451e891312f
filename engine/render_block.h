// The block work of the one endless stream: fills a block of interleaved
// 16-bit signed stereo frames (stream_format.h) from the voice, a block of
// voice steps at a time, and hands what the scope's pass needs to the thread
// that draws it (scope/pass_thread.h). The random source is advanced by the
// pass's draws right here, so the sound is the same with or without a
// window. The callback allocates nothing, takes no lock and never waits.
#pragma once

#include <cstdint>
#include <memory>

#include "scope/latest.h"
#include "scope/pass_draws.h"
#include "scope/pass_input.h"
#include "synth/stream_format.h"
#include "synth/voice.h"

namespace engine {

// The most frames rendered at once: a whole stream buffer. A longer block is
// played in pieces of this size.
inline constexpr int PieceFrames = synth::StreamBytes / synth::BytesPerFrame;

// A voice output as a sample: s = v * SampleScale (10000) as a float, truncated toward zero,
// clipped to the 16-bit range: 1.0 -> 10000, 3.5 -> 32767, -3.5 -> -32768, NaN -> 0.
std::int16_t ToSample(float v);

// Plays a voice block by block; the stream's user data.
class BlockRenderer {
 public:
  // `to_pass` receives the pass's input after every block, if given.
  explicit BlockRenderer(synth::SynthState& s, scope::Latest<scope::PassInput>* to_pass = nullptr);

  // Fills one block. A length that is not a multiple of 4 leaves its last 1
  // to 3 bytes untouched; a length below 4 fills nothing (and plays no step).
  void Render(void* buffer, int lengthInBytes);

  // The pass's input as the last block left it (the start state before any).
  const scope::PassInput& LastInput() const { return last_; }

 private:
  synth::SynthState& s_;
  scope::Latest<scope::PassInput>* to_pass_;
  std::unique_ptr<float[]> level_;  // the block's voice outputs
  scope::PassDraws draws_;
  scope::PassInput last_;
};

}  // namespace engine
