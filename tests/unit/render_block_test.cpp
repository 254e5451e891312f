// The block callback and the sample conversion.
#include "engine/render_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

#include "engine/instrument.h"

namespace {

using engine::ToSample;

TEST(SampleConversion, TruncatesTowardZeroAndClipsAtTheSixteenBitEdges) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, int> table[] = {
      {1.0f, 10000},        {-1.0f, -10000},     {0.99999f, 9999},   {-0.00001f, 0},  {3.27665f, 32766},
      {3.2767f, 32767},     {3.27679f, 32767},   {3.2768f, 32767},   {3.5f, 32767},   {-3.2767f, -32767},
      {-3.2768f, -32768},   {-3.27689f, -32768}, {-3.2769f, -32768}, {-3.5f, -32768}, {300000.0f, 32767},
      {-300000.0f, -32768}, {3e34f, 32767},      {-3e34f, -32768},   {inf, 32767},    {-inf, -32768},
      {std::nanf(""), 0},
  };
  for (const auto& [v, sample] : table) EXPECT_EQ(ToSample(v), sample) << v;
}

// Renders `frames` frames into a buffer filled with a marker beyond them.
// Its voice's OSC1 Pos afterwards in `pos`.
std::vector<unsigned char> Render(const synth::Settings& s, int frames, float& pos, std::size_t room = 64) {
  std::vector<unsigned char> buffer(room, 0xAB);
  engine::BlockRenderer renderer(s);
  renderer.Render(reinterpret_cast<std::int16_t*>(buffer.data()), frames);
  pos = renderer.Voice().OSC1.Pos;
  return buffer;
}

TEST(RenderBlock, FillsTheFramesAskedForOnly) {
  struct Case {
    int frames;
    int filled;  // bytes
    float pos;   // OSC1's after one step a frame at 440 Hz
  };
  for (const Case& c :
       {Case{4, 16, 4 * 440.0f / 44100.0f}, Case{1, 4, 440.0f / 44100.0f}, Case{0, 0, 0.0f}, Case{-2, 0, 0.0f}}) {
    synth::Settings s;
    s.OSC1.Wave = synth::WaveRampShifted;  // -0.5 at Pos 0: no byte of 0xAB
    float pos = -1.0f;
    const auto buffer = Render(s, c.frames, pos);
    for (int i = 0; i < c.filled; ++i) EXPECT_NE(buffer[i], 0xAB) << c.frames << " byte " << i;
    for (std::size_t i = c.filled; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAB) << c.frames << " byte " << i;
    EXPECT_EQ(pos, c.pos) << c.frames;
  }
}

TEST(RenderBlock, TheInstrumentPlaysOneStepOfItsVoicePerFrame) {
  engine::Instrument instrument;
  std::int16_t frames[8];
  instrument.Render(frames, 4);
  EXPECT_EQ(instrument.Voice().OSC1.Pos, 4 * 440.0f / 44100.0f);
}

TEST(RenderBlock, StartValuesGiveThePulseAt440Hz) {
  const synth::Settings s;
  const int frames = 512 * 4;
  std::vector<std::int16_t> block(2 * frames);
  engine::BlockRenderer(s).Render(block.data(), frames);
  std::set<int> levels;
  std::vector<int> rises;  // frames where the output steps up to 10000
  for (int i = 0; i < frames; ++i) {
    ASSERT_EQ(block[2 * i], block[2 * i + 1]) << "frame " << i;
    levels.insert(block[2 * i]);
    if (i > 0 && block[2 * i] == 10000 && block[2 * i - 2] != 10000) rises.push_back(i);
  }
  EXPECT_EQ(levels, (std::set<int>{-10000, 0, 10000}));
  ASSERT_GE(rises.size(), 10u);
  const double period = double(rises.back() - rises.front()) / double(rises.size() - 1);
  EXPECT_NEAR(period, 44100.0 / 440.0, 0.05);
}

TEST(RenderBlock, VoiceRecoversAfterItsFrequencyOverflowed) {
  synth::Settings s;
  engine::BlockRenderer renderer(s);
  std::vector<std::int16_t> block(2 * 512);
  s.Note = 2000;  // far beyond the float range: the frequency is infinite
  renderer.Render(block.data(), 512);
  EXPECT_TRUE(std::isinf(renderer.Voice().Freq));
  s.Note = 58;
  renderer.Render(block.data(), 512);
  std::set<int> levels;
  for (int i = 16; i < 512; ++i) levels.insert(block[2 * i]);
  EXPECT_EQ(levels, (std::set<int>{-10000, 0, 10000}));
}

// The float face against the 16-bit one, from two fresh voices alike: noise
// under all four modulators, loud enough to clip, in blocks of several
// lengths (one longer than a piece), each channel given or left out.
TEST(RenderBlock, FloatFaceIsTheSixteenBitSampleOver32768InEachChannelGiven) {
  synth::Settings as_samples, as_floats;
  for (synth::Settings* s : {&as_samples, &as_floats}) {
    s->OSC1.Wave = synth::WaveNoise;
    s->OSC1.Ampl = 8.0f;  // between bursts -4.0 and below: clipped at the 16-bit edges
    s->LFO1.Freq = 2.0f;
    s->LFO1.Ampl = 0.5f;
    s->LFO2.Freq = 0.3f;
    s->LFO2.Ampl = 0.2f;
    s->LFO3.Freq = 3.0f;
    s->LFO3.Ampl = 0.3f;
    s->LFO4.Freq = 2.0f;
    s->LFO4.Ampl = 0.1f;
  }
  engine::BlockRenderer samples(as_samples), floats(as_floats);
  struct Block {
    int frames;
    bool left, right;
  };
  const Block blocks[] = {{128, true, true},  {1, true, true},    {300, true, false},
                          {300, false, true}, {64, false, false}, {engine::PieceFrames + 77, true, true},
                          {512, true, true}};
  std::set<int> levels;
  for (std::size_t b = 0; b < std::size(blocks); ++b) {
    const Block& block = blocks[b];
    std::vector<std::int16_t> stream(2 * static_cast<std::size_t>(block.frames));
    std::vector<float> left(block.frames, -2.0f), right(block.frames, -2.0f);
    samples.Render(stream.data(), block.frames);
    floats.Render(block.left ? left.data() : nullptr, block.right ? right.data() : nullptr, block.frames);
    for (int i = 0; i < block.frames; ++i) {
      const int sample = stream[2 * static_cast<std::size_t>(i)];
      levels.insert(sample);
      const float expected = static_cast<float>(sample) / 32768.0f;
      ASSERT_EQ(left[i], block.left ? expected : -2.0f) << "block " << b << " frame " << i;
      ASSERT_EQ(right[i], block.right ? expected : -2.0f) << "block " << b << " frame " << i;
    }
  }
  EXPECT_GT(levels.size(), 100u);  // the noise played
  EXPECT_EQ(levels.count(32767), 1u);
  EXPECT_EQ(levels.count(-32768), 1u);
  EXPECT_EQ(floats.LastInput(), samples.LastInput());
}

}  // namespace
