// The bundle's presets, one per factory sound (share/patches), loaded as a
// host's preset menu loads them (lilv: the state, then the ports): each
// plays, bit for bit, what synthscope-render plays from the same patch file
// over the same frames in the same blocks, and keeps the patch as its state.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lv2_host.h"

namespace {

namespace fs = std::filesystem;
using lv2_host::Host;

constexpr const char* Uri = "urn:synthscope:plugin";
constexpr int Block = 512;
constexpr int Frames = 16 * Block;  // 0.19 s: enough for every waveform's cycles, short for CI

const lv2_host::World& TheWorld() {
  static lv2_host::World world;
  return world;
}

std::vector<fs::path> FactorySounds() {
  std::vector<fs::path> sounds;
  for (const fs::directory_entry& e : fs::directory_iterator(SYNTHSCOPE_PATCHES))
    if (e.path().extension() == ".patch") sounds.push_back(e.path());
  std::sort(sounds.begin(), sounds.end());
  return sounds;
}

std::string TextOf(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The patch's lines without its comments and blank lines.
std::vector<std::string> SettingLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The renderer's samples from `patch`, as the plugin gives them: sample / 32768.
std::vector<float> Rendered(const fs::path& patch) {
  const fs::path wav = fs::temp_directory_path() / ("preset_test_" + std::to_string(getpid()) + ".wav");
  const std::string command = std::string("'") + SYNTHSCOPE_RENDER + "' --block " + std::to_string(Block) +
                              " --patch '" + patch.string() + "' '" + wav.string() + "' ':" + std::to_string(Frames) +
                              "' >/dev/null";
  std::vector<float> out;
  if (std::system(command.c_str()) != 0) return out;
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  if (!f) return out;
  std::vector<short> samples(static_cast<std::size_t>(info.frames) * 2);
  sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  fs::remove(wav);
  for (std::size_t i = 0; i < samples.size(); i += 2) out.push_back(static_cast<float>(samples[i]) / 32768.0f);
  return out;
}

std::vector<float> Played(Host& host) {
  std::vector<float> out;
  for (int done = 0; done < Frames; done += Block) host.Run(Block, &out);
  return out;
}

std::vector<std::uint32_t> Bits(const std::vector<float>& v) {
  std::vector<std::uint32_t> b(v.size());
  std::memcpy(b.data(), v.data(), v.size() * sizeof(float));
  return b;
}

TEST(Presets, TheFactoryBankHasSounds) { EXPECT_FALSE(FactorySounds().empty()) << SYNTHSCOPE_PATCHES; }

// As the preset gives the gate: with it off, both play the endless voice;
// with it on, both wait for a note (the renderer strikes none).
TEST(Presets, EachPlaysWhatTheRendererPlaysFromItsPatch) {
  for (const fs::path& patch : FactorySounds()) {
    const std::string name = patch.stem().string();
    Host host(TheWorld(), Uri, 44100);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(host.LoadPreset("urn:synthscope:preset:" + name)) << name << ": no such preset";
    const std::vector<float> rendered = Rendered(patch);
    ASSERT_EQ(rendered.size(), static_cast<std::size_t>(Frames)) << name;
    EXPECT_EQ(Bits(Played(host)), Bits(rendered)) << name;
  }
}

// The state a host saves after loading a preset is the patch itself, every
// line as the file has it (the counters too), not the patch as the ports
// would have moved it.
TEST(Presets, TheStateSavedAfterLoadingOneIsItsPatch) {
  for (const fs::path& patch : FactorySounds()) {
    const std::string name = patch.stem().string();
    Host host(TheWorld(), Uri, 44100);
    ASSERT_TRUE(host.LoadPreset("urn:synthscope:preset:" + name)) << name;
    host.Run(Block, nullptr);
    const std::string state = host.SaveState();
    const std::vector<std::string> lines = SettingLines(TextOf(patch));
    ASSERT_GT(lines.size(), 2u) << name;
    // The patch as the state's text holds it, its lines apart as the text writes them.
    const std::size_t start = state.find(lines[0]), next = state.find(lines[1], start);
    ASSERT_TRUE(start != std::string::npos && next != std::string::npos) << state;
    const std::string between = state.substr(start + lines[0].size(), next - start - lines[0].size());
    std::string expected;
    for (const std::string& line : lines) expected += line + between;
    EXPECT_NE(state.find(expected), std::string::npos) << name << ":\n" << state;
  }
}

}  // namespace
