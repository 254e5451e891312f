/*
 * Loops at the display's frame pace, drawing the newest PassInput when it differs from the last
 * one drawn, writing the pass's effective fields into voice_ and publishing the picture when there
 * is an exchange.
 */
#include "scope/pass_thread.h"

#include "scope/scope.h"
#include "timing/clock.h"

namespace scope {


PassThread::PassThread(Latest<PassInput>& inputs, PictureExchange* pictures, synth::SynthState& voice)
    : inputs_(inputs), pictures_(pictures), voice_(voice), thread_([this] { Run(); }) {}

PassThread::~PassThread() { Stop(); }

void PassThread::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PassThread::Run() {
  PassInput in, drawn;
  bool any = false;
  timing::Pacer pacer(timing::DisplayFrameNs);
  while (!stop_.load(std::memory_order_relaxed)) {
    // `any` lets the first input be drawn even when it equals the zeroed `drawn`.
    if (inputs_.Take(in) && (!any || !(in == drawn))) {
      const Canvas* canvas = pictures_ ? &pictures_->Back() : nullptr;
      ApplyLeft(voice_, DrawScope(in, canvas));
      if (pictures_) pictures_->Publish();
      drawn = in;
      any = true;
    }
    pacer.Wait();
  }
}

}  // namespace scope
