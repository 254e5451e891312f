// Each factory sound through synthscope-render, as a player would render it:
// a second at 44,100 Hz from its patch alone. Its samples against the digest
// stored in tests/data/factory_bank.sha256, so that a changed engine shows up
// sound by sound; none at the 16-bit limits (no sound of the bank clips);
// none silent.
//
// The table holds, for each sound, the SHA-256 of the WAV file's sample data
// (16-bit little-endian stereo frames, no header) of
//   build/synthscope-render --patch share/patches/NAME.patch OUT.wav :44100
// then the name. A sound with no digest fails with the line to add.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_digest.h"

namespace {

namespace fs = std::filesystem;

constexpr long long Frames = 44100;

std::map<std::string, std::string> StoredDigests() {
  std::ifstream in(std::string(SYNTHSCOPE_DATA) + "/factory_bank.sha256");
  std::map<std::string, std::string> digests;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string digest, name;
    words >> digest >> name;
    digests[name] = digest;
  }
  return digests;
}

std::vector<std::string> BankNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(SYNTHSCOPE_BANK))
    if (e.path().extension() == ".patch") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BankRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bank_render_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The samples the renderer writes for the sound `name`; empty when it fails.
  std::vector<std::int16_t> Render(const std::string& name) {
    const std::string wav = (dir_ / "out.wav").string();
    const std::string command = std::string("'") + SYNTHSCOPE_RENDER + "' --patch '" + SYNTHSCOPE_BANK + "/" + name +
                                ".patch' '" + wav + "' :" + std::to_string(Frames) + " >/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
  }

  std::string DigestOf(const std::vector<std::int16_t>& samples) {
    const std::string raw = (dir_ / "samples.raw").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof samples[0]));
    return Sha256(raw);
  }

  fs::path dir_;
};

TEST_F(BankRender, EverySoundRendersItsStoredSamplesWithoutClipping) {
  const auto stored = StoredDigests();
  const auto names = BankNames();
  ASSERT_GE(names.size(), 22u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto samples = Render(name);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2 * Frames));
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_GT(*low, -32768);
    EXPECT_LT(*high, 32767);
    double sum = 0;
    for (std::int16_t v : samples) sum += static_cast<double>(v) * v;
    EXPECT_GT(std::sqrt(sum / static_cast<double>(samples.size())), 300.0) << "all but silent";
    const std::string digest = DigestOf(samples);
    const auto it = stored.find(name);
    if (it == stored.end())
      ADD_FAILURE() << "no stored digest; tests/data/factory_bank.sha256 needs: " << digest << " " << name;
    else
      EXPECT_EQ(digest, it->second);
  }
  for (const auto& [name, digest] : stored)
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name << " is stored but not in the bank";
}

}  // namespace
