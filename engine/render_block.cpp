/*
 * Renders blocks by copying the settings once and running voice and envelope over pieces of at
 * most PieceFrames into one float buffer. A writer turns each piece into 16-bit interleaved stereo
 * or float channels. After the whole block it builds the pass input, hands it over, updates the
 * read-out's Freq and Restarts, and advances the pass's draws on the voice's random source.
 */
#include "engine/render_block.h"

#include <algorithm>

#include "synth/numeric.h"
#include "synth/units.h"
#include "synth/voice_block.h"

namespace engine {

std::int16_t ToSample(float v) {
  return synth::TruncSaturate16(static_cast<float>(static_cast<double>(v) * synth::SampleScale));
}

BlockRenderer::BlockRenderer(const synth::Settings& s, scope::Latest<scope::PassInput>* to_pass,
                             synth::Readout* readout)
    : s_(s),
      to_pass_(to_pass),
      readout_(readout),
      level_(new float[PieceFrames]),
      last_(scope::PassInputOf(s, voice_)) {}

template <typename Write>
void BlockRenderer::RenderBlock(int frames, Write write) {
  if (frames <= 0) return;
  // The copy keeps a control thread's writes from changing the settings between pieces of one
  // block.
  const synth::Settings now = s_;  // one reading for the whole block, its pass and its draws
  float* level = level_.get();
  // Example: 20000 frames play as pieces of 8192, 8192 and 3616.
  for (int start = 0; start < frames; start += PieceFrames) {
    const int count = std::min(PieceFrames, frames - start);
    synth::RenderVoice(now, voice_, level, count);
    envelope_.Apply(now, voice_.Rate, level, count);
    write(start, level, count);
  }
  last_ = scope::PassInputOf(now, voice_);
  if (to_pass_) to_pass_->Put(last_);
  if (readout_) {
    readout_->Freq = voice_.Freq;
    readout_->Restarts = voice_.Restarts;
  }
  // The draws are advanced after last_ is built, so they follow the block's final state.
  draws_.Advance(last_, voice_.Random);
}

void BlockRenderer::Render(std::int16_t* out, int frames) {
  RenderBlock(frames, [out](int start, const float* level, int count) {
    // The same sample goes to both channels of each frame.
    for (int i = 0; i < count; ++i) out[2 * (start + i)] = out[2 * (start + i) + 1] = ToSample(level[i]);
  });
}

void BlockRenderer::Render(float* left, float* right, int frames) {
  RenderBlock(frames, [left, right](int start, const float* level, int count) {
    for (int i = 0; i < count; ++i) {
      // Floats go through ToSample first, so they match the 16-bit stream's samples exactly; a
      // null channel is skipped.
      const float v = static_cast<float>(ToSample(level[i])) * SampleToFloat;
      if (left) left[start + i] = v;
      if (right) right[start + i] = v;
    }
  });
}

}  // namespace engine
