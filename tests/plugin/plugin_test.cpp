// The LV2 instrument in a host of the tests' own (lv2_host.h): the samples
// of synthscope-render at 44,100 Hz, in tune at other rates, its state kept
// by a host, instances independent, the inline display the program's
// picture, and its ports as the keys and knobs reach them.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "measure.h"
#include "midi/midi_map.h"
#include "scope/canvas.h"
#include "stored.h"
#include "synth/settings.h"

namespace {

namespace fs = std::filesystem;
using lv2_host::Host;

constexpr const char* Uri = "urn:synthscope:plugin";
constexpr int Block = 512;

const lv2_host::World& TheWorld() {
  static lv2_host::World world;
  return world;
}

// One step of a script: the renderer's keys, and the same change as a host
// makes it (MIDI and control values), then `frames` frames.
struct Step {
  std::string keys;
  std::vector<std::vector<std::uint8_t>> midi;
  std::map<std::string, float> controls;
  int frames;
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

// With the gate off, as the program starts, the plugin plays the program's
// endless sound.
const Script Scripts[] = {
    {"start", {{"", {}, {{"gate", 0}}, 3000}}},
    {"a note", {{"", {}, {{"gate", 0}}, 1500}, {"w", {{0x90, 72, 100}}, {}, 2000}}},
    {"modulators on a sine",
     {{"+uuuoo", {}, {{"gate", 0}, {"osc1_wave", 1}, {"lfo3_freq", 3}, {"lfo4_freq", 2}}, 2600},
      {"eeet", {}, {{"lfo1_freq", 1.5f}, {"lfo2_freq", 0.1f}}, 3000},
      {"x", {{0x90, 74, 1}}, {}, 1000}}},
    {"noise",
     {{"+++++", {}, {{"gate", 0}, {"osc1_wave", 5}}, 2048},
      {"-888t", {{0xC0, 3}}, {{"lfo2_wave", 3}, {"lfo2_freq", 0.1f}}, 3000}}},
};

// The renderer's samples for a script, as floats: sample / 32768.
std::vector<float> Rendered(const Script& script, const std::string& bmp = "") {
  const fs::path dir = fs::temp_directory_path() / ("plugin_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string command = std::string("'") + SYNTHSCOPE_RENDER + "' --block " + std::to_string(Block);
  if (!bmp.empty()) command += " --bmp '" + bmp + "'";
  command += " '" + (dir / "out.wav").string() + "'";
  for (const Step& s : script.steps) command += " '" + s.keys + ":" + std::to_string(s.frames) + "'";
  command += " >/dev/null";
  std::vector<float> out;
  if (std::system(command.c_str()) != 0) return out;
  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
  std::vector<short> samples(static_cast<std::size_t>(info.frames) * 2);
  sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  fs::remove_all(dir);
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    EXPECT_EQ(samples[i], samples[i + 1]);
    out.push_back(static_cast<float>(samples[i]) / 32768.0f);
  }
  return out;
}

// Plays a script in the host, in the renderer's blocks.
std::vector<float> Played(Host& host, const Script& script, std::vector<float>* right = nullptr) {
  std::vector<float> out;
  for (const Step& s : script.steps) {
    for (const auto& m : s.midi) host.SendMidi(m);
    for (const auto& [symbol, value] : s.controls) host.SetControl(symbol, value);
    for (int done = 0; done < s.frames; done += Block) host.Run(std::min(Block, s.frames - done), &out, right);
  }
  return out;
}

std::vector<std::uint32_t> Bits(const std::vector<float>& v) {
  std::vector<std::uint32_t> b(v.size());
  std::memcpy(b.data(), v.data(), v.size() * sizeof(float));
  return b;
}

TEST(Plugin, PlaysTheRenderersSamplesAt44100) {
  for (const Script& script : Scripts) {
    Host host(TheWorld(), Uri, 44100);
    ASSERT_TRUE(host.ok()) << "LV2_PATH=" << (std::getenv("LV2_PATH") ? std::getenv("LV2_PATH") : "");
    std::vector<float> right;
    const std::vector<float> played = Played(host, script, &right);
    const std::vector<float> rendered = Rendered(script);
    ASSERT_FALSE(rendered.empty()) << script.name;
    EXPECT_EQ(Bits(played), Bits(rendered)) << script.name;
    EXPECT_EQ(Bits(right), Bits(played)) << script.name;
  }
}

TEST(Plugin, PlaysInTuneAtTheHostsRate) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    Host host(TheWorld(), Uri, rate);
    ASSERT_TRUE(host.ok());
    host.SetControl("osc1_wave", 1);  // a sine, whose crossings are clean
    host.SetControl("gate", 0);       // sounding before any note
    std::vector<float> before, after;
    host.Run(static_cast<std::uint32_t>(rate), &before);
    host.SendMidi({0x90, 72, 64});  // note 61
    host.Run(static_cast<std::uint32_t>(rate), &after);
    EXPECT_NEAR(measure::Frequency(before, rate), 440.0, 0.01) << rate;
    EXPECT_NEAR(measure::Frequency(after, rate), 523.2511, 0.01) << rate;
  }
}

// A session saved with settings from MIDI and from controls, restored into
// a fresh instance: it plays what a fresh instance given the same does.
TEST(Plugin, StateRestoredIntoAFreshInstancePlaysTheSame) {
  const Script settings{
      "settings",
      {{"", {{0x90, 72, 90}, {0xB0, 7, 50}, {0xC0, 2}}, {{"gate", 0}, {"lfo3_freq", 4}, {"lfo1_wave", 5}}, Block}}};
  Host saved(TheWorld(), Uri, 44100), restored(TheWorld(), Uri, 44100), fresh(TheWorld(), Uri, 44100);
  Played(saved, settings);
  const std::string state = saved.SaveState();
  EXPECT_NE(state.find("synthscope patch 1"), std::string::npos) << state;
  EXPECT_NE(state.find("note = 61"), std::string::npos) << state;
  ASSERT_TRUE(restored.RestoreState(state));

  const Script blocks{"blocks", {{"", {}, {}, 8 * Block}}};
  std::vector<float> expected = Played(fresh, settings);
  const std::vector<float> rest = Played(fresh, blocks);
  expected.insert(expected.end(), rest.begin(), rest.end());
  const std::vector<float> got = Played(restored, Script{"all", {{"", {}, {}, 9 * Block}}});
  EXPECT_EQ(Bits(got), Bits(expected));
}

// A session saved before the gate and the envelope: its patch has none of
// their lines (the stored start patch less its last seven) and the host kept
// no value for their ports. Restored into a fresh instance, whose gate
// control stays on, it plays the endless sound it played then.
TEST(Plugin, AnOldSessionsStatePlaysTheEndlessSound) {
  const std::vector<std::string> lines = stored::Lines("start.patch");
  ASSERT_GT(lines.size(), 7u);
  const std::vector<std::string> old(lines.begin(), lines.end() - 7);
  ASSERT_EQ(old.back(), "lfo4.phase = 1");
  const std::set<std::string> new_ports = {"gate", "attack", "decay", "sustain", "release", "velocity", "bend"};

  Host saved(TheWorld(), Uri, 44100), restored(TheWorld(), Uri, 44100);
  std::string state = saved.SaveState(new_ports);
  for (const std::string& symbol : new_ports) EXPECT_EQ(state.find('"' + symbol + '"'), std::string::npos) << state;
  // The patch as the state's text holds it, its lines apart as the text writes them.
  const std::size_t start = state.find(lines.front()), note = state.find(lines[1], start);
  const std::size_t end = state.find(lines.back(), start);
  ASSERT_TRUE(start != std::string::npos && note != std::string::npos && end != std::string::npos) << state;
  const std::string between = state.substr(start + lines.front().size(), note - start - lines.front().size());
  std::string old_text;
  for (const std::string& line : old) old_text += line + between;
  state.replace(start, end + lines.back().size() + between.size() - start, old_text);
  ASSERT_EQ(state.find("gate ="), std::string::npos) << state;

  ASSERT_TRUE(restored.RestoreState(state)) << state;
  EXPECT_EQ(restored.Control("gate"), 1.0f) << "the host's gate control is as a fresh instance has it";
  const Script start_sound{"start", {{"", {}, {}, 3000}}};
  EXPECT_EQ(Bits(Played(restored, start_sound)), Bits(Rendered(start_sound)));
}

// A state that is not a patch the plugin can read leaves the voice as it was.
TEST(Plugin, AStateItCannotReadChangesNothing) {
  Host saved(TheWorld(), Uri, 44100), restored(TheWorld(), Uri, 44100), fresh(TheWorld(), Uri, 44100);
  for (Host* h : {&saved, &restored, &fresh}) h->SetControl("gate", 0);
  saved.SendMidi({0x90, 80, 90});
  saved.Run(Block, nullptr);
  std::string state = saved.SaveState();
  const std::size_t wave = state.find("osc1.wave = ");
  ASSERT_NE(wave, std::string::npos);
  state.replace(wave, 13, "osc1.wave = 9");
  ASSERT_TRUE(restored.RestoreState(state));
  const Script blocks{"blocks", {{"", {}, {}, 4 * Block}}};
  EXPECT_EQ(Bits(Played(restored, blocks)), Bits(Played(fresh, blocks)));
}

TEST(Plugin, TwoInstancesPlayAsEachWouldAlone) {
  const Script noisy{"noisy", {{"", {{0xC0, 4}}, {{"gate", 0}, {"lfo1_freq", 7}}, 3 * Block}, {"", {}, {}, 5 * Block}}};
  const Script tune{"tune",
                    {{"", {{0x90, 60, 64}}, {{"lfo2_freq", 1.5f}}, 2 * Block}, {"", {{0x90, 65, 64}}, {}, 6 * Block}}};
  Host a(TheWorld(), Uri, 44100), b(TheWorld(), Uri, 44100);
  std::vector<float> got_a, got_b;
  // Block by block, the one and then the other, as a host's graph runs them.
  for (int i = 0; i < 8; ++i) {
    const Step& sa = noisy.steps[i < 3 ? 0 : 1];
    const Step& sb = tune.steps[i < 2 ? 0 : 1];
    if (i == 0 || i == 3)
      for (const auto& m : sa.midi) a.SendMidi(m);
    if (i == 0)
      for (const auto& [symbol, value] : sa.controls) a.SetControl(symbol, value);
    if (i == 0 || i == 2)
      for (const auto& m : sb.midi) b.SendMidi(m);
    if (i == 0)
      for (const auto& [symbol, value] : sb.controls) b.SetControl(symbol, value);
    a.Run(Block, &got_a);
    b.Run(Block, &got_b);
  }
  Host alone_a(TheWorld(), Uri, 44100), alone_b(TheWorld(), Uri, 44100);
  EXPECT_EQ(Bits(got_a), Bits(Played(alone_a, noisy)));
  EXPECT_EQ(Bits(got_b), Bits(Played(alone_b, tune)));
}

// Below 0.0001 a setting is 0, from a control as from a key: a modulator
// with such an amplitude is off.
TEST(Plugin, ControlsTakeTheKeysClamp) {
  const auto play = [](float ampl) {
    Host h(TheWorld(), Uri, 44100);
    h.SetControl("gate", 0);
    h.SetControl("lfo2_freq", 3);
    h.SetControl("lfo2_ampl", ampl);
    std::vector<float> out;
    h.Run(4 * Block, &out);
    return Bits(out);
  };
  EXPECT_EQ(play(0.00005f), play(0.0f));
  EXPECT_EQ(play(-1.0f), play(0.0f));
  EXPECT_NE(play(0.5f), play(0.0f));
}

std::map<int, std::set<std::uint32_t>> Rows(const std::vector<std::uint32_t>& pixels, int w) {
  std::map<int, std::set<std::uint32_t>> rows;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] & 0xffffff) rows[static_cast<int>(i / w)].insert(pixels[i] & 0xffffff);
  return rows;
}

TEST(Plugin, InlineDisplayShowsTheStartPicture) {
  Host host(TheWorld(), Uri, 44100);
  host.Run(Block, nullptr);
  EXPECT_EQ(host.DrawsQueued(), 1);
  host.Run(Block, nullptr);
  EXPECT_EQ(host.DrawsQueued(), 1) << "nothing changed, yet another picture was asked for";
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(host.InlineDisplay(scope::Width, scope::Height, pixels, w, h));
  ASSERT_EQ(w, scope::Width);
  ASSERT_EQ(h, scope::Height);
  for (std::uint32_t p : pixels) ASSERT_EQ(p >> 24, 0xffu) << "every pixel opaque";
  EXPECT_EQ(Rows(pixels, w), stored::StartPictureRows());
}

// With four modulators on: the program's picture (the renderer's --bmp) at
// full size, and made small for a mixer strip.
TEST(Plugin, InlineDisplayIsTheProgramsPictureAndShrinksByWholeCells) {
  const Script four{
      "four modulators",
      {{"eeeertyuuuiooop", {}, {{"lfo1_freq", 2}, {"lfo2_freq", 0.1f}, {"lfo3_freq", 3}, {"lfo4_freq", 3}}, 2000}}};
  // The amplitudes the keys leave: each of r, y, i, p raises one by 0.01 from 1.
  Host host(TheWorld(), Uri, 44100);
  host.SetControl("gate", 0);
  for (const char* a : {"lfo1_ampl", "lfo2_ampl", "lfo3_ampl", "lfo4_ampl"})
    host.SetControl(a, static_cast<float>(1.0 + 0.01));
  const fs::path bmp = fs::temp_directory_path() / ("plugin_picture_" + std::to_string(getpid()) + ".bmp");
  ASSERT_EQ(Bits(Played(host, four)), Bits(Rendered(four, bmp.string())));

  SDL_Surface* loaded = SDL_LoadBMP(bmp.c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
  SDL_Surface* program = SDL_ConvertSurface(loaded, format->format, SDL_SWSURFACE);
  std::vector<std::uint32_t> expected;
  for (int y = 0; y < program->h; ++y)
    for (int x = 0; x < program->w; ++x)
      expected.push_back(0xff000000u | (static_cast<Uint32*>(program->pixels)[y * program->pitch / 4 + x] & 0xffffff));
  SDL_FreeSurface(program);
  SDL_FreeSurface(format);
  SDL_FreeSurface(loaded);
  fs::remove(bmp);

  std::vector<std::uint32_t> full, small;
  int w = 0, h = 0;
  ASSERT_TRUE(host.InlineDisplay(1000, 1000, full, w, h));
  ASSERT_EQ(w * h, static_cast<int>(expected.size()));
  EXPECT_EQ(full, expected);
  EXPECT_GT(Rows(full, w).size(), 100u) << "the traces are drawn";

  // A strip 170 wide: cells of 4 x 4 (160 x 200), each the first lit pixel of its cell.
  ASSERT_TRUE(host.InlineDisplay(170, 1000, small, w, h));
  ASSERT_EQ(w, scope::Width / 4);
  ASSERT_EQ(h, scope::Height / 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t first = 0xff000000u;
      for (int cy = 0; cy < 4 && first == 0xff000000u; ++cy)
        for (int cx = 0; cx < 4 && first == 0xff000000u; ++cx)
          first = expected[(4 * y + cy) * scope::Width + 4 * x + cx];
      ASSERT_EQ(small[y * w + x], first) << x << "," << y;
    }
  }
  // Too little room for a useful picture: none.
  EXPECT_FALSE(host.InlineDisplay(5, 1000, small, w, h));
}

// The controls reach what a MIDI knob reaches (127 of the key's steps from
// 0, or a bounded setting's limit), and start where the voice starts, but
// with the gate on.
TEST(Plugin, ControlsSpanWhatAKnobReachesAndStartAtTheStartState) {
  Host host(TheWorld(), Uri, 44100);
  ASSERT_TRUE(host.ok());
  struct Control {
    const char* symbol;
    float min, max, def;
  };
  // The knob's reach is 127 key steps: 1.27 for an amplitude, 63.5 Hz for
  // LFO1 (steps of 0.5), 12.7 for LFO2 (0.1), 127 for LFO3 and LFO4 (1).
  const Control controls[] = {
      {"osc1_ampl", 0, 1.27f, 1},   {"lfo1_freq", 0, 63.5f, 0}, {"lfo1_ampl", 0, 1.27f, 1},
      {"lfo2_freq", 0, 12.7f, 0},   {"lfo2_ampl", 0, 1.27f, 1}, {"lfo3_freq", 0, 127, 0},
      {"lfo3_ampl", 0, 1.27f, 1},   {"lfo4_freq", 0, 127, 0},   {"lfo4_ampl", 0, 1.27f, 1},
      {"osc1_wave", 1, 5, 4},       {"lfo1_wave", 1, 5, 1},     {"lfo2_wave", 1, 5, 1},
      {"lfo3_wave", 1, 5, 1},       {"lfo4_wave", 1, 5, 1},     {"gate", 0, 1, 1},
      {"attack", 0, 1.27f, 0.005f}, {"decay", 0, 2.54f, 0.3f},  {"sustain", 0, 1, 1},
      {"release", 0, 2.54f, 0.05f}, {"velocity", 0, 1, 1},      {"bend", 0, 24, 2},
  };
  for (const Control& c : controls) {
    float min = -1, max = -1, def = -1;
    host.Range(c.symbol, min, max, def);
    EXPECT_EQ(min, c.min) << c.symbol;
    EXPECT_FLOAT_EQ(max, c.max) << c.symbol;
    EXPECT_FLOAT_EQ(def, c.def) << c.symbol;
  }
  EXPECT_EQ(host.PortCount(), 3u + std::size(controls));  // MIDI in, the two outputs, the controls
}

}  // namespace
