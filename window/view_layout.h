// Where the window's pixels go, for any window size: the scope's picture
// (640 x 800, scope/canvas.h) scaled with its aspect kept, and the labels'
// box beside or below it, never over it. Sizes are in pixels.
//
// The picture is shown at the largest whole multiple that fits (each pixel a
// k x k block, so the screen holds the renderer's picture exactly), and
// reduced smoothly to 4n x 5n pixels where even 1 x does not fit. The labels
// use the font (7 x 14, window/font.h) at a whole multiple, 1 to 3, and
// keep their lines whole: a side panel where the window is wider than the
// picture, otherwise a band below it of at most half the window's height;
// long lines wrap at a blank, and the lines that do not fit are left out in
// the order of DropOrder.
#pragma once

#include <string>
#include <vector>

namespace window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const Rect&) const = default;
};

inline constexpr int MaxMultiple = 3;      // the largest whole multiple, of the picture and of the font
inline constexpr int TitleAllowance = 48;  // pixels of the screen's height kept for a window manager's title bar
inline constexpr int SmallestStep = 80;    // the smallest first size: 4n x 5n with n = 80 (0.5 x)

struct View {
  Rect picture;                    // where the picture goes; empty when the window has no room for it
  int multiple = 1;                // the picture's whole multiple; 0 for a smooth reduction to picture's size
  Rect labels;                     // the labels' box; empty when none are drawn
  int font = 1;                    // the font's whole multiple
  std::vector<std::string> lines;  // the lines in the box, as drawn
};

// The view of a window `width` x `height` with the label lines `labels`
// (none: the picture alone, centred).
View LayOut(int width, int height, const std::vector<std::string>& labels);

// The window's first size: at `scale` (1, 2 or 3, or a reduction from
// 0.75 to 1), or with `scale` 0 the largest that fits a screen whose usable
// part is `screen_w` x `screen_h` (a title bar's allowance kept; 0 x 0 for
// an unknown screen gives 1 x).
void FirstSize(double scale, int screen_w, int screen_h, int& width, int& height);

// The order in which the lines of control::LabelLines are left out when
// they do not all fit, for `count` lines: the keys' help lines (the
// console shows them too) from the last, then the colours' line, then the
// last line (Ctrl+S, Tab), then the oscillators from the last, the note's
// line last of all.
std::vector<std::size_t> DropOrder(std::size_t count);

}  // namespace window
