#include "audio/render_block.h"

#include "scope/picture_exchange.h"
#include "scope/scope.h"
#include "synth/numeric.h"
#include "synth/stream_format.h"

namespace audio {

std::int16_t ToSample(float v) {
  return synth::TruncSaturate16(static_cast<float>(static_cast<double>(v) * synth::SampleScale));
}

void RenderFrames(synth::SynthState& s, std::int16_t* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    const std::int16_t sample = ToSample(synth::StepVoice(s, true));
    out[2 * i] = sample;
    out[2 * i + 1] = sample;
  }
}

bool RenderBlockFor(synth::SynthState& s, const scope::Canvas* picture, void* buffer, int lengthInBytes) {
  // A picture that holds the pass these settings draw is not cleared to be drawn again.
  if (picture && !scope::ShowsPassFor(s, *picture)) scope::ClearSurface(*picture);
  const int frames = lengthInBytes >> 2;  // an arithmetic shift: a negative length fills nothing
  if (frames > 0) RenderFrames(s, static_cast<std::int16_t*>(buffer), frames);
  return picture && scope::DrawScope(s, *picture);
}

signed char RenderBlock(Stream*, void* buffer, int lengthInBytes, void*) {
  scope::PictureExchange& pictures = scope::ThePictures();
  if (!pictures.IsOpen()) {
    RenderBlockFor(synth::TheSynth(), nullptr, buffer, lengthInBytes);
    return 1;
  }
  pictures.Publish(RenderBlockFor(synth::TheSynth(), &pictures.Back(), buffer, lengthInBytes));
  return 1;
}

}  // namespace audio
