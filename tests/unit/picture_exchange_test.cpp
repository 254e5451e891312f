// The hand-over of finished pictures from the audio thread to the display
// thread: the newest one wins, nothing is handed twice, and the display is
// told whether it has seen the picture already.
#include "scope/picture_exchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Publishes a picture marked `id` in its first pixel; `same` as told.
void Publish(scope::PictureExchange& e, std::uint32_t id, bool same) {
  e.Back().At(0, 0) = id;
  e.Publish(same);
}

TEST(PictureExchange, NothingToTakeBeforeThePublisherPublishes) {
  scope::PictureExchange e;
  e.Open();
  bool changed = true;
  EXPECT_EQ(e.TakeNewest(&changed), nullptr);
}

// A script of publishes ('c' changed, 's' same) and takes ('t'); each take
// gives the id of the newest picture and whether it differs from the one
// taken before it (0 when there was nothing to take).
TEST(PictureExchange, TheNewestWinsAndAChangeIsNeverLost) {
  struct Case {
    std::string script;
    std::vector<std::uint32_t> taken;  // ids, 0 for none
    std::vector<bool> changed;
  };
  const Case cases[] = {
      {"ct", {1}, {true}},
      {"ctt", {1, 0}, {true, false}},
      {"ccct", {3}, {true}},
      {"ctst", {1, 2}, {true, false}},
      {"ctsssst", {1, 5}, {true, false}},
      {"csst", {3}, {true}},  // the change in between was not seen yet
      {"ctcst", {1, 3}, {true, true}},
      {"ctsct", {1, 3}, {true, true}},
      {"ctstsctst", {1, 2, 4, 5}, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    scope::PictureExchange e;
    e.Open();
    std::uint32_t id = 0;
    std::vector<std::uint32_t> taken;
    std::vector<bool> changed;
    for (char step : c.script) {
      if (step == 't') {
        bool ch = false;
        const scope::Canvas* p = e.TakeNewest(&ch);
        taken.push_back(p ? p->At(0, 0) : 0);
        changed.push_back(p && ch);
      } else {
        Publish(e, ++id, step == 's');
      }
    }
    EXPECT_EQ(taken, c.taken) << c.script;
    EXPECT_EQ(changed, c.changed) << c.script;
  }
}

// The picture being shown is never the one being drawn: the publisher's next
// picture is always another buffer than the one the display holds.
TEST(PictureExchange, TheShownPictureIsNeverDrawnOver) {
  scope::PictureExchange e;
  e.Open();
  Publish(e, 1, false);
  const scope::Canvas* shown = e.TakeNewest(nullptr);
  ASSERT_NE(shown, nullptr);
  for (std::uint32_t id = 2; id < 10; ++id) {
    EXPECT_NE(e.Back().pixels, shown->pixels);
    Publish(e, id, false);
  }
  EXPECT_EQ(shown->At(0, 0), 1u);
}

}  // namespace
