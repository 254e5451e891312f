// The thread that computes the scope's pass for the live program. The audio
// thread hands it a PassInput at the end of every block (Latest); at most
// once per display frame (60 a second) it takes the newest, and when that
// differs from the one it drew last, draws the picture into the exchange for
// the window (when a window is open) and puts the effective fields the pass
// left into the read-out. OSC1's noise changes the picture at every frame:
// that pass keeps what does not change (noise_pass.h). The audio thread never waits for it.
#pragma once

#include <atomic>
#include <thread>

#include "scope/latest.h"
#include "scope/noise_pass.h"
#include "scope/pass_input.h"
#include "scope/picture_exchange.h"
#include "synth/readout.h"

namespace engine {

class PassThread {
 public:
  // `pictures` may be null: the pass then only updates the read-out's fields.
  PassThread(scope::Latest<scope::PassInput>& inputs, scope::PictureExchange* pictures, synth::Readout& readout);
  ~PassThread();
  PassThread(const PassThread&) = delete;
  PassThread& operator=(const PassThread&) = delete;

  // Ends the thread; waits for the pass under way.
  void Stop();

 private:
  void Run();

  scope::Latest<scope::PassInput>& inputs_;
  scope::PictureExchange* pictures_;
  synth::Readout& readout_;
  scope::NoisePass noise_;  // the pass's thread's alone
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace engine
