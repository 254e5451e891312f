// The scope's picture in memory: 32-bit pixels 0x00RRGGBB, rows `pitch`
// bytes apart; pixel (x, y) is the word at index (y * pitch) / 4 + x. The
// scope's pass draws into a Canvas; the window's thread (app/scope_window.h)
// copies finished pictures to the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scope {

inline constexpr int Width = 640;
inline constexpr int Height = 800;

struct Canvas {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from the start of one row to the next

  std::uint32_t& At(int x, int y) const { return pixels[(y * pitch) / 4 + x]; }
};

// The columns of a row that may hold a pixel that is not black, first to
// last; none while last < first.
struct RowSpan {
  std::int16_t first = 0, last = -1;

  bool Empty() const { return last < first; }
  void Add(int x) {
    first = static_cast<std::int16_t>(Empty() || x < first ? x : first);
    last = static_cast<std::int16_t>(x > last ? x : last);
  }
  // The span that covers both.
  static RowSpan Joined(RowSpan a, RowSpan b) {
    if (a.Empty()) return b;
    if (!b.Empty()) {
      a.Add(b.first);
      a.Add(b.last);
    }
    return a;
  }
};

// What the pass drew, a span a row, so that the next pass clears and the
// window copies those pixels alone: the traces and the noise's band, not the
// black around them.
using RowMarks = std::array<RowSpan, Height>;

// A canvas with pixels of its own, all black at first: Width wide, Height
// high unless told otherwise.
class PictureBuffer {
 public:
  explicit PictureBuffer(int height = Height)
      : pixels_(static_cast<std::size_t>(Width) * static_cast<std::size_t>(height)),
        canvas_{pixels_.data(), Width, height, Width * 4} {}
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  const Canvas& canvas() const { return canvas_; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  std::vector<std::uint32_t> pixels_;
  Canvas canvas_;
};

}  // namespace scope
