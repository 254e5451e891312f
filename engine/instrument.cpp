/*
 * Wires one instrument's settings, read-out and pass hand-over into its renderer. It starts the
 * scope thread on demand and passes each rendered block to the optional tap.
 */
#include "engine/instrument.h"

namespace engine {

Instrument::Instrument() : renderer_(settings_, &to_pass_, &readout_) {}

Instrument::~Instrument() { StopScope(); }

void Instrument::StartScope() {
  // Pictures are passed only if already open at this call; a second call does nothing while the
  // thread exists.
  if (!pass_) pass_ = std::make_unique<PassThread>(to_pass_, pictures_.IsOpen() ? &pictures_ : nullptr, readout_);
}

void Instrument::StopScope() {
  if (pass_) pass_->Stop();
}

void Instrument::Render(std::int16_t* out, int frames) {
  renderer_.Render(out, frames);
  if (tap_ && frames > 0) tap_->Take(out, frames);
}

}  // namespace engine
