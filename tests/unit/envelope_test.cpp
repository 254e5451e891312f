// The gate and envelope, at 1,000 steps a second so that times are whole
// steps: a note's level climbs, falls and closes on straight lines, a
// closed envelope gives exact zeros, and with the gate off the voice
// passes bit for bit.
#include "synth/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using synth::Envelope;
using synth::Settings;

constexpr double Rate = 1000.0;

// `steps` steps of a voice that plays 1.0 throughout, through the envelope.
std::vector<float> Play(Envelope& e, const Settings& s, int steps) {
  std::vector<float> out(static_cast<std::size_t>(steps), 1.0f);
  e.Apply(s, Rate, out.data(), steps);
  return out;
}

Settings GateOn(float attack, float decay, float sustain, float release) {
  Settings s;
  s.Gate = 1;
  s.Attack = attack;
  s.Decay = decay;
  s.Sustain = sustain;
  s.Release = release;
  return s;
}

void Strike(Settings& s, float struck = 1.0f) {
  s.Held = 1;
  s.Struck = struck;
  s.Strikes = s.Strikes + 1;
}

TEST(Envelope, WithTheGateOffTheVoicePassesUntouched) {
  Settings s;  // the program's start: the gate off
  Envelope e;
  std::vector<float> out = {0.25f, -1.5f, std::numeric_limits<float>::quiet_NaN(), 3e38f};
  const std::vector<float> in = out;
  e.Apply(s, Rate, out.data(), static_cast<int>(out.size()));
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], in[1]);
  EXPECT_TRUE(std::isnan(out[2]));
  EXPECT_EQ(out[3], in[3]);
}

TEST(Envelope, ClosedUntilANoteAndExactlyZero) {
  Settings s = GateOn(0.01f, 0.02f, 0.5f, 0.05f);
  Envelope e;
  std::vector<float> out = {0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
  e.Apply(s, Rate, out.data(), 3);
  for (float v : out) {
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(std::signbit(v));
  }
  EXPECT_TRUE(e.Closed());
}

// Attack 10 ms, decay 20 ms to 0.5, release 50 ms: 10 steps up by 0.1, 20
// down by 0.025, then 0.5 until the note is lifted, then 50 steps down by 0.01.
TEST(Envelope, AttackDecaySustainReleaseOnStraightLines) {
  Settings s = GateOn(0.01f, 0.02f, 0.5f, 0.05f);
  Envelope e;
  Strike(s);
  const std::vector<float> held = Play(e, s, 40);
  struct Point {
    int step;
    float level;
  };
  for (const Point& p : {Point{0, 0.1f}, Point{4, 0.5f}, Point{9, 1.0f}, Point{10, 0.975f}, Point{19, 0.75f},
                         Point{29, 0.5f}, Point{39, 0.5f}})
    EXPECT_NEAR(held[static_cast<std::size_t>(p.step)], p.level, 1e-6) << "step " << p.step;
  s.Held = 0;
  const std::vector<float> released = Play(e, s, 60);
  EXPECT_NEAR(released[0], 0.49f, 1e-6);
  EXPECT_NEAR(released[24], 0.25f, 1e-6);
  EXPECT_LE(released[48], 0.0100001f);
  for (std::size_t i = 50; i < released.size(); ++i) EXPECT_EQ(released[i], 0.0f) << "step " << i;
  EXPECT_TRUE(e.Closed());
}

// A note struck while another sounds climbs from where that one is, and the
// one struck after a release starts from where the release has got to: no
// step in the level either way.
TEST(Envelope, ANewNoteStartsWhereTheLevelIs) {
  Settings s = GateOn(0.01f, 0.0f, 0.5f, 0.05f);
  Envelope e;
  Strike(s);
  Play(e, s, 20);  // at the sustain, 0.5
  Strike(s);
  const std::vector<float> again = Play(e, s, 6);
  EXPECT_NEAR(again[0], 0.6f, 1e-6);
  EXPECT_NEAR(again[4], 1.0f, 1e-6);
  EXPECT_NEAR(again[5], 0.5f, 1e-6) << "no decay time: straight to the sustain";
  s.Held = 0;
  Play(e, s, 10);  // 0.5 down by 0.01 a step
  Strike(s);
  EXPECT_NEAR(Play(e, s, 1)[0], 0.5f, 1e-6);
}

// All sound off: to 0 in 3 ms whatever the release, then closed.
TEST(Envelope, SilenceFadesInThreeMilliseconds) {
  Settings s = GateOn(0.0f, 0.0f, 1.0f, 2.0f);
  Envelope e;
  Strike(s);
  Play(e, s, 5);
  s.Held = 0;
  s.Silences = s.Silences + 1;
  const std::vector<float> out = Play(e, s, 5);
  EXPECT_NEAR(out[0], 2.0f / 3.0f, 1e-6);
  EXPECT_NEAR(out[1], 1.0f / 3.0f, 1e-6);
  for (std::size_t i = 3; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f);
}

// A note struck and lifted before the block it was struck in has played
// still sounds for that block, then releases.
TEST(Envelope, ANoteShorterThanABlockIsHeard) {
  Settings s = GateOn(0.0f, 0.0f, 1.0f, 0.01f);
  Envelope e;
  Strike(s);
  s.Held = 0;
  const std::vector<float> block = Play(e, s, 4);
  for (float v : block) EXPECT_EQ(v, 1.0f);
  const std::vector<float> next = Play(e, s, 12);
  EXPECT_NEAR(next[0], 0.9f, 1e-6);
  EXPECT_EQ(next[11], 0.0f);
}

// The gate switched on while the voice sounds on: with no note held, the
// sound fades out over the release rather than stopping dead.
TEST(Envelope, SwitchingTheGateOnFadesTheEndlessSound) {
  Settings s = GateOn(0.01f, 0.0f, 1.0f, 0.01f);
  s.Gate = 0;
  Envelope e;
  Play(e, s, 3);
  s.Gate = 1;
  const std::vector<float> out = Play(e, s, 12);
  EXPECT_NEAR(out[0], 0.9f, 1e-6);
  EXPECT_EQ(out[11], 0.0f);
}

// Silenced as the gate comes on (Space with the gate off): the endless
// sound fades in SilenceSeconds (3 steps here), not over the release.
TEST(Envelope, SilencedAsTheGateComesOnFadesAtOnce) {
  Settings s = GateOn(0.01f, 0.0f, 1.0f, 0.05f);
  s.Gate = 0;
  Envelope e;
  Play(e, s, 3);
  s.Gate = 1;
  s.Silences = s.Silences + 1;
  const std::vector<float> out = Play(e, s, 4);
  EXPECT_NEAR(out[0], 2.0f / 3.0f, 1e-6);
  EXPECT_NEAR(out[1], 1.0f / 3.0f, 1e-6);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 0.0f);
}

// A note's level from its velocity: (1 - s) + s (v / 127)^2.
TEST(Envelope, VelocityThroughTheSquaredCurve) {
  struct Case {
    int velocity;
    float sensitivity, level;
  };
  const Case cases[] = {
      {127, 1.0f, 1.0f},          {64, 1.0f, 0.25395251f}, {32, 1.0f, 0.063488127f},
      {1, 1.0f, 0.000062000124f}, {32, 0.0f, 1.0f},        {32, 0.5f, 0.53174406f},
      {32, 2.0f, 0.063488127f},   {32, -1.0f, 1.0f},       {32, std::numeric_limits<float>::quiet_NaN(), 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(synth::Loudness(static_cast<float>(c.velocity) / 127.0f, c.sensitivity), c.level)
        << c.velocity << " at " << c.sensitivity;

  Settings s = GateOn(0.0f, 0.0f, 1.0f, 0.05f);
  Envelope e;
  Strike(s, 32.0f / 127.0f);
  EXPECT_FLOAT_EQ(Play(e, s, 2)[1], 0.063488127f);
}

}  // namespace
