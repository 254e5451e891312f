// The sound-library layer on its silent output: error codes, block lengths
// and the pace. Needs no sound card.
#include "sound/fsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <thread>

#include "sound/stream_format.h"
#include "synth/units.h"

namespace {

std::atomic<int> g_longest{0};

signed char Silence(FSOUND_STREAM*, void*, int length, void*) {
  if (length > g_longest) g_longest = length;
  return 1;
}

constexpr unsigned int Mode = sound::StreamMode;

class Fsound : public ::testing::Test {
 protected:
  void TearDown() override { FSOUND_Close(); }
  static void InitSilent() {
    ASSERT_TRUE(FSOUND_SetOutput(0));
    ASSERT_TRUE(FSOUND_SetDriver(0));
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
  }
};

TEST_F(Fsound, VersionIsAccepted) { EXPECT_GE(FSOUND_GetVersion(), 3.74f); }

TEST_F(Fsound, SilentOutputHasOneDriver) {
  FSOUND_SetOutput(0);
  EXPECT_EQ(FSOUND_GetOutput(), 0);
  ASSERT_EQ(FSOUND_GetNumDrivers(), 1);
  EXPECT_STREQ(FSOUND_GetDriverName(0), "No sound");
  for (int code : {3, 5}) {
    FSOUND_SetOutput(code);
    EXPECT_EQ(FSOUND_GetNumDrivers(), 0) << code;
  }
}

TEST_F(Fsound, CallsOutOfOrderReportTheirCodes) {
  EXPECT_EQ(FSOUND_Stream_Create(Silence, 32768, Mode, 44100, nullptr), nullptr);
  EXPECT_EQ(FSOUND_GetError(), 2);
  EXPECT_EQ(FSOUND_Stream_Play(0, nullptr), -1);
  EXPECT_EQ(FSOUND_GetError(), 2);
  InitSilent();
  EXPECT_FALSE(FSOUND_SetOutput(2));
  EXPECT_EQ(FSOUND_GetError(), 1);
  EXPECT_FALSE(FSOUND_SetDriver(0));
  EXPECT_EQ(FSOUND_GetError(), 1);
  EXPECT_FALSE(FSOUND_Init(44100, 32, 0));
  EXPECT_EQ(FSOUND_GetError(), 1);
  EXPECT_EQ(FSOUND_GetOutput(), 0);
}

TEST_F(Fsound, BadArgumentsAreRefused) {
  for (int code : {-1, 8, 1000}) {
    EXPECT_FALSE(FSOUND_SetOutput(code));
    EXPECT_EQ(FSOUND_GetError(), 14);
  }
  FSOUND_SetOutput(0);
  EXPECT_FALSE(FSOUND_SetDriver(1));
  EXPECT_EQ(FSOUND_GetError(), 14);
  EXPECT_EQ(FSOUND_GetDriverName(1), nullptr);
  InitSilent();
  struct Case {
    FSOUND_STREAMCALLBACK cb;
    int length;
    unsigned int mode;
    int rate;
  };
  for (const Case& c : {Case{nullptr, 32768, Mode, 44100}, Case{Silence, 3, Mode, 44100},
                        Case{Silence, 32768, 0x01000050, 44100}, Case{Silence, 32768, 0x01000110, 44100},
                        Case{Silence, 32768, Mode | 0x20, 44100}, Case{Silence, 32768, Mode, 48000}}) {
    EXPECT_EQ(FSOUND_Stream_Create(c.cb, c.length, c.mode, c.rate, nullptr), nullptr);
    EXPECT_EQ(FSOUND_GetError(), 14);
  }
}

TEST_F(Fsound, NoDriverCannotStart) {
  FSOUND_SetOutput(5);
  EXPECT_FALSE(FSOUND_Init(44100, 32, 0));
  EXPECT_EQ(FSOUND_GetError(), 3);
  EXPECT_STREQ(sound::ErrorDetail(), "this output has no driver to play through");
  EXPECT_EQ(FSOUND_GetOutputRate(), 0);
}

// The silent output plays at the rate asked; a stream is created at the
// rate the output plays, and the reason of an earlier failure is gone.
TEST_F(Fsound, TheOutputRateIsTheRatePlayed) {
  for (int rate : {44100, 48000, 96000}) {
    EXPECT_EQ(FSOUND_GetOutputRate(), 0) << rate;
    FSOUND_SetOutput(5);
    EXPECT_FALSE(FSOUND_Init(rate, 32, 0));
    ASSERT_TRUE(FSOUND_SetOutput(0));
    ASSERT_TRUE(FSOUND_Init(rate, 32, 0));
    EXPECT_STREQ(sound::ErrorDetail(), "") << rate;
    EXPECT_EQ(FSOUND_GetOutputRate(), rate);
    FSOUND_STREAM* stream = FSOUND_Stream_Create(Silence, sound::StreamBytes, Mode, rate, nullptr);
    EXPECT_NE(stream, nullptr) << rate;
    FSOUND_Close();
  }
}

// The silent output plays at the real pace, in blocks no longer than the
// stream: its deadlines are absolute, so however busy the machine, it never
// gets ahead of the clock by more than the block it is filling. How closely
// it keeps up with the clock is the benchmark's figure (SilentOutputPace).
TEST_F(Fsound, SilentOutputNeverRunsAheadOfTheClock) {
  struct Case {
    int length, longest;
  };
  for (const Case& c : {Case{sound::StreamBytes, sound::BlockFrames * sound::BytesPerFrame}, Case{1000, 1000}}) {
    InitSilent();
    g_longest = 0;
    FSOUND_STREAM* stream = FSOUND_Stream_Create(Silence, c.length, Mode, synth::SampleRate, nullptr);
    ASSERT_NE(stream, nullptr);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(FSOUND_Stream_Play(0, stream), 0);
    EXPECT_EQ(FSOUND_Stream_Play(0, stream), -1);  // already playing
    EXPECT_EQ(FSOUND_GetError(), 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto frames = sound::StreamFrames(stream);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(frames, 0u) << c.length;
    EXPECT_LE(static_cast<double>(frames), seconds * synth::SampleRate + c.longest / sound::BytesPerFrame) << c.length;
    EXPECT_EQ(g_longest, c.longest);
    EXPECT_EQ(FSOUND_Stream_Close(stream), 1);
    FSOUND_Close();
  }
}

}  // namespace
