// The instrument as the stream's frame source: the sound library's byte
// callback (sound/frame_source.h) plays the engine through this, so the
// engine knows frames only and the sound layer knows no engine.
#pragma once

#include <cstdint>

#include "engine/instrument.h"
#include "sound/frame_source.h"

namespace app {

class InstrumentSource final : public sound::FrameSource {
 public:
  explicit InstrumentSource(engine::Instrument& instrument) : instrument_(instrument) {}
  void RenderFrames(std::int16_t* out, int frames) override;

 private:
  engine::Instrument& instrument_;
};

}  // namespace app
