#include "engine/render_block.h"

#include <algorithm>

#include "synth/numeric.h"
#include "synth/stream_format.h"
#include "synth/voice_block.h"

namespace engine {

std::int16_t ToSample(float v) {
  return synth::TruncSaturate16(static_cast<float>(static_cast<double>(v) * synth::SampleScale));
}

BlockRenderer::BlockRenderer(synth::SynthState& s, scope::Latest<scope::PassInput>* to_pass)
    : s_(s), to_pass_(to_pass), level_(new float[PieceFrames]), last_(scope::PassInputOf(s)) {}

void BlockRenderer::Render(void* buffer, int lengthInBytes) {
  const int frames = lengthInBytes >> 2;  // an arithmetic shift: a negative length fills nothing
  if (frames <= 0) return;
  auto* out = static_cast<std::int16_t*>(buffer);
  float* level = level_.get();
  for (int start = 0; start < frames; start += PieceFrames) {
    const int count = std::min(PieceFrames, frames - start);
    synth::RenderVoice(s_, level, count, true, nullptr, false);
    for (int i = 0; i < count; ++i) out[2 * (start + i)] = out[2 * (start + i) + 1] = ToSample(level[i]);
  }
  last_ = scope::PassInputOf(s_);
  if (to_pass_) to_pass_->Put(last_);
  draws_.Advance(last_, s_.Random);
}

}  // namespace engine
