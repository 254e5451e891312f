// Finished scope pictures handed from the audio thread to the display thread
// without a lock: three pictures, one being drawn, one being shown and one
// in between, swapped by one atomic exchange on each side. The audio thread
// never waits; the display thread always gets the newest picture, and is
// told whether it differs from the last picture it took (a pass that only
// replayed an unchanged picture says so).
#pragma once

#include <atomic>
#include <memory>

#include "scope/canvas.h"

namespace scope {

class PictureExchange {
 public:
  // Allocates the three pictures; call before either thread uses them.
  void Open();
  bool IsOpen() const { return pictures_ != nullptr; }

  // Audio thread: the picture to draw next, then hand it over. `same` says
  // it is identical to the picture published before it.
  const Canvas& Back() const;
  void Publish(bool same);

  // Display thread: the newest picture published since the last call, or
  // null if there is none. *changed is false when every picture published
  // since the last one taken was the same as it.
  const Canvas* TakeNewest(bool* changed);

 private:
  static constexpr unsigned IndexMask = 3;
  static constexpr unsigned Fresh = 4;    // published, not taken yet
  static constexpr unsigned Changed = 8;  // differs from the picture taken last

  std::unique_ptr<PictureBuffer[]> pictures_;
  unsigned back_ = 0;   // the audio thread's
  unsigned front_ = 2;  // the display thread's
  std::atomic<unsigned> middle_{1};
};

// The exchange the live program's block callback draws into.
PictureExchange& ThePictures();

}  // namespace scope
