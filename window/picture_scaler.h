// The scope's picture copied to the screen at the window's scale: at a whole
// multiple k, each pixel a k x k block (nearest neighbour: every k-th pixel
// of the copy is the picture's own), a row's span at a time so that only
// what the pass drew is copied; or reduced smoothly to any smaller size,
// each pixel the average of the picture's area it covers (weights of
// 1/256, in each direction, summing to one, rounded to the nearest).
#pragma once

#include <cstdint>
#include <vector>

#include "scope/canvas.h"

namespace window {

// Copies columns `first` to `last` of the picture's row `y` to the k rows
// of `to` (32-bit pixels, `pitch` bytes a row) that stand for it, `to`
// being where the picture's pixel (0, 0) goes.
void CopyRowScaled(const scope::Canvas& from, int y, int first, int last, std::uint32_t* to, int pitch, int k);

class AreaReduction {
 public:
  // The weights for a picture `from_w` x `from_h` shown at `to_w` x `to_h`
  // (each at most the picture's own size, at least 1).
  void Prepare(int from_w, int from_h, int to_w, int to_h);
  // The whole picture, reduced, to `to` (32-bit pixels, `pitch` bytes a row).
  void Draw(const scope::Canvas& from, std::uint32_t* to, int pitch);

 private:
  // For each pixel of the reduced axis: the first pixel of the picture it
  // covers, and its weights from there on.
  struct Taps {
    std::vector<int> first, start;  // start indexes weights; one past the end last
    std::vector<std::uint32_t> weights;
    void Prepare(int from, int to);
  };
  Taps columns_, rows_;
  int from_w_ = 0, from_h_ = 0;
  std::vector<std::uint32_t> row_;  // one row of the picture reduced in height
};

}  // namespace window
