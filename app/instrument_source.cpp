#include "app/instrument_source.h"

#include "sound/stream_format.h"

namespace app {

// The plugin plays host blocks in pieces to take the scope's draws as the
// stream's blocks do: that holds while the longest callback is one piece.
static_assert(sound::StreamBytes == engine::PieceFrames * sound::BytesPerFrame,
              "the stream's longest callback is one piece of the engine");

void InstrumentSource::RenderFrames(std::int16_t* out, int frames) { instrument_.Render(out, frames); }

}  // namespace app
