/*
 * Runs the scope pass on its own thread, paced to display frames. Each frame it takes the newest
 * PassInput and skips it if it equals the one last drawn. Otherwise it draws the noise pass or the
 * plain scope into the back picture, puts the fields the pass left into the read-out and
 * publishes. Stop sets a flag the loop checks each frame, then joins.
 */
#include "engine/pass_thread.h"

#include "events/background_thread.h"
#include "events/clock.h"
#include "scope/scope.h"

namespace engine {

PassThread::PassThread(scope::Latest<scope::PassInput>& inputs, scope::PictureExchange* pictures,
                       synth::Readout& readout)
    : inputs_(inputs), pictures_(pictures), readout_(readout), thread_([this] { Run(); }) {}

PassThread::~PassThread() { Stop(); }

void PassThread::Stop() {
  stop_ = true;
  // The joinable check makes a second Stop, as from the destructor after StopScope, do nothing.
  if (thread_.joinable()) thread_.join();
}

void PassThread::Run() {
  events::MakeBackgroundThread("scope-pass");
  scope::PassInput in, drawn;
  bool any = false;
  events::Pacer pacer(events::DisplayFrameNs);
  while (!stop_.load(std::memory_order_relaxed)) {
    // `any` makes the first input drawn even if it equals the default-built `drawn`.
    if (inputs_.Take(in) && (!any || !(in == drawn))) {
      const scope::Canvas* canvas = pictures_ ? &pictures_->Back() : nullptr;
      scope::RowMarks* rows = pictures_ ? &pictures_->BackRows() : nullptr;
      scope::ApplyLeft(
          readout_, scope::NoisePass::Serves(in) ? noise_.Draw(in, canvas, rows) : scope::DrawScope(in, canvas, rows));
      if (pictures_) pictures_->Publish();
      drawn = in;
      any = true;
    }
    pacer.Wait();
  }
}

}  // namespace engine
