// Where the window's pixels go for a window of any size: the picture's
// place and multiple, the window's first size on a screen, and the labels'
// box beside or below the picture, its lines whole, in tables of sizes with
// the places worked out by hand.
#include "window/view_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/labels.h"
#include "control/layout.h"
#include "synth/settings.h"

namespace {

using window::Rect;

std::vector<std::string> StartLabels() {
  synth::Settings s;
  return control::LabelLines(s, control::KeyLayout(control::Layout::Azerty));
}

TEST(ViewLayout, ThePictureAloneIsCentredAtTheLargestWholeMultipleOrReducedAsFourByFive) {
  struct Case {
    int width, height;
    Rect picture;
    int multiple;
  };
  const Case cases[] = {
      {640, 800, {0, 0, 640, 800}, 1},     {1280, 1600, {0, 0, 1280, 1600}, 2},
      {1000, 800, {180, 0, 640, 800}, 1},  {1279, 1600, {319, 400, 640, 800}, 1},    // 2 x does not fit: 1 x
      {1920, 2400, {0, 0, 1920, 2400}, 3}, {2560, 3200, {320, 400, 1920, 2400}, 3},  // 3 x at most
      {576, 720, {0, 0, 576, 720}, 0},     {640, 799, {2, 2, 636, 795}, 0},          // n = 159
      {100, 100, {10, 0, 80, 100}, 0},     {3, 3, {1, 1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    const window::View v = window::LayOut(c.width, c.height, {});
    EXPECT_EQ(v.picture, c.picture) << c.width << " x " << c.height;
    EXPECT_EQ(v.multiple, c.multiple) << c.width << " x " << c.height;
    EXPECT_TRUE(v.labels.Empty());
  }
}

TEST(ViewLayout, TheFirstSizeFitsTheScreenOrTakesTheScaleAsked) {
  struct Case {
    double scale;
    int screen_w, screen_h, width, height;
  };
  const Case cases[] = {
      {0, 1366, 768, 576, 720},  // 720 usable below a title bar: 0.9 x
      {0, 1920, 1080, 640, 800},   {0, 3840, 2160, 1280, 1600}, {0, 7680, 4320, 1920, 2400},
      {0, 1024, 900, 640, 800},    {0, 600, 1200, 600, 750},  // the width decides
      {0, 320, 240, 320, 400},                                // never below 0.5 x
      {0, 0, 0, 640, 800},                                    // a screen nothing says: 1 x
      {0.75, 1366, 768, 480, 600}, {0.9, 0, 0, 576, 720},       {1, 640, 480, 640, 800},
      {2, 1366, 768, 1280, 1600},  {3, 3840, 2160, 1920, 2400},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    window::FirstSize(c.scale, c.screen_w, c.screen_h, w, h);
    EXPECT_EQ(w, c.width) << c.scale << " on " << c.screen_w << " x " << c.screen_h;
    EXPECT_EQ(h, c.height) << c.scale << " on " << c.screen_w << " x " << c.screen_h;
  }
}

TEST(ViewLayout, LinesAreLeftOutHelpFirstAndTheNoteLast) {
  EXPECT_EQ(window::DropOrder(12), (std::vector<std::size_t>{10, 9, 8, 7, 6, 11, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(window::DropOrder(9), (std::vector<std::size_t>{7, 6, 8, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(window::DropOrder(3), (std::vector<std::size_t>{2, 1, 0}));
}

// Twelve lines of 74 characters: a box of 74 x 7 + 8 = 526 by 12 x 14 + 8 =
// 176 pixels at the font's own size.
TEST(ViewLayout, TheLabelsGoBesideThePictureWhereThereIsRoomOtherwiseBelowIt) {
  const std::vector<std::string> lines(12, std::string(74, 'x'));
  struct Case {
    int width, height;
    Rect picture, labels;
    int multiple, font;
  };
  const Case cases[] = {
      // 640 x 624 left above the band: n = 124.
      {640, 800, {72, 2, 496, 620}, {72, 622, 526, 176}, 0, 1},
      {1400, 800, {117, 0, 640, 800}, {757, 0, 526, 176}, 1, 1},
      // The font at 2 x: 1052 x 352; 1280 x 1248 above it holds 1 x.
      {1280, 1600, {320, 224, 640, 800}, {228, 1024, 1052, 352}, 1, 2},
      {3840, 2160, {754, 280, 1280, 1600}, {2034, 280, 1052, 352}, 2, 2},
  };
  for (const Case& c : cases) {
    const window::View v = window::LayOut(c.width, c.height, lines);
    EXPECT_EQ(v.picture, c.picture) << c.width << " x " << c.height;
    EXPECT_EQ(v.labels, c.labels) << c.width << " x " << c.height;
    EXPECT_EQ(v.multiple, c.multiple) << c.width << " x " << c.height;
    EXPECT_EQ(v.font, c.font) << c.width << " x " << c.height;
    EXPECT_EQ(v.lines, lines) << c.width << " x " << c.height;
  }
}

// At every size from 0.5 x up, the labels' box lies inside the window and
// off the picture, and each line it holds fits it whole.
TEST(ViewLayout, TheLabelsNeverCoverThePictureNorRunOffTheWindow) {
  const std::vector<std::string> labels = StartLabels();
  for (int n = 80; n <= 480; n += 8) {
    for (const int wider : {0, 40, 200, 600}) {
      const int width = 4 * n + wider, height = 5 * n;
      const window::View v = window::LayOut(width, height, labels);
      const Rect& p = v.picture;
      const Rect& b = v.labels;
      ASSERT_FALSE(b.Empty()) << width << " x " << height;
      EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height) << width << " x " << height;
      EXPECT_TRUE(p.x + p.w <= b.x || b.x + b.w <= p.x || p.y + p.h <= b.y || b.y + b.h <= p.y)
          << width << " x " << height;
      EXPECT_EQ(b.h, static_cast<int>(v.lines.size()) * 14 * v.font + 8 * v.font) << width << " x " << height;
      for (const std::string& line : v.lines) EXPECT_LE(static_cast<int>(line.size()) * 7 * v.font + 8 * v.font, b.w);
      // The note's and the oscillators' lines, wrapped, are always there.
      EXPECT_GE(v.lines.size(), 6u) << width << " x " << height;
      EXPECT_EQ(v.lines.front().substr(0, 5), "note ") << width << " x " << height;
    }
  }
}

TEST(ViewLayout, AtThreeQuartersLongLinesWrapWhereTheirColumnsPart) {
  const std::vector<std::string> labels = StartLabels();
  const window::View v = window::LayOut(480, 600, labels);
  EXPECT_EQ(v.font, 1);
  // 67 columns: the modulators' lines (81 characters at the start) wrap
  // before "off"; the seventeen lines then take 17 x 14 + 8 pixels.
  bool wrapped = false;
  for (const std::string& line : v.lines) {
    EXPECT_LE(line.size(), 67u) << line;
    wrapped = wrapped || line == "  off (frequency or amplitude 0)";
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(v.lines.size(), 17u);
  EXPECT_EQ(v.labels.h, 246);
}

}  // namespace
