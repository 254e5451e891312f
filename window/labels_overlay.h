// The labels drawn over the scope's picture on the window (never into the
// picture itself: the pass, the renderer's picture and the pixel tests know
// nothing of them): lines of text in the window's own font (font.h), light
// on a dark box at the bottom left, below the bands the traces mostly use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace window {

inline constexpr std::uint32_t LabelInk = 0xe0e0e0;
inline constexpr std::uint32_t LabelBox = 0x202020;

// Draws onto 32-bit pixels `pitch` bytes a row, `width` x `height`; text
// past the right edge or the bottom is cut.
void DrawLabels(std::uint32_t* pixels, int pitch, int width, int height, const std::vector<std::string>& lines);

}  // namespace window
