// The block work of the engine: renders a block of frames from the voice
// through its gate and envelope (synth/envelope.h), a block of voice steps
// at a time, as 16-bit samples for the stream or as
// floats for a plugin host, and hands what the scope's pass needs to the
// thread that draws it (pass_thread.h). The random source is advanced by the
// pass's draws right here, once per block, so the sound is the same with or
// without a window. Rendering allocates nothing, takes no lock and never waits.
#pragma once

#include <cstdint>
#include <memory>

#include "scope/latest.h"
#include "scope/pass_draws.h"
#include "scope/pass_input.h"
#include "synth/envelope.h"
#include "synth/readout.h"
#include "synth/settings.h"
#include "synth/voice.h"

namespace engine {

// The most frames rendered at once: as many as the stream's longest
// callback asks for (the program checks that the two agree). A longer block
// is rendered in pieces of this size; the plugin plays a longer host block
// as that many blocks, each taking the pass's draws as a stream block does.
inline constexpr int PieceFrames = 8192;

// A voice output as a sample: s = v * SampleScale (10000) as a float, truncated toward zero,
// clipped to the 16-bit range: 1.0 -> 10000, 3.5 -> 32767, -3.5 -> -32768, NaN -> 0.
std::int16_t ToSample(float v);

// A 16-bit sample as a float sample, -1.0 to just below 1.0: exact, as the
// divisor is a power of two.
inline constexpr float SampleToFloat = 1.0f / 32768.0f;

// Plays a voice block by block. Each call below is one block: it takes the
// voice's settings as they are at its start, hands the pass its input once
// at its end and takes the pass's draws from the noise then; a count of 0 or
// less renders nothing and plays no step.
class BlockRenderer {
 public:
  // Plays a voice of its own with the settings `s`, read once at each
  // block's start. `to_pass` receives the pass's input after every block,
  // and `readout` OSC1's frequency, if given.
  explicit BlockRenderer(const synth::Settings& s, scope::Latest<scope::PassInput>* to_pass = nullptr,
                         synth::Readout* readout = nullptr);

  // The voice's rate in steps a second; before the first block.
  void SetRate(double rate) { voice_.Rate = rate; }

  // `frames` interleaved stereo frames: left, then the same sample right.
  void Render(std::int16_t* out, int frames);
  // `frames` float samples into each channel given (either may be null):
  // each is the 16-bit sample the stream would carry, times SampleToFloat.
  void Render(float* left, float* right, int frames);

  // The voice as the last block left it: the playing thread's, read it there.
  const synth::VoiceState& Voice() const { return voice_; }

  // The pass's input as the last block left it (the start state before any).
  const scope::PassInput& LastInput() const { return last_; }

  // Whether the last block was silent for the gate: every sample 0.
  bool Closed() const { return envelope_.Closed(); }

 private:
  // Plays `frames` steps in pieces, handing each piece's voice outputs to
  // `write(start, level, count)`, then ends the block.
  template <typename Write>
  void RenderBlock(int frames, Write write);

  const synth::Settings& s_;
  synth::VoiceState voice_;  // the playing thread's alone
  synth::Envelope envelope_;  // and so is this
  scope::Latest<scope::PassInput>* to_pass_;
  synth::Readout* readout_;
  std::unique_ptr<float[]> level_;  // one piece's voice outputs
  scope::PassDraws draws_;
  scope::PassInput last_;
};

}  // namespace engine
