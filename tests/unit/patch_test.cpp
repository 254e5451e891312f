// Patch files: the start patch as written, every float a key reaches read
// back as the very same float, each mistake named with its line, files
// written atomically and never changed by reading.
#include "patch/patch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "stored.h"
#include "synth/oscillator.h"

namespace {

// The whole file is read into one string. A file that cannot be opened yields an empty string.
std::string StoredTextAt(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string StoredText(const std::string& name) { return StoredTextAt(std::string(SYNTHSCOPE_DATA) + "/" + name); }

// The settings and the keys' counters, as a patch holds them.
struct Sound {
  synth::Settings s;
  synth::WaveCounters counters{};
};

// Floats are compared by their bits, so -0 and 0, and any NaN, are told apart, unlike with ==.
// Each oscillator's order is frequency, amplitude, phase, wave, counter. Integers go through int32
// so negative notes keep their bits.
std::vector<std::uint32_t> Settings(const Sound& sound) {
  const synth::Settings& s = sound.s;
  std::vector<std::uint32_t> v = {static_cast<std::uint32_t>(static_cast<std::int32_t>(s.Note))};
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::OscillatorSettings& o = s.Oscillator(i);
    for (float f : {float(o.Freq), float(o.Ampl), float(o.Phase)}) v.push_back(std::bit_cast<std::uint32_t>(f));
    v.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(o.Wave)));
    v.push_back(static_cast<std::uint32_t>(sound.counters[static_cast<std::size_t>(i)]));
  }
  return v;
}

std::string Write(const Sound& sound) { return patch::Write(sound.s, sound.counters); }
// The message is copied even when the read succeeds.
bool Read(const std::string& text, Sound& sound, std::string& error) {
  const base::Status read = patch::Read(text, sound.s, sound.counters);
  error = read.message();
  return static_cast<bool>(read);
}

TEST(Patch, TheStartPatchIsWrittenAsStored) { EXPECT_EQ(Write(Sound{}), StoredText("start.patch")); }

TEST(Patch, WhatIsWrittenReadsBackTheSame) {
  Sound sound, read;
  synth::Settings& s = sound.s;
  // These are edge values: a far negative note, a sum of tenths, the largest float and the
  // smallest denormal. Each must read back with the very same bits.
  s.Note = -300;
  s.OSC1.Wave = synth::WaveNoise;
  sound.counters[0] = 5;
  s.LFO2.Freq = 0.1f + 0.1f + 0.1f;
  s.LFO3.Ampl = 3.4028235e38f;
  s.LFO4.Phase = 1.4e-45f;
  std::string error;
  ASSERT_TRUE(Read(Write(sound), read, error)) << error;
  EXPECT_EQ(Settings(read), Settings(sound));
}

// Every float that a key reaches by walking a setting up from where it
// starts (to 20,000 presses) and back down to 0, and 200,000 random
// non-negative floats besides: written and read, the very same bits. Each
// patch carries fourteen of them, in every float field (OSC1's frequency
// is the note's, not the patch's).
TEST(Patch, EveryFloatAKeyReachesReadsBackTheSame) {
  std::vector<float> floats;
  for (double step : {0.01, 0.1, 0.5, 1.0}) {
    for (float start : {0.0f, 1.0f, 440.0f}) {
      float v = start;
      // Each press is added in double and rounded back to float, so the test walks the same chain
      // of values the keys reach.
      for (int i = 0; i < 20000; ++i) floats.push_back(v = static_cast<float>(static_cast<double>(v) + step));
      // Down to the clamp, which makes anything not above 0.0001 exactly 0.
      for (float down = v; down > 0.0001f;) {
        down = static_cast<float>(static_cast<double>(down) - step);
        floats.push_back(down > 0.0001f ? down : 0.0f);
      }
    }
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 200000; ++i) {
    // The mask clears the sign bit, so only non-negative floats come out. Infinities and NaNs,
    // whose exponent bits are all ones, are skipped.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng() & 0x7fffffffu));
    if (std::isfinite(f)) floats.push_back(f);
  }
  Sound sound, read;
  synth::Settings& s = sound.s;
  std::string error;
  // Each pass fills the thirteen settable fields and advances at by the same count. The final
  // patch wraps modulo the size and reuses early floats.
  for (std::size_t at = 0; at < floats.size();) {
    for (synth::OscillatorSettings* o : s.All())
      for (synth::Shared<float>* field : {&o->Freq, &o->Ampl, &o->Phase})
        if (field != &s.OSC1.Freq) *field = floats[at++ % floats.size()];
    ASSERT_TRUE(Read(Write(sound), read, error)) << error;
    ASSERT_EQ(Settings(read), Settings(sound)) << "around float " << at;
  }
  // This guards against the loops silently producing far fewer floats than described.
  EXPECT_GT(floats.size(), 600000u);
}

// Patches with one thing wrong, each taken from the start patch: the line
// named and what is wrong, and the voice left as it was.
TEST(Patch, MistakesAreNamedWithTheirLine) {
  const std::string start = StoredText("start.patch");
  // Only the first match is replaced. If from were absent, find would give npos and replace would
  // throw std::out_of_range.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = start;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "1: not a synthscope patch (the file is empty)"},
      {"synthscope patch 2\n", "1: not a synthscope patch (the first line is not \"synthscope patch 1\")"},
      {"# a patch\n" + start, "1: not a synthscope patch (the first line is not \"synthscope patch 1\")"},
      {with("note = 58", "notes = 58"), "2: unknown setting 'notes'"},
      {with("note = 58", "note 58"), "2: not a name = value line"},
      {with("note = 58", "note = 58.5"), "2: note: '58.5' is not a whole number"},
      {with("osc1.wave = 4", "osc1.wave = 6"), "3: osc1.wave must be 1 to 5, not 6"},
      {with("osc1.counter = 0", "osc1.counter = -1"), "4: osc1.counter must be 0 to 5, not -1"},
      {with("lfo1.freq = 0", "lfo1.freq = 0Hz"), "9: lfo1.freq: '0Hz' is not a number"},
      {with("osc1.ampl = 1", "osc1.ampl = -0.5"), "5: osc1.ampl must be a number from 0 up, not -0.5"},
      {with("osc1.phase = 1", "osc1.phase = inf"), "6: osc1.phase must be a number from 0 up, not inf"},
      {with("osc1.phase = 1", "osc1.phase = nan"), "6: osc1.phase must be a number from 0 up, not nan"},
      {with("osc1.phase = 1", "osc1.freq = 440"), "6: unknown setting 'osc1.freq'"},  // the note sets it
      {with("lfo4.phase = 1\n", ""), "33: lfo4.phase is missing"},
      {start + "note = 60\n", "34: note is given twice"},
  };
  for (const Case& c : cases) {
    Sound s, untouched;
    // Both sounds start with Note 70. A refused read must leave every field as it was, so a patch
    // is never half applied.
    s.s.Note = 70;
    untouched.s.Note = 70;
    std::string error;
    EXPECT_FALSE(Read(c.text, s, error)) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Settings(s), Settings(untouched)) << c.error;
  }
}

TEST(Patch, CommentsBlankLinesAndBlanksAreAllowed) {
  std::string text = StoredText("start.patch");
  // The insertion adds a blank line, a comment and a line of spaces after the header. The note
  // line gets leading spaces, no spaces around =, and trailing spaces with a carriage return.
  text.insert(text.find('\n') + 1, "\n# a warm pad\n   \n");
  text.replace(text.find("note = 58"), 9, "  note=61  \r");
  Sound s;
  std::string error;
  ASSERT_TRUE(Read(text, s, error)) << error;
  EXPECT_EQ(s.s.Note, 61);
}

class PatchFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/patch_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  // The folder is removed through the shell with rm -rf.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(PatchFile, SavedReplacesAtomicallyAndLoadsBack) {
  const std::string path = dir_ + "/sound.patch";
  { std::ofstream(path) << "an older sound\n"; }
  Sound s, loaded;
  s.s.LFO1.Freq = 2.5f;
  // The save is made over a file that already holds other text.
  const base::Status saved = patch::Save(path, s.s, s.counters);
  ASSERT_TRUE(saved) << saved.message();
  const base::Status load = patch::Load(path, loaded.s, loaded.counters);
  ASSERT_TRUE(load) << load.message();
  EXPECT_EQ(Settings(loaded), Settings(s));
  // The test succeeds only if ls prints exactly sound.patch.
  EXPECT_EQ(std::system(("test \"$(ls '" + dir_ + "')\" = sound.patch").c_str()), 0);  // no temporary file left
}

TEST_F(PatchFile, LoadingNamesTheFileAndChangesNothing) {
  const std::string path = dir_ + "/bad.patch";
  { std::ofstream(path) << "synthscope patch 1\nnote = x\n"; }
  struct stat before {
  }, after{};
  stat(path.c_str(), &before);
  Sound s;
  const base::Status bad = patch::Load(path, s.s, s.counters);
  EXPECT_FALSE(bad);
  // Load puts the path in front of the line-numbered error from reading.
  EXPECT_EQ(bad.message(), path + ":2: note: 'x' is not a whole number");
  stat(path.c_str(), &after);
  // The inode and the modification time down to the nanosecond are unchanged, so loading only read
  // the file.
  EXPECT_EQ(before.st_ino, after.st_ino);  // the same file, not one put in its place
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(StoredTextAt(path), "synthscope patch 1\nnote = x\n");
  const base::Status none = patch::Load(dir_ + "/none.patch", s.s, s.counters);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.message(), dir_ + "/none.patch: No such file or directory");
}

TEST_F(PatchFile, AFailedSaveLeavesWhatWasThere) {
  const std::string path = dir_ + "/no/such/folder/sound.patch";
  Sound s;
  const base::Status saved = patch::Save(path, s.s, s.counters);
  EXPECT_FALSE(saved);
  // Unlike Load's messages, Save's failure carries only the system error, with no path.
  EXPECT_EQ(saved.message(), "No such file or directory");
}

TEST_F(PatchFile, TheOldPatchSurvivesAFailedSave) {
  const std::string path = dir_ + "/sound.patch";
  { std::ofstream(path) << "an older sound\n"; }
  Sound s;
  base::Status saved = base::Status::Ok();
  {
    // A file size limit below the patch's size: the new text cannot be written whole.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    saved = patch::Save(path, s.s, s.counters);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);
  }
  EXPECT_EQ(saved.message(), std::strerror(EFBIG));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older sound\n");
  EXPECT_EQ(std::system(("test \"$(ls '" + dir_ + "')\" = sound.patch").c_str()), 0);  // no temporary file left
}

TEST_F(PatchFile, AFifoOrDeviceIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo.patch").c_str(), 0666), 0);
  struct Case {
    std::string path, failure;
  };
  const Case cases[] = {
      {dir_ + "/fifo.patch", dir_ + "/fifo.patch: a FIFO, not a regular file"},
      {"/dev/zero", "/dev/zero: a device, not a regular file"},
  };
  for (const Case& c : cases) {
    Sound s;
    // Opening a FIFO with no writer blocks, and /dev/zero never ends, so Load has to refuse by
    // file type without reading them.
    EXPECT_EQ(patch::Load(c.path, s.s, s.counters).message(), c.failure);
  }
}

}  // namespace
