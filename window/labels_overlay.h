// The labels drawn on the window (never into the scope's picture itself:
// the pass, the renderer's picture and the pixel tests know nothing of
// them): lines of text in the window's own font (font.h), light on a dark
// box, at a whole multiple of the font's size. DrawLabelBox draws the box
// where window/view_layout.h places it, beside or below the picture;
// DrawLabels is the box over a picture's bottom left corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window/view_layout.h"

namespace window {

inline constexpr std::uint32_t LabelInk = 0xe0e0e0;
inline constexpr std::uint32_t LabelBox = 0x202020;
inline constexpr int LabelMargin = 4;  // pixels around the text inside its box, at the font's own size

// Fills `box` (which must lie inside the pixels) and draws `lines` in it
// with each of the font's pixels a `font` x `font` block; onto 32-bit
// pixels `pitch` bytes a row. Text past the box's edges is cut.
void DrawLabelBox(std::uint32_t* pixels, int pitch, Rect box, int font, const std::vector<std::string>& lines);

// Draws onto 32-bit pixels `pitch` bytes a row, `width` x `height`, a box
// at the bottom left that fits the lines; text past the right edge or the
// bottom is cut.
void DrawLabels(std::uint32_t* pixels, int pitch, int width, int height, const std::vector<std::string>& lines);

}  // namespace window
