// The scope on an off-screen canvas, pixel by pixel.
#include "scope/scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "audio/render_block.h"
#include "synth/random.h"

namespace {

using scope::Blue;
using scope::Green;
using scope::Magenta;
using scope::Red;
using scope::White;

using Surface = std::unique_ptr<scope::PictureBuffer>;

Surface Make(int height = scope::Height) { return std::make_unique<scope::PictureBuffer>(height); }

std::uint32_t Pixel(const scope::PictureBuffer* s, int x, int y) { return s->canvas().At(x, y); }

// The colours that appear in each row, over all columns.
std::map<int, std::set<std::uint32_t>> RowColours(const scope::PictureBuffer* s) {
  std::map<int, std::set<std::uint32_t>> rows;
  for (int y = 0; y < s->canvas().height; ++y)
    for (int x = 0; x < s->canvas().width; ++x)
      if (const auto p = Pixel(s, x, y)) rows[y].insert(p);
  return rows;
}

// Returns whether the pass only replayed the picture before it.
bool Draw(synth::SynthState& state, const scope::PictureBuffer* surface) {
  scope::ClearSurface(surface->canvas());
  return scope::DrawScope(state, surface->canvas());
}

TEST(Scope, ClearPaintsEverythingBlack) {
  Surface s = Make();
  std::memset(s->canvas().pixels, 0xAB, static_cast<size_t>(s->canvas().pitch) * s->canvas().height);
  scope::ClearSurface(s->canvas());
  EXPECT_TRUE(RowColours(s.get()).empty());
}

// Flat modulators sit one row above the centre: sin(6.2831853) is a tiny
// negative number. The pulse shows at 70/170 above and 416/450/483 below;
// its zero level above hides under the centre line.
TEST(Scope, StartValues) {
  synth::SynthState state;
  Surface s = Make();
  Draw(state, s.get());
  const std::map<int, std::set<std::uint32_t>> expected = {
      {70, {White}}, {119, {Blue}}, {120, {Magenta}}, {170, {White}}, {416, {White}}, {450, {White}}, {483, {White}}};
  EXPECT_EQ(RowColours(s.get()), expected);
  for (int x = 0; x < scope::Width; ++x) {
    ASSERT_EQ(Pixel(s.get(), x, 119), Blue) << x;
    ASSERT_EQ(Pixel(s.get(), x, 120), Magenta) << x;
  }
}

TEST(Scope, RowsAreDecidedOnTheDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> table[] = {{220.0, 220}, {1.0, 1},       {0.999, -1}, {0.0, -1},
                                          {-0.5, -1},   {799.999, 799}, {800.0, -1}, {1e300, -1},
                                          {-1e300, -1}, {inf, -1},      {-inf, -1},  {std::nan(""), -1}};
  for (const auto& [row, drawn] : table) {
    Surface s = Make(scope::Height + 1);
    scope::PlotRow(s->canvas(), 5, row, Red);
    std::map<int, std::set<std::uint32_t>> expected;
    if (drawn >= 0) expected[drawn] = {Red};
    EXPECT_EQ(RowColours(s.get()), expected) << row;
  }
}

TEST(Scope, ModulatorAtOneIsDrawnAtRow220) {
  synth::SynthState state;
  state.LFO4.Wave = synth::WavePulse;  // AAmpl while the sine is above 0.5
  state.LFO4.Phase = 0.25f;            // sin(6.2831853 * 0.25) is about 1
  state.LFO4.Freq = 1e-6f;             // active; Pos barely moves
  Surface s = Make();
  Draw(state, s.get());
  for (int x = 0; x < scope::Width; ++x) ASSERT_EQ(Pixel(s.get(), x, 220), Red) << x;
}

// A later plot wins: the lower view of a large negative output lands on the
// centre line and covers it where the pulse is low.
TEST(Scope, LaterPlotsOverwriteEarlierOnes) {
  synth::SynthState state;
  state.OSC1.Ampl = 9.9f;  // lower view of -9.9: 450 - 330 = row 120
  Surface s = Make();
  Draw(state, s.get());
  EXPECT_EQ(RowColours(s.get())[120], (std::set<std::uint32_t>{Magenta, White}));
}

TEST(Scope, NothingOnRowZeroOrRow800) {
  synth::SynthState state;
  state.LFO1.Ampl = 2.0f;  // rows from -80 to 320
  state.LFO1.Freq = 5.0f;
  state.OSC1.Ampl = 10.5f;  // lower view at row 800
  Surface s = Make(scope::Height + 1);
  Draw(state, s.get());
  const auto rows = RowColours(s.get());
  EXPECT_EQ(rows.count(0), 0u);
  EXPECT_EQ(rows.count(800), 0u);
  EXPECT_EQ(rows.count(1), 1u);  // the blue trace does reach the top row
}

TEST(Scope, HostileValuesDrawNothingAndDoNotCrash) {
  for (float v : {std::nanf(""), 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
    synth::SynthState state;
    state.LFO1.Ampl = v;
    state.LFO1.Freq = 1.0f;
    state.OSC1.Ampl = v;
    Surface s = Make();
    Draw(state, s.get());
    const auto rows = RowColours(s.get());
    EXPECT_EQ(rows.count(119), 1u) << v;  // the other modulators still flat
    EXPECT_EQ(rows.at(120), (std::set<std::uint32_t>{Magenta})) << v;
  }
}

TEST(Scope, PassPutsThePhasesBackAndMakes12802Steps) {
  synth::SynthState state;
  synth::Oscillator* all[] = {&state.OSC1, &state.LFO1, &state.LFO2, &state.LFO3, &state.LFO4};
  const float pos[] = {0.125f, -1.5f, 0.75f, 0.0625f, -0.25f};
  for (int i = 0; i < 5; ++i) all[i]->Pos = pos[i];
  state.OSC1.Wave = synth::WaveNoise;  // n = 1: one draw a step, never a burst
  state.OSC1.Freq = 439.5f;
  synth::Noise().State = 1;
  Surface s = Make();
  Draw(state, s.get());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(all[i]->Pos, pos[i]) << i;
  synth::RandomSource replay;
  for (int i = 0; i < 12802; ++i) replay.Next();
  EXPECT_EQ(synth::Noise().State, replay.State);
  EXPECT_EQ(state.OSC1.Freq, 439.5f);
}

// Without noise the pass leaves the audio exactly as it would be without it.
TEST(Scope, BlocksSoundTheSameWithAndWithoutTheScope) {
  synth::SynthState drawn, plain;
  for (synth::SynthState* st : {&drawn, &plain}) {
    st->LFO1.Freq = 3.0f;
    st->LFO2.Freq = 0.7f;
    st->LFO2.Ampl = 0.3f;
    st->LFO3.Freq = 11.0f;
    st->LFO4.Wave = synth::WaveRampShifted;
    st->LFO4.Freq = 2.0f;
  }
  Surface s = Make();
  std::vector<std::int16_t> a(1024), b(1024);
  for (int block = 0; block < 20; ++block) {
    audio::RenderBlockFor(drawn, &s->canvas(), a.data(), 2048);
    audio::RenderBlockFor(plain, nullptr, b.data(), 2048);
    ASSERT_EQ(a, b) << "block " << block;
  }
  EXPECT_FALSE(RowColours(s.get()).empty());
}

}  // namespace

namespace {

const std::vector<std::uint32_t>& Pixels(const scope::PictureBuffer* s) { return s->pixels(); }

struct Left {
  float value, freq, ampl, phase;
  bool operator==(const Left&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const Left& l) {
    return os << "{Value " << l.value << ", AFreq " << l.freq << ", AAmpl " << l.ampl << ", APhase " << l.phase << "}";
  }
};

std::vector<Left> Effective(synth::SynthState& s) {
  std::vector<Left> out;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::Oscillator& o = *s.Oscillators(i);
    out.push_back({o.Value, o.AFreq, o.AAmpl, o.APhase});
  }
  return out;
}

void Modulated(synth::SynthState& s) {
  s.LFO1.Freq = 3.0f;
  s.LFO2.Freq = 0.7f;
  s.LFO2.Ampl = 0.3f;
  s.LFO3.Freq = 11.0f;
  s.LFO4.Wave = synth::WaveRampShifted;
  s.LFO4.Freq = 2.0f;
}

// A picture that stands still is drawn from the last pass: it must be the
// very picture, and leave the very state, that computing it gives.
TEST(ScopeRepeat, UnchangedSettingsGiveTheSamePictureAndState) {
  synth::SynthState s;
  Modulated(s);
  Surface first = Make(), second = Make();
  Draw(s, first.get());
  const auto left = Effective(s);
  for (int i = 0; i < synth::OscillatorCount; ++i) s.Oscillators(i)->Value = 9.0f;
  EXPECT_TRUE(Draw(s, second.get()));  // told that it is the picture before it
  EXPECT_EQ(Pixels(first.get()), Pixels(second.get()));
  EXPECT_EQ(Effective(s), left);
}

TEST(ScopeRepeat, ChangedSettingsAreDrawnAfresh) {
  synth::SynthState s, fresh;
  Modulated(s);
  Modulated(fresh);
  Surface before = Make(), after = Make(), expected = Make();
  Draw(s, before.get());
  s.LFO3.Ampl = 0.5f;
  fresh.LFO3.Ampl = 0.5f;
  EXPECT_FALSE(Draw(s, after.get()));
  synth::StepVoice(fresh, false);  // another pass in between, from other settings
  Draw(fresh, expected.get());
  EXPECT_NE(Pixels(before.get()), Pixels(after.get()));
  EXPECT_EQ(Pixels(after.get()), Pixels(expected.get()));
}

// Pictures drawn in turn into three buffers, as the exchange with the
// window hands them round: a buffer that already holds the picture is left
// alone, one that holds an older picture (or noise, which is never kept) is
// drawn again whole. Each must be the picture a cleared canvas gets.
TEST(ScopeRepeat, BuffersInTurnEachHoldTheWholePicture) {
  synth::SynthState s, reference;
  Modulated(s);
  Modulated(reference);
  Surface buffers[3] = {Make(), Make(), Make()};
  Surface expected = Make();
  std::vector<std::int16_t> block(2 * 64);
  const std::set<int> changes = {4, 5, 9, 10, 11}, noise = {13, 14, 15};
  for (int b = 0; b < 20; ++b) {
    if (changes.count(b)) {
      s.LFO3.Ampl = reference.LFO3.Ampl = (b % 2) ? 0.5f : 0.25f;
      s.LFO1.Freq = reference.LFO1.Freq = static_cast<float>(b);
    }
    s.OSC1.Wave = reference.OSC1.Wave = noise.count(b) ? synth::WaveNoise : synth::WavePulse;
    audio::RenderBlockFor(s, &buffers[b % 3]->canvas(), block.data(), 64 * 4);
    if (noise.count(b)) continue;  // another random draw each time
    Draw(reference, expected.get());
    EXPECT_EQ(Pixels(buffers[b % 3].get()), Pixels(expected.get())) << "block " << b;
  }
}

// Settings that change while a block plays, after its picture was found to
// hold the pass: the pass clears it before drawing the new one.
TEST(ScopeRepeat, APictureOfAnotherPassIsClearedFirst) {
  synth::SynthState s, reference;
  Surface surface = Make(), expected = Make();
  Draw(s, surface.get());
  s.LFO1.Freq = reference.LFO1.Freq = 5.0f;
  scope::DrawScope(s, surface->canvas());
  Draw(reference, expected.get());
  EXPECT_EQ(Pixels(surface.get()), Pixels(expected.get()));
}

TEST(ScopeRepeat, NoiseDrawsOnEveryPass) {
  synth::SynthState s;
  s.OSC1.Wave = synth::WaveNoise;
  s.OSC1.Freq = 439.5f;
  synth::Noise().State = 1;
  Surface surface = Make();
  EXPECT_FALSE(Draw(s, surface.get()));
  EXPECT_FALSE(Draw(s, surface.get()));
  synth::RandomSource replay;
  for (int i = 0; i < 2 * 12802; ++i) replay.Next();
  EXPECT_EQ(synth::Noise().State, replay.State);
}

// An unknown waveform keeps the Value it had before the pass.
TEST(ScopeRepeat, UnknownWaveformFollowsItsValue) {
  synth::SynthState s;
  s.OSC1.Wave = 0;
  Surface surface = Make();
  s.OSC1.Value = 0.5f;
  Draw(s, surface.get());
  EXPECT_EQ(Pixel(surface.get(), 10, 145), White);  // 120 + 5000 / 200
  s.OSC1.Value = 0.25f;
  Draw(s, surface.get());
  EXPECT_EQ(Pixel(surface.get(), 10, 132), White);  // 120 + 2500 / 200
  EXPECT_EQ(Pixel(surface.get(), 10, 145), 0u);
}

}  // namespace
