// The recording's ring: frames in order, a full ring's loss recorded as
// silence of the right length in its place, and a slow writer on another
// thread (run under ThreadSanitizer by the test command).
#include "recording/record_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// A block of `count` frames whose samples count up from `first`.
std::vector<std::int16_t> Block(int first, std::size_t count) {
  std::vector<std::int16_t> b;
  for (std::size_t i = 0; i < count; ++i) {
    b.push_back(static_cast<std::int16_t>(first + static_cast<int>(i)));
    b.push_back(static_cast<std::int16_t>(-(first + static_cast<int>(i))));
  }
  return b;
}

// What the consumer was handed: each frame's left sample, silence as 0.
struct Handed {
  std::vector<int> left;
  std::vector<std::pair<std::size_t, std::uint64_t>> silences;  // where, how long

  std::uint64_t Drain(recording::RecordRing& ring, bool last = false) {
    auto frames = [this](const std::int16_t* f, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(f[2 * i + 1], -f[2 * i]);
        left.push_back(f[2 * i]);
      }
    };
    auto silence = [this](std::uint64_t n) {
      silences.emplace_back(left.size(), n);
      left.insert(left.end(), n, 0);
    };
    return last ? ring.DrainLast(frames, silence) : ring.Drain(frames, silence);
  }
};

TEST(RecordRing, HandsOnEveryFrameInOrderAcrossTheWrap) {
  recording::RecordRing ring(8);
  Handed out;
  int next = 1;
  for (std::size_t n : {3u, 5u, 2u, 6u, 8u, 1u}) {
    ring.Push(Block(next, n).data(), n);
    next += static_cast<int>(n);
    out.Drain(ring);
  }
  ASSERT_EQ(out.left.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(out.left[i], i + 1);
  EXPECT_TRUE(out.silences.empty());
}

// The consumer does not drain for a while: what did not fit is silence in
// its place, and everything after it follows in order.
TEST(RecordRing, WhatDoesNotFitIsSilenceOfTheSameLength) {
  struct Case {
    std::string name;
    std::vector<std::size_t> before;  // blocks pushed with no drain
    std::size_t at;                   // expected: where the silence starts
    std::uint64_t length;             // and how long it is
  };
  const Case cases[] = {
      {"one block too many", {4, 4, 4}, 8, 4},
      {"a block that half fits", {6, 4}, 6, 4},
      {"several blocks lost", {8, 2, 3, 4}, 8, 9},
      {"a block larger than the ring", {9}, 0, 9},
  };
  for (const Case& c : cases) {
    recording::RecordRing ring(8);
    Handed out;
    int next = 1;
    for (std::size_t n : c.before) {
      ring.Push(Block(next, n).data(), n);
      next += static_cast<int>(n);
    }
    out.Drain(ring);
    ring.Push(Block(next, 2).data(), 2);  // room again: the gap goes out, then these
    next += 2;
    out.Drain(ring, true);
    const std::uint64_t total = static_cast<std::uint64_t>(next - 1);
    EXPECT_EQ(out.left.size(), total) << c.name;
    EXPECT_EQ(ring.Produced(), total) << c.name;
    ASSERT_EQ(out.silences.size(), 1u) << c.name;
    EXPECT_EQ(out.silences[0].first, c.at) << c.name;
    EXPECT_EQ(out.silences[0].second, c.length) << c.name;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
      const bool silent = i >= c.at && i < c.at + c.length;
      EXPECT_EQ(out.left[i], silent ? 0 : static_cast<int>(i + 1)) << c.name << " frame " << i;
    }
  }
}

TEST(RecordRing, AGapStillOpenAtTheEndIsHandedOnByDrainLast) {
  recording::RecordRing ring(4);
  Handed out;
  ring.Push(Block(1, 4).data(), 4);
  ring.Push(Block(5, 3).data(), 3);  // lost: the ring is full
  EXPECT_EQ(out.Drain(ring), 4u);
  EXPECT_EQ(out.Drain(ring, true), 3u);
  EXPECT_EQ(out.left, (std::vector<int>{1, 2, 3, 4, 0, 0, 0}));
}

// The audio thread pushes blocks at its own pace while the writer stalls
// now and then for longer than the ring holds: every frame is accounted
// for, in order, as sound or as silence in its place.
TEST(RecordRing, SlowWriterOnAnotherThread) {
  recording::RecordRing ring(1024);
  std::atomic<bool> done{false};
  Handed out;
  std::thread writer([&] {
    int round = 0;
    while (!done.load()) {
      out.Drain(ring);
      std::this_thread::sleep_for(std::chrono::microseconds(++round % 10 == 0 ? 20000 : 200));
    }
  });
  const int blocks = 2000;
  for (int b = 0; b < blocks; ++b) {
    ring.Push(Block(b * 64 % 30000, 64).data(), 64);
    if (b % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  done = true;
  writer.join();
  out.Drain(ring, true);
  ASSERT_EQ(out.left.size(), static_cast<std::size_t>(blocks) * 64);
  std::size_t silent = 0;
  for (const auto& [at, length] : out.silences) silent += length;
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    const int b = static_cast<int>(i / 64);
    const int expected = b * 64 % 30000 + static_cast<int>(i % 64);
    if (out.left[i] != 0) {
      ASSERT_EQ(out.left[i], expected) << "frame " << i;
    }
  }
  std::printf("slow writer: %zu of %d frames recorded as silence, in %zu gaps\n", silent, blocks * 64,
              out.silences.size());
}

}  // namespace
