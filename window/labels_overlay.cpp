#include "window/labels_overlay.h"

#include <algorithm>

#include "window/font.h"

namespace window {

namespace {
constexpr int Margin = 4;  // pixels around the text inside its box
}

void DrawLabels(std::uint32_t* pixels, int pitch, int width, int height, const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int box_w = std::min(width, static_cast<int>(longest) * GlyphWidth + 2 * Margin);
  const int box_h = std::min(height, static_cast<int>(lines.size()) * GlyphHeight + 2 * Margin);
  const int top = height - box_h;
  const auto at = [&](int x, int y) -> std::uint32_t& { return pixels[(y * pitch) / 4 + x]; };
  for (int y = top; y < height; ++y)
    for (int x = 0; x < box_w; ++x) at(x, y) = LabelBox;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const int y0 = top + Margin + static_cast<int>(l) * GlyphHeight;
    for (std::size_t c = 0; c < lines[l].size(); ++c) {
      const unsigned char ch = static_cast<unsigned char>(lines[l][c]);
      if (ch < 32 || ch > 126) continue;
      const int x0 = Margin + static_cast<int>(c) * GlyphWidth;
      for (int gy = 0; gy < GlyphHeight && y0 + gy < height; ++gy)
        for (int gx = 0; gx < GlyphWidth && x0 + gx < box_w; ++gx)
          if (Glyphs[ch - 32][gy] & (1 << (GlyphWidth - 1 - gx))) at(x0 + gx, y0 + gy) = LabelInk;
    }
  }
}

}  // namespace window
