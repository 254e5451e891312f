// Finished scope pictures handed from the pass's thread to the display thread
// without a lock: three pictures, one being drawn, one being shown and one
// in between, swapped by one atomic exchange on each side. The drawing thread
// never waits; the display thread always gets the newest picture. Only
// pictures that differ from the one before are handed over. Each picture
// travels with the spans of its rows that are not black (scope.h's
// DrawScope keeps them), all black and unmarked at first.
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

  // Drawing thread: the picture to draw next, then hand it over.
  const Canvas& Back() const;
  RowMarks& BackRows();
  void Publish();

  // Display thread: the newest picture published since the last call, or
  // null if there is none.
  const Canvas* TakeNewest();
  // The marks of the picture TakeNewest gave last.
  const RowMarks& FrontRows() const;

 private:
  static constexpr unsigned IndexMask = 3;
  static constexpr unsigned Fresh = 4;  // published, not taken yet

  std::unique_ptr<PictureBuffer[]> pictures_;
  std::unique_ptr<RowMarks[]> rows_;
  unsigned back_ = 0;   // the drawing thread's
  unsigned front_ = 2;  // the display thread's
  std::atomic<unsigned> middle_{1};
};

}  // namespace scope
