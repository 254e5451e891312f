/*
 * Draws label text as blocks of the bitmap font's pixels onto 32-bit pixel rows. DrawLabelBox
 * fills a box and draws each line at a whole multiple, cut at the box's edges. DrawLabels sizes a
 * box to the lines at scale 1 and puts it in the bottom left corner.
 */
#include "window/labels_overlay.h"

#include <algorithm>

#include "window/font.h"

namespace window {

void DrawLabelBox(std::uint32_t* pixels, int pitch, Rect box, int font, const std::vector<std::string>& lines) {
  // pitch counts bytes, so each row starts pitch / 4 pixels after the last.
  const auto at = [&](int x, int y) -> std::uint32_t& { return pixels[(y * pitch) / 4 + x]; };
  const int right = box.x + box.w, bottom = box.y + box.h;
  for (int y = box.y; y < bottom; ++y)
    for (int x = box.x; x < right; ++x) at(x, y) = LabelBox;
  const int margin = LabelMargin * font;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const int y0 = box.y + margin + static_cast<int>(l) * GlyphHeight * font;
    for (std::size_t c = 0; c < lines[l].size(); ++c) {
      const unsigned char ch = static_cast<unsigned char>(lines[l][c]);
      // Characters outside printable ASCII draw nothing but still take up their column.
      if (ch < 32 || ch > 126) continue;
      const int x0 = box.x + margin + static_cast<int>(c) * GlyphWidth * font;
      // gy / font and gx / font map each screen pixel back to its font pixel, with a glyph row's
      // highest bit as the leftmost column.
      for (int gy = 0; gy < GlyphHeight * font && y0 + gy < bottom; ++gy)
        for (int gx = 0; gx < GlyphWidth * font && x0 + gx < right; ++gx)
          if (Glyphs[ch - 32][gy / font] & (1 << (GlyphWidth - 1 - gx / font))) at(x0 + gx, y0 + gy) = LabelInk;
    }
  }
}

void DrawLabels(std::uint32_t* pixels, int pitch, int width, int height, const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int box_w = std::min(width, static_cast<int>(longest) * GlyphWidth + 2 * LabelMargin);
  const int box_h = std::min(height, static_cast<int>(lines.size()) * GlyphHeight + 2 * LabelMargin);
  DrawLabelBox(pixels, pitch, Rect{0, height - box_h, box_w, box_h}, 1, lines);
}

}  // namespace window
