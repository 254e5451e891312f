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

#include "scope/pass_draws.h"
#include "stored.h"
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

// The pass over the voice as it stands, onto `surface`.
scope::PassLeft Draw(const synth::Settings& state, const scope::PictureBuffer* surface,
                     const synth::VoiceState& voice = synth::VoiceState()) {
  return scope::DrawScope(scope::PassInputOf(state, voice), &surface->canvas());
}

TEST(Scope, ClearPaintsEverythingBlack) {
  Surface s = Make();
  std::memset(s->canvas().pixels, 0xAB, static_cast<size_t>(s->canvas().pitch) * s->canvas().height);
  scope::ClearSurface(s->canvas());
  EXPECT_TRUE(RowColours(s.get()).empty());
}

// The start picture (tests/data/start_picture.txt), and the flat blue
// trace and the centre line right across.
TEST(Scope, StartValues) {
  synth::Settings state;
  Surface s = Make();
  Draw(state, s.get());
  EXPECT_EQ(RowColours(s.get()), stored::StartPictureRows());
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
  synth::Settings state;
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
  synth::Settings state;
  state.OSC1.Ampl = 9.9f;  // lower view of -9.9: 450 - 330 = row 120
  Surface s = Make();
  Draw(state, s.get());
  EXPECT_EQ(RowColours(s.get())[120], (std::set<std::uint32_t>{Magenta, White}));
}

TEST(Scope, NothingOnRowZeroOrRow800) {
  synth::Settings state;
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
    synth::Settings state;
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

TEST(Scope, PassStartsFromPosZeroAndMakes12802Steps) {
  synth::Settings state;
  synth::VoiceState still, moved;
  const float pos[] = {0.125f, -1.5f, 0.75f, 0.0625f, -0.25f};
  for (int i = 0; i < 5; ++i) moved.Oscillators(i).Pos = pos[i];
  state.OSC1.Wave = synth::WaveNoise;  // n = 1: one draw a step, never a burst
  still.Freq = moved.Freq = 439.5f;
  Surface a = Make(), b = Make();
  const scope::PassLeft left = Draw(state, a.get(), still);
  Draw(state, b.get(), moved);
  EXPECT_EQ(a->pixels(), b->pixels());
  synth::RandomSource replay;
  for (int i = 0; i < scope::PassSteps; ++i) replay.Next();
  EXPECT_EQ(left.random, replay.State);
  // The pass's x, a float from 0 by 0.05, reaches 640 after exactly that many steps.
  float x = 0.0f;
  int steps = 0;
  for (; x < scope::Width; x = static_cast<float>(static_cast<double>(x) + scope::ColumnStep)) ++steps;
  EXPECT_EQ(steps, scope::PassSteps);
}

// An unknown waveform keeps the Value it had before the pass.
TEST(Scope, UnknownWaveformFollowsItsValue) {
  synth::Settings s;
  synth::VoiceState v;
  s.OSC1.Wave = 0;
  Surface surface = Make();
  v.OSC1.Value = 0.5f;
  Draw(s, surface.get(), v);
  EXPECT_EQ(Pixel(surface.get(), 10, 145), White);  // 120 + 5000 / 200
  v.OSC1.Value = 0.25f;
  Draw(s, surface.get(), v);
  EXPECT_EQ(Pixel(surface.get(), 10, 132), White);  // 120 + 2500 / 200
  EXPECT_EQ(Pixel(surface.get(), 10, 145), 0u);
}

}  // namespace
