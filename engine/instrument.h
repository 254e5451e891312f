// One instrument: a voice with its noise, the hand-over of each block's pass
// input, the scope's pass (its draws and, once started, its thread) and the
// picture exchange for a window. The program creates one and hands it to
// the stream as the callback's user data; two play and draw independently.
// Nothing here is process-wide.
#pragma once

#include <memory>

#include "engine/pass_thread.h"
#include "engine/render_block.h"
#include "scope/latest.h"
#include "scope/pass_input.h"
#include "scope/picture_exchange.h"
#include "synth/voice.h"

namespace sound {
struct Stream;  // the sound library's stream handle (sound/fsound.h); only its pointer passes here
}

namespace engine {

class Instrument {
 public:
  Instrument();  // the voice in its start state
  ~Instrument();
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  synth::SynthState& Voice() { return voice_; }
  scope::PictureExchange& Pictures() { return pictures_; }

  // Starts the scope pass's thread: it draws into Pictures() once they are
  // open (a window shows them) and keeps the read-out's effective fields.
  void StartScope();
  // Ends it; the stream must no longer call back.
  void StopScope();

  // One block, as the stream's callback.
  void Render(void* buffer, int lengthInBytes) { renderer_.Render(buffer, lengthInBytes); }
  // What the scope's pass draws after the last block.
  const scope::PassInput& LastInput() const { return renderer_.LastInput(); }

 private:
  synth::SynthState voice_;
  scope::Latest<scope::PassInput> to_pass_;
  scope::PictureExchange pictures_;
  BlockRenderer renderer_;
  std::unique_ptr<PassThread> pass_;
};

// The callback as the stream calls it: `userData` is the Instrument.
// Returns 1: the stream never ends.
signed char PlayInstrument(sound::Stream* stream, void* buffer, int lengthInBytes, void* userData);

}  // namespace engine
