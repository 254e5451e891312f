// The threads at once, and hostile keys: the control thread's key handling
// against the audio thread's blocks, the pass's thread drawing from what
// each block hands over and writing the read-out's fields, all sharing the
// state without a lock, and the display thread taking the pictures. Run under ThreadSanitizer and under
// AddressSanitizer with UndefinedBehaviorSanitizer by the test command.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "control/control.h"
#include "engine/pass_thread.h"
#include "engine/render_block.h"
#include "scope/canvas.h"
#include "scope/latest.h"
#include "scope/picture_exchange.h"
#include "scope/scope.h"
#include "synth/readout.h"
#include "synth/voice.h"

namespace {

const std::string KeyMap = "aqwxcvbn,;+-7894zsedrftgyhujikolpm";

int RandomKey(std::mt19937& rng) {
  // Half from the key map, half any byte at all.
  if (rng() % 2) return KeyMap[rng() % KeyMap.size()];
  return static_cast<signed char>(rng() & 0xFF);
}

// Brings the voice back to its start amplitudes and a known note, then
// checks that every output of a block is finite.
void ExpectPlayableAfterwards(synth::Settings& s, synth::WaveCounters& counters) {
  control::ApplyKey(s, counters, 'w');
  for (synth::OscillatorSettings* o : s.All()) {
    o->Ampl = 1.0f;
    o->Phase = 1.0f;
  }
  std::vector<std::int16_t> block(1024);
  engine::BlockRenderer renderer(s);
  renderer.Render(block.data(), 512);
  synth::VoiceState v = renderer.Voice();
  for (int i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(synth::StepVoice(s, v))) << "step " << i;
}

// The four threads of the live program: the audio thread plays blocks and
// hands each block's pass input over, the pass's thread draws the pictures,
// the display thread takes the newest and reads every pixel, the control
// thread presses keys and prints the read-out.
TEST(Stress, KeysBlocksAndPicturesOnFourThreads) {
  synth::Settings s;
  synth::WaveCounters counters{};
  synth::Readout readout(s);
  scope::PictureExchange pictures;
  pictures.Open();
  scope::Latest<scope::PassInput> inputs;
  engine::BlockRenderer renderer(s, &inputs, &readout);
  engine::PassThread pass(inputs, &pictures, readout);
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0}, shown{0};
  std::thread audio([&] {
    std::vector<std::int16_t> block(2 * 512);
    while (!done.load(std::memory_order_relaxed) || blocks.load() < 3) {
      renderer.Render(block.data(), 512);
      blocks.fetch_add(1);
    }
  });
  std::thread display([&] {
    std::uint32_t seen = 0;
    std::size_t foreign = 0;  // pixels of no colour the scope draws in: a torn or stray write
    while (!done.load(std::memory_order_relaxed)) {
      if (const scope::Canvas* p = pictures.TakeNewest()) {
        for (int y = 0; y < p->height; ++y)
          for (int x = 0; x < p->width; ++x) {
            const std::uint32_t c = p->At(x, y) & 0xffffff;
            seen |= c;
            foreign += c != 0 && c != scope::Red && c != scope::Green && c != scope::Blue && c != scope::White &&
                       c != scope::Magenta;
          }
        shown.fetch_add(1);
      }
    }
    // OSC1's white trace is drawn whatever the keys did: every channel lit.
    EXPECT_EQ(seen & 0xffffffu, 0xffffffu);
    EXPECT_EQ(foreign, 0u);
  });
  std::mt19937 rng(12345);
  Capture([&](std::FILE* out) {
    for (int i = 0; i < 100000; ++i) {
      control::ApplyKey(s, counters, RandomKey(rng));
      if (i % 100 == 0) control::PrintReadout(s, readout, out);  // reads what the other threads write
    }
    while (shown.load() < 3) std::this_thread::yield();
  });
  done = true;
  audio.join();
  display.join();
  pass.Stop();
  EXPECT_GE(blocks.load(), 3);
  ExpectPlayableAfterwards(s, counters);
}

TEST(Stress, MillionHostileKeysStayDefined) {
  synth::Settings s;
  synth::WaveCounters counters{};
  synth::Readout left(s);
  scope::PictureBuffer picture;
  engine::BlockRenderer renderer(s, nullptr, &left);
  std::mt19937 rng(777);
  std::vector<std::int16_t> block(2 * 64);
  for (int i = 1; i <= 1000000; ++i) {
    control::ApplyKey(s, counters, static_cast<signed char>(rng() & 0xFF));
    if (i % 1000 == 0) {
      renderer.Render(block.data(), 64);
      scope::ApplyLeft(left, scope::DrawScope(renderer.LastInput(), &picture.canvas()));
    }
  }
  const std::string readout = Capture([&](std::FILE* out) { control::PrintReadout(s, left, out); });
  EXPECT_EQ(readout.rfind("Note [", 0), 0u);
  EXPECT_EQ(std::count(readout.begin(), readout.end(), '\n'), 6);
  ExpectPlayableAfterwards(s, counters);
}

}  // namespace
