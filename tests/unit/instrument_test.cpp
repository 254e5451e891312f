// Instruments are objects, not process-wide state: two in one process play
// and draw exactly as each would alone.
#include "engine/instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/block_tap.h"
#include "scope/scope.h"

namespace {

void NoiseUnderModulators(synth::Settings& s) {
  s.OSC1.Wave = synth::WaveNoise;
  s.LFO1.Freq = 3.0f;
  s.LFO1.Ampl = 0.4f;
  s.LFO2.Freq = 0.5f;
  s.LFO2.Ampl = 0.3f;
}

// Waits (a few seconds at most) for the pass's thread to show the picture
// of the instrument's last block.
bool ShowsItsLastBlock(engine::Instrument& instrument) {
  scope::PictureBuffer expected;
  scope::DrawScope(instrument.LastInput(), &expected.canvas());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const scope::Canvas* shown = nullptr;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const scope::Canvas* newest = instrument.Pictures().TakeNewest()) shown = newest;
    if (shown && std::equal(expected.pixels().begin(), expected.pixels().end(), shown->pixels)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(Instrument, TwoPlayAndDrawAsEachWouldAlone) {
  engine::Instrument a, b, lone_a, lone_b;
  NoiseUnderModulators(b.Settings());
  NoiseUnderModulators(lone_b.Settings());
  for (engine::Instrument* i : {&a, &b}) {
    i->Pictures().Open();
    i->StartScope();
  }
  std::vector<std::int16_t> block(2 * 128), alone(2 * 128);
  for (int n = 0; n < 100; ++n) {
    for (auto [together, by_itself] : {std::pair{&a, &lone_a}, std::pair{&b, &lone_b}}) {
      together->Render(block.data(), 128);
      by_itself->Render(alone.data(), 128);
      ASSERT_EQ(block, alone) << "block " << n;
    }
  }
  EXPECT_TRUE(ShowsItsLastBlock(a));
  EXPECT_TRUE(ShowsItsLastBlock(b));
}

// Keeps every frame it is handed, and the length of each block.
class KeepingTap final : public engine::BlockTap {
 public:
  void Take(const std::int16_t* frames, int count) override {
    kept.insert(kept.end(), frames, frames + 2 * count);
    counts.push_back(count);
  }
  std::vector<std::int16_t> kept;
  std::vector<int> counts;
};

TEST(Instrument, TapReceivesExactlyTheFramesRendered) {
  engine::Instrument instrument;
  NoiseUnderModulators(instrument.Settings());
  KeepingTap tap;
  instrument.SetTap(&tap);
  std::vector<std::int16_t> played;
  std::vector<int> counts;
  for (int frames : {128, 0, 1, 513, -4, 64}) {
    std::vector<std::int16_t> block(2 * static_cast<std::size_t>(std::max(frames, 0)) + 2, 0x5A5A);
    instrument.Render(block.data(), frames);
    if (frames <= 0) continue;
    played.insert(played.end(), block.begin(), block.begin() + 2 * frames);
    counts.push_back(frames);
  }
  EXPECT_EQ(tap.counts, counts);  // 128, 1, 513, 64: nothing for a block of nothing
  EXPECT_EQ(tap.kept, played);
}

}  // namespace
