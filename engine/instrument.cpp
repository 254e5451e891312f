#include "engine/instrument.h"

namespace engine {

Instrument::Instrument() : renderer_(voice_, &to_pass_) {}

Instrument::~Instrument() { StopScope(); }

void Instrument::StartScope() {
  if (!pass_) pass_ = std::make_unique<PassThread>(to_pass_, pictures_.IsOpen() ? &pictures_ : nullptr, voice_);
}

void Instrument::StopScope() {
  if (pass_) pass_->Stop();
}

signed char PlayInstrument(sound::Stream*, void* buffer, int lengthInBytes, void* userData) {
  static_cast<Instrument*>(userData)->Render(buffer, lengthInBytes);
  return 1;
}

}  // namespace engine
