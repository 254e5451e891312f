// The recording's ring: frames in order, a full ring's loss recorded as
// silence of the right length in its place, and a slow writer on another
// thread (run under ThreadSanitizer by the test command).
#include "recording/record_ring.h"

#include <gtest/gtest.h>

#include <atomic>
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

// The audio thread pushes blocks on one thread while the writer drains on
// another and is held back four times for 40 blocks (2,560 frames), longer
// than the ring (1,024) holds. Between holds each block waits until it was
// written, so the ring starts each hold empty: each hold keeps its first
// 1,024 frames and hands the other 1,536 on as silence in their place.
TEST(RecordRing, SlowWriterOnAnotherThread) {
  recording::RecordRing ring(1024);
  std::atomic<bool> hold{false}, holding{false}, done{false};
  std::atomic<std::uint64_t> drained{0};
  Handed out;
  std::thread writer([&] {
    while (!done.load()) {
      if (hold.load()) {
        holding = true;
      } else {
        holding = false;
        drained.fetch_add(out.Drain(ring));
      }
      std::this_thread::yield();
    }
  });
  const auto wait_for = [&](std::uint64_t frames) {
    while (drained.load() != frames) std::this_thread::yield();
  };
  const int blocks = 2000;
  std::uint64_t held_from = 0;
  for (int b = 0; b < blocks; ++b) {
    const int phase = b % 500;
    if (phase == 100) {
      held_from = ring.Produced();
      hold = true;
      while (!holding.load()) std::this_thread::yield();
    }
    ring.Push(Block(b * 64 % 30000, 64).data(), 64);
    if (phase == 139) {
      hold = false;
      wait_for(held_from + 1024);  // what fitted; the rest waits to go out as a gap
    } else if (phase < 100 || phase > 139) {
      wait_for(ring.Produced());
    }
  }
  done = true;
  writer.join();
  out.Drain(ring, true);
  ASSERT_EQ(out.left.size(), static_cast<std::size_t>(blocks) * 64);
  const std::vector<std::pair<std::size_t, std::uint64_t>> gaps = {
      {100 * 64 + 1024, 1536}, {600 * 64 + 1024, 1536}, {1100 * 64 + 1024, 1536}, {1600 * 64 + 1024, 1536}};
  EXPECT_EQ(out.silences, gaps);
  std::vector<bool> in_gap(out.left.size(), false);
  for (const auto& [at, length] : out.silences)
    for (std::uint64_t i = 0; i < length && at + i < in_gap.size(); ++i) in_gap[at + i] = true;
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    const int b = static_cast<int>(i / 64);
    const int expected = in_gap[i] ? 0 : b * 64 % 30000 + static_cast<int>(i % 64);
    ASSERT_EQ(out.left[i], expected) << "frame " << i << (in_gap[i] ? ", in a gap" : "");
  }
}

}  // namespace
