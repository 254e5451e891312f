// The window's title for each state of the labels, with and without a
// sound's name, and a name from a file made safe to show.
#include "window/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowTitle, SaysWhetherTheLabelsShowAndTheSoundsName) {
  struct Case {
    bool labels;
    std::string name, title;
  };
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";  // 80 bytes of e-acute
  const Case cases[] = {
      {false, "", "synthscope (Tab shows the labels)"},
      {true, "", "synthscope (labels shown, Tab hides them)"},
      {false, "bells", "synthscope: bells (Tab shows the labels)"},
      {true, "bells", "synthscope: bells (labels shown, Tab hides them)"},
      {false, "a\x1b[2Jb\n", "synthscope: a?[2Jb? (Tab shows the labels)"},
      {false, std::string(70, 'x'), "synthscope: " + std::string(60, 'x') + " (Tab shows the labels)"},
      {false, "x" + accents, "synthscope: x" + accents.substr(0, 58) + " (Tab shows the labels)"},
  };
  for (const Case& c : cases) EXPECT_EQ(window::WindowTitle(c.labels, c.name), c.title) << c.name;
}

}  // namespace
