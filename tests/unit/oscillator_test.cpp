// Oscillator ticks, bit for bit. Expected values were worked out by hand from
// the rule (float fields, double arithmetic, 6.2831853 as the cycle constant).
#include "synth/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>

#include "synth/random.h"

namespace {

using synth::Oscillator;

// An oscillator whose effective fields are what Tick will read.
Oscillator Make(float ampl, float freq, int wave) {
  // Phase is fixed at 1.0 here, so every sine case starts from the same phase that the hand-worked
  // values assume: sin(6.2831853 (Pos + 1.0)).
  synth::OscillatorSettings settings;
  settings.Ampl = ampl;
  settings.Freq = freq;
  settings.Phase = 1.0f;
  settings.Wave = wave;
  Oscillator o;
  // After LoadActual, Tick reads only the effective fields. Tests that change Pos or AFreq
  // afterwards therefore change what the next tick does.
  o.LoadActual(settings);
  return o;
}

// The random source the ticks below draw from.
synth::RandomSource& Random() {
  // One generator is shared by every test, so draws made in one test shift the numbers a later
  // test sees. Only NoiseFixture reseeds it, which is why tests that count or depend on draws use
  // that fixture.
  static synth::RandomSource random;
  return random;
}

class NoiseFixture : public ::testing::Test {
 protected:
  // Seeding State to 1 before each noise test fixes the draw sequence, so values worked out by
  // hand from state 1 hold in every test of the fixture.
  void SetUp() override { Random().State = 1; }
  // Draws taken since SetUp, found by replaying the generator.
  static int DrawsTaken() {
    // The replay steps a default-made source one draw at a time until its state matches the shared
    // one. The step count equals the draws since SetUp only if the default state is the seeded 1.
    synth::RandomSource replay;
    for (int n = 0; n < 1000; ++n) {
      if (replay.State == Random().State) return n;
      replay.Next();
    }
    // If no match turns up within 1000 draws, the result is -1, so any exact draw-count
    // expectation fails instead of looping on.
    return -1;
  }
};

TEST(Oscillator, LoadingCopiesTheSettingsIntoTheEffectiveFields) {
  synth::OscillatorSettings settings;
  settings.Ampl = 0.25f;
  settings.Freq = 123.5f;
  settings.Phase = 0.75f;
  settings.Wave = 3;
  Oscillator o;
  o.LoadActual(settings);
  // Loading starts Pos at 0 and puts Phase into APhase, not into Pos.
  EXPECT_EQ(o.Pos, 0.0f);
  EXPECT_EQ(o.APhase, 0.75f);
  EXPECT_EQ(o.AAmpl, 0.25f);
  EXPECT_EQ(o.AFreq, 123.5f);
  EXPECT_EQ(o.Wave, 3);
}

// Each row names one case. The name generator in the instantiation turns that name into the test's
// suffix.
struct TickCase {
  const char* name;
  int wave;
  float ampl;
  int ticks;
  float pos;    // Pos after the ticks
  float value;  // Value after the ticks
};

class TickByWave : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickByWave, MatchesTheRuleBitForBit) {
  const TickCase& c = GetParam();
  // At 440 Hz every tick advances Pos by 440/44100. Three ticks give three steps, about 0.0299.
  Oscillator o = Make(c.ampl, 440.0f, c.wave);
  for (int i = 0; i < c.ticks; ++i) o.Tick(Random());
  // EXPECT_EQ compares floats exactly, so any change to the precision or order of the arithmetic
  // in Tick fails here.
  EXPECT_EQ(o.Pos, c.pos);
  EXPECT_EQ(o.Value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Waves, TickByWave,
                         ::testing::Values(
                             // Pos = 440/44100 as a float; sin(6.2831853 (Pos + 1.0))
                             TickCase{"sine_one_tick", synth::WaveSine, 1.0f, 1, 0x1.46efdcp-7f, 0x1.009b84p-4f},
                             TickCase{"sine_three_ticks", synth::WaveSine, 1.0f, 3, 0x1.ea67cap-6f, 0x1.7ee5a2p-3f},
                             TickCase{"ramp", synth::WaveRamp, 0.7f, 2, 0x1.46efdcp-6f, 0x1.c9b634p-7f},
                             TickCase{"ramp_shifted", synth::WaveRampShifted, 0.7f, 2, 0x1.46efdcp-6f, -0x1.f1b24ep-2f},
                             // sine below 0.5 early in the cycle: the pulse reads 0
                             TickCase{"pulse_low_plateau", synth::WavePulse, 1.0f, 3, 0x1.ea67cap-6f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wrap only acts on a Pos strictly above one. With frequency 0, a Pos of exactly 1.0 stays
// put, and the ramp then reads 1.0.
TEST(Oscillator, PosOfExactlyOneIsNotReduced) {
  Oscillator o = Make(1.0f, 0.0f, synth::WaveRamp);
  o.Pos = 1.0f;
  o.Tick(Random());
  EXPECT_EQ(o.Pos, 1.0f);
  EXPECT_EQ(o.Value, 1.0f);
}

TEST(Oscillator, FirstPosAboveOneDropsByThree) {
  // 44100 * 2^-23 hertz advances Pos by exactly one float step past 1.0.
  Oscillator o = Make(1.0f, 44100.0f * 0x1p-23f, synth::WaveRamp);
  // One float step above 1.0 is the smallest Pos that wraps. It drops by 3, so it lands just below
  // -2.
  o.Pos = 1.0f;
  o.Tick(Random());
  EXPECT_EQ(o.Pos, -0x1.fffffep+0f);  // 1 + 2^-23 - 3
}

// With AFreq 0, Pos never moves. The 100 further ticks must give back the first tick's Value bit
// for bit.
TEST(Oscillator, ZeroFrequencyFreezesPos) {
  Oscillator o = Make(1.0f, 0.0f, synth::WaveSine);
  o.Pos = 0.3f;
  o.Tick(Random());
  const float first = o.Value;
  for (int i = 0; i < 100; ++i) o.Tick(Random());
  EXPECT_EQ(o.Pos, 0.3f);
  EXPECT_EQ(o.Value, first);
}

TEST(Oscillator, NegativeFrequencyFallsWithoutBound) {
  // -44100 Hz moves Pos by exactly -1 per tick. Nothing wraps on the way down, so ten ticks end at
  // -10.
  Oscillator o = Make(1.0f, -44100.0f, synth::WaveRamp);
  for (int i = 0; i < 10; ++i) o.Tick(Random());
  EXPECT_EQ(o.Pos, -10.0f);
}

TEST(Oscillator, PulseLevels) {
  struct Case {
    float ampl;
    std::set<float> levels;
  };
  // At AAmpl 1 the pulse takes 1, 0 and -1. At 0.3 it takes only 0 and -0.3, never +0.3.
  for (const Case& c : {Case{1.0f, {1.0f, 0.0f, -1.0f}}, Case{0.3f, {0.0f, -0.3f}}}) {
    Oscillator o = Make(c.ampl, 440.0f, synth::WavePulse);
    std::set<float> seen;
    // 44100 ticks at 440 Hz cover 440 cycles, enough for the pulse to visit each of its levels.
    for (int i = 0; i < 44100; ++i) {
      o.Tick(Random());
      seen.insert(o.Value);
    }
    EXPECT_EQ(seen, c.levels) << "AAmpl " << c.ampl;
  }
}

TEST(Oscillator, UnknownWaveKeepsLastValueWhilePosAdvances) {
  // Waves 0 and 6 match no known wave. Pos still advances two steps, while Value keeps the preset
  // 0.625.
  for (int wave : {0, 6}) {
    Oscillator o = Make(1.0f, 440.0f, wave);
    o.Value = 0.625f;
    o.Tick(Random());
    o.Tick(Random());
    EXPECT_EQ(o.Value, 0.625f) << "Wave " << wave;
    EXPECT_EQ(o.Pos, 0x1.46efdcp-6f) << "Wave " << wave;
  }
}

TEST(Oscillator, NonFinitePosRestartsAtZero) {
  // An infinite frequency makes Pos non-finite, and Tick restarts it at 0. After AFreq is set back
  // to 440, the next tick matches sine_one_tick exactly, so the restart leaves nothing behind.
  Oscillator o = Make(1.0f, std::numeric_limits<float>::infinity(), synth::WaveSine);
  o.Tick(Random());
  EXPECT_EQ(o.Pos, 0.0f);
  o.AFreq = 440.0f;
  o.Tick(Random());
  EXPECT_EQ(o.Pos, 0x1.46efdcp-7f);
  EXPECT_EQ(o.Value, 0x1.009b84p-4f);
}

TEST_F(NoiseFixture, ZeroAmplitudeIsSilentAndDrawsNothing) {
  Oscillator o = Make(0.0f, 440.5f, synth::WaveNoise);
  for (int i = 0; i < 10; ++i) o.Tick(Random());
  EXPECT_EQ(o.Value, 0.0f);
  // A count of zero shows a silent noise oscillator never calls the generator at all.
  EXPECT_EQ(DrawsTaken(), 0);
}

// With one draw per tick and no burst, the output stays at -AAmpl / 2.
struct NoBurstCase {
  const char* name;
  float freq;
};

// Mixing the fixture in gives the parameterised tests the same reseeding SetUp and DrawsTaken.
class NoiseWithoutBursts : public NoiseFixture, public ::testing::WithParamInterface<NoBurstCase> {};

// For each frequency, NaN included, the output never changes from tick to tick and exactly one
// number is drawn per tick.
TEST_P(NoiseWithoutBursts, SitsAtMinusHalfTheAmplitude) {
  Oscillator o = Make(0.8f, GetParam().freq, synth::WaveNoise);
  for (int i = 0; i < 200; ++i) {
    o.Tick(Random());
    ASSERT_EQ(o.Value, -0x1.99999ap-2f) << "tick " << i;  // (0 - 50 * 0.8) / 100
  }
  // 200 ticks and 200 draws, so no tick takes a second number.
  EXPECT_EQ(DrawsTaken(), 200);
}

INSTANTIATE_TEST_SUITE_P(Divisors, NoiseWithoutBursts,
                         ::testing::Values(NoBurstCase{"n_is_one", 439.5f}, NoBurstCase{"n_is_minus_one", 436.5f},
                                           NoBurstCase{"n_is_zero", 437.5f},
                                           NoBurstCase{"nan_frequency", std::numeric_limits<float>::quiet_NaN()}),
                         [](const auto& info) { return std::string(info.param.name); });

// AFreq 440.5 gives n = 2: a burst on every odd draw. From state 1 the draws
// are 16838, 5758, 10113, 17515, 31051, 5627.
TEST_F(NoiseFixture, BurstsWithNegativeAmplitudeUseModulusMinus89) {
  // Four ticks take six draws, so two of them take a second number, and the bursts use the fourth
  // and sixth draws. For example, 17515 % 89 = 71 gives (71 + 100) / 100 = 1.71, and 5627 % 89 =
  // 20 gives 1.2.
  Oscillator o = Make(-2.0f, 440.5f, synth::WaveNoise);
  const float expected[] = {1.0f, 1.0f, 1.71f, 1.2f};  // (r + 100) / 100, r = 17515 % 89, 5627 % 89
  for (float e : expected) {
    o.Tick(Random());
    EXPECT_EQ(o.Value, e);
  }
  EXPECT_EQ(DrawsTaken(), 6);
}

TEST_F(NoiseFixture, ZeroSecondDivisorDrawsButGivesNoBurst) {
  // With a second divisor of 0, the modulus is not taken. The second draw still happens, so the
  // count matches the six of the burst test.
  Oscillator o = Make(-1.115f, 440.5f, synth::WaveNoise);  // m = -111 + 111 = 0
  for (int i = 0; i < 4; ++i) {
    o.Tick(Random());
    EXPECT_EQ(o.Value, 0x1.1d70a4p-1f);  // (0 + 50 * 1.115) / 100
  }
  EXPECT_EQ(DrawsTaken(), 6);  // two of the four ticks drew k2
}

TEST_F(NoiseFixture, HugeAndNonFiniteFieldsStayDefined) {
  const float inf = std::numeric_limits<float>::infinity();
  // These are twelve combinations of huge and infinite amplitude and frequency. Only a NaN Value
  // fails; infinite outputs are allowed.
  for (float ampl : {1e30f, -1e30f, inf}) {
    for (float freq : {1e30f, -1e30f, inf, -inf}) {
      Oscillator o = Make(ampl, freq, synth::WaveNoise);
      for (int i = 0; i < 50; ++i) o.Tick(Random());
      EXPECT_FALSE(std::isnan(o.Value)) << ampl << " " << freq;
    }
  }
}

}  // namespace
