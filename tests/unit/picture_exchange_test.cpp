// The hand-over of finished pictures from the pass's thread to the display
// thread: the newest one wins and nothing is handed twice.
#include "scope/picture_exchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Publishes a picture marked `id` in its first pixel.
void Publish(scope::PictureExchange& e, std::uint32_t id) {
  e.Back().At(0, 0) = id;
  e.Publish();
}

TEST(PictureExchange, NothingToTakeBeforeThePublisherPublishes) {
  scope::PictureExchange e;
  e.Open();
  EXPECT_EQ(e.TakeNewest(), nullptr);
}

// A script of publishes ('p') and takes ('t'); each take gives the id of
// the newest picture (0 when there was nothing to take).
TEST(PictureExchange, TheNewestWinsAndNothingIsTakenTwice) {
  struct Case {
    std::string script;
    std::vector<std::uint32_t> taken;  // ids, 0 for none
  };
  const Case cases[] = {
      {"pt", {1}}, {"ptt", {1, 0}}, {"pppt", {3}}, {"ptpt", {1, 2}}, {"ptppppt", {1, 5}}, {"tpptpt", {0, 2, 3}},
  };
  for (const Case& c : cases) {
    scope::PictureExchange e;
    e.Open();
    std::uint32_t id = 0;
    std::vector<std::uint32_t> taken;
    for (char step : c.script) {
      if (step == 't') {
        const scope::Canvas* p = e.TakeNewest();
        taken.push_back(p ? p->At(0, 0) : 0);
      } else {
        Publish(e, ++id);
      }
    }
    EXPECT_EQ(taken, c.taken) << c.script;
  }
}

// The picture being shown is never the one being drawn: the publisher's next
// picture is always another buffer than the one the display holds.
TEST(PictureExchange, TheShownPictureIsNeverDrawnOver) {
  scope::PictureExchange e;
  e.Open();
  Publish(e, 1);
  const scope::Canvas* shown = e.TakeNewest();
  ASSERT_NE(shown, nullptr);
  for (std::uint32_t id = 2; id < 10; ++id) {
    EXPECT_NE(e.Back().pixels, shown->pixels);
    Publish(e, id);
  }
  EXPECT_EQ(shown->At(0, 0), 1u);
}

}  // namespace
