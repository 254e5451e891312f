// The labels over the window's picture, drawn into memory: where the box
// goes, what it covers, and that nothing past the picture is touched.
#include "window/labels_overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Picture = 0x123456;      // what was there before
constexpr int Glyph = 7, Line = 14, Margin = 4;  // the font's cell and the box's margin, in pixels

struct Canvas {
  Canvas(int w, int h, int spare) : width(w), height(h), pitch((w + spare) * 4), pixels((w + spare) * h, Picture) {}
  std::uint32_t At(int x, int y) const { return pixels[y * pitch / 4 + x]; }
  int width, height, pitch;
  std::vector<std::uint32_t> pixels;
};

// Every pixel of the picture is the box's (ink or box colour) inside the
// box and untouched outside it; the row's spare pixels past the width stay.
void ExpectBox(const Canvas& c, int box_w, int box_h) {
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.pitch / 4; ++x) {
      const bool inside = x < box_w && y >= c.height - box_h;
      const std::uint32_t p = c.At(x, y);
      if (inside)
        ASSERT_TRUE(p == window::LabelBox || p == window::LabelInk) << x << "," << y;
      else
        ASSERT_EQ(p, Picture) << x << "," << y;
    }
}

int Inked(const Canvas& c) {
  int n = 0;
  for (std::uint32_t p : c.pixels) n += p == window::LabelInk;
  return n;
}

TEST(LabelsOverlay, TheBoxFitsTheLongestLineAtTheBottomLeft) {
  Canvas c(200, 100, 3);
  window::DrawLabels(c.pixels.data(), c.pitch, c.width, c.height, {"ab", "abcd"});
  ExpectBox(c, 4 * Glyph + 2 * Margin, 2 * Line + 2 * Margin);
  EXPECT_GT(Inked(c), 0);
}

TEST(LabelsOverlay, TextPastTheEdgesIsCut) {
  Canvas c(20, 10, 2);
  window::DrawLabels(c.pixels.data(), c.pitch, c.width, c.height, {"a long line", "and another", "and a third"});
  ExpectBox(c, 20, 10);
}

TEST(LabelsOverlay, SpacesAndUnprintableCharactersLeaveNoInk) {
  Canvas c(100, 40, 0);
  window::DrawLabels(c.pixels.data(), c.pitch, c.width, c.height, {"  \t\x7f\x80"});
  ExpectBox(c, 5 * Glyph + 2 * Margin, Line + 2 * Margin);
  EXPECT_EQ(Inked(c), 0);
}

}  // namespace
