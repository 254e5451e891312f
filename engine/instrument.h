// One instrument: a voice with its noise, the hand-over of each block's pass
// input, the scope's pass (its draws and, once started, its thread), the
// picture exchange for a window and an optional tap for the blocks played.
// The program creates one and has the stream play it frame by frame; two
// play and draw independently. Nothing here is process-wide.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/block_tap.h"
#include "engine/pass_thread.h"
#include "engine/render_block.h"
#include "scope/latest.h"
#include "scope/pass_input.h"
#include "scope/picture_exchange.h"
#include "synth/readout.h"
#include "synth/settings.h"

namespace engine {

class Instrument {
 public:
  Instrument();  // the settings in their start state
  ~Instrument();
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  // What a player sets: the control loop writes, the audio thread reads.
  synth::Settings& Settings() { return settings_; }
  // OSC1's frequency as the last block left it, and the effective fields
  // as the scope's pass left them (once started), for the read-out.
  synth::Readout& Readout() { return readout_; }
  scope::PictureExchange& Pictures() { return pictures_; }

  // Starts the scope pass's thread: it draws into Pictures() once they are
  // open (a window shows them) and keeps the read-out's effective fields.
  void StartScope();
  // Ends it; the stream must no longer call back.
  void StopScope();

  // The voice's rate in frames a second (44,100 unless set): pitches and
  // modulation rates stay in hertz. Set before the stream starts: the audio
  // thread reads it unguarded. The scope's pass draws at its own pace.
  void SetRate(double rate) { renderer_.SetRate(rate); }

  // Hands every block rendered from now on to `tap` as well (null: none).
  // Set before the stream starts: the audio thread reads it unguarded.
  void SetTap(BlockTap* tap) { tap_ = tap; }

  // One block of `frames` interleaved stereo frames (BlockRenderer::Render),
  // then to the tap; a count of 0 or less plays nothing.
  void Render(std::int16_t* out, int frames);
  // The voice as the last block left it: the playing thread's, read it there.
  const synth::VoiceState& Voice() const { return renderer_.Voice(); }
  // What the scope's pass draws after the last block.
  const scope::PassInput& LastInput() const { return renderer_.LastInput(); }

 private:
  synth::Settings settings_;
  synth::Readout readout_{settings_};
  scope::Latest<scope::PassInput> to_pass_;
  scope::PictureExchange pictures_;
  BlockRenderer renderer_;
  std::unique_ptr<PassThread> pass_;
  BlockTap* tap_ = nullptr;
};

}  // namespace engine
