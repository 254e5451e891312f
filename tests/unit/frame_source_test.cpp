// The sound library's byte callback over a frame source: lengths in bytes
// become whole frames, and what is not a whole frame is left alone.
#include "sound/frame_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// Fills every frame it is asked for with a marker of its own, and counts.
class MarkingSource final : public sound::FrameSource {
 public:
  void RenderFrames(std::int16_t* out, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) out[i] = 0x1234;
    asked.push_back(frames);
  }
  std::vector<int> asked;
};

TEST(FrameCallback, FillsWholeFramesOnly) {
  struct Case {
    int bytes;
    int filled;
  };
  for (const Case& c : {Case{16, 16}, Case{17, 16}, Case{19, 16}, Case{3, 0}, Case{0, 0}, Case{-8, 0}}) {
    MarkingSource source;
    std::vector<unsigned char> buffer(64, 0xAB);
    sound::PlayFrameSource(nullptr, buffer.data(), c.bytes, &source);
    for (int i = 0; i < c.filled; ++i) EXPECT_NE(buffer[i], 0xAB) << c.bytes << " byte " << i;
    for (std::size_t i = c.filled; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAB) << c.bytes << " byte " << i;
    EXPECT_EQ(source.asked, c.filled ? std::vector<int>{c.filled / 4} : std::vector<int>{}) << c.bytes;
  }
}

TEST(FrameCallback, ReturnsOneAndPlaysTheSourceOfItsUserData) {
  MarkingSource source;
  std::int16_t frames[8];
  EXPECT_EQ(sound::PlayFrameSource(nullptr, frames, sizeof frames, &source), 1);
  EXPECT_EQ(source.asked, std::vector<int>{4});
}

}  // namespace
