// The picture copied at the window's scale: each pixel a k x k block at a
// whole multiple, a span at a time; a reduction that averages the area
// each pixel covers, against sums worked out by hand.
#include "window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Untouched = 0x123456;

struct Picture {
  Picture(int w, int h) : pixels(static_cast<std::size_t>(w * h)), canvas{pixels.data(), w, h, w * 4} {}
  std::vector<std::uint32_t> pixels;
  scope::Canvas canvas;
};

TEST(PictureScaler, EachPixelBecomesABlockAtAWholeMultiple) {
  Picture from(3, 2);
  for (int i = 0; i < 6; ++i) from.pixels[static_cast<std::size_t>(i)] = 0x010101u * static_cast<unsigned>(i + 1);
  for (const int k : {1, 2, 3}) {
    const int spare = 2, stride = 3 * k + spare;
    std::vector<std::uint32_t> to(static_cast<std::size_t>(stride * 2 * k), Untouched);
    for (int y = 0; y < 2; ++y) window::CopyRowScaled(from.canvas, y, 0, 2, to.data(), stride * 4, k);
    for (int y = 0; y < 2 * k; ++y)
      for (int x = 0; x < stride; ++x)
        EXPECT_EQ(to[static_cast<std::size_t>(y * stride + x)], x < 3 * k ? from.canvas.At(x / k, y / k) : Untouched)
            << k << ": " << x << "," << y;
  }
}

TEST(PictureScaler, ASpanCopiesItsColumnsAlone) {
  Picture from(4, 1);
  from.pixels = {1, 2, 3, 4};
  std::vector<std::uint32_t> to(16, Untouched);  // 8 x 2 at 2 x
  window::CopyRowScaled(from.canvas, 0, 1, 2, to.data(), 8 * 4, 2);
  const std::vector<std::uint32_t> row = {Untouched, Untouched, 2, 2, 3, 3, Untouched, Untouched};
  EXPECT_EQ(std::vector<std::uint32_t>(to.begin(), to.begin() + 8), row);
  EXPECT_EQ(std::vector<std::uint32_t>(to.begin() + 8, to.end()), row);
}

// Four columns, white and black in turn, to three: the first covers a whole
// white and a third of a black (weights 192 and 64 of 256), the second two
// thirds of each (128, 128), the third a third of a white and a whole black.
TEST(PictureScaler, AReductionAveragesTheAreaEachPixelCovers) {
  struct Case {
    int from_w, from_h, to_w, to_h;
    std::vector<std::uint32_t> picture, reduced;
  };
  const Case cases[] = {
      {4, 1, 3, 1, {0xffffff, 0, 0xffffff, 0}, {0xbfbfbf, 0x808080, 0x404040}},
      {2, 2, 1, 1, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff}, {0x808080}},
      {1, 4, 1, 3, {0x00ff00, 0, 0x00ff00, 0}, {0x00bf00, 0x008000, 0x004000}},
      {2, 1, 2, 1, {0x123456, 0xfedcba}, {0x123456, 0xfedcba}},  // the same size: the same pixels
  };
  for (const Case& c : cases) {
    Picture from(c.from_w, c.from_h);
    from.pixels = c.picture;
    std::vector<std::uint32_t> to(static_cast<std::size_t>((c.to_w + 1) * c.to_h), Untouched);
    window::AreaReduction reduction;
    reduction.Prepare(c.from_w, c.from_h, c.to_w, c.to_h);
    reduction.Draw(from.canvas, to.data(), (c.to_w + 1) * 4);
    std::vector<std::uint32_t> got;
    for (int y = 0; y < c.to_h; ++y) {
      for (int x = 0; x < c.to_w; ++x) got.push_back(to[static_cast<std::size_t>(y * (c.to_w + 1) + x)]);
      EXPECT_EQ(to[static_cast<std::size_t>(y * (c.to_w + 1) + c.to_w)], Untouched);
    }
    EXPECT_EQ(got, c.reduced) << c.from_w << " x " << c.from_h << " to " << c.to_w << " x " << c.to_h;
  }
}

TEST(PictureScaler, AnEvenColourStaysEvenAtAnyReduction) {
  Picture from(640, 800);
  std::fill(from.pixels.begin(), from.pixels.end(), 0xff8001u);
  for (const int n : {159, 144, 120, 97, 80}) {
    std::vector<std::uint32_t> to(static_cast<std::size_t>(4 * n * 5 * n), 0);
    window::AreaReduction reduction;
    reduction.Prepare(640, 800, 4 * n, 5 * n);
    reduction.Draw(from.canvas, to.data(), 4 * n * 4);
    for (std::uint32_t p : to) ASSERT_EQ(p, 0xff8001u) << n;
  }
}

}  // namespace
