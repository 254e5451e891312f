// The recording's file: a header that libsndfile reads as the right length
// at every size (plain WAV within 4 GiB, RF64 beyond), a take that is
// readable while it is still being written (as after kill -9), a failed
// write said in one line, and the check made before anything opens.
#include "recording/recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "recording/wav_file.h"

namespace {

namespace fs = std::filesystem;

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("recorder_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

struct Read {
  bool ok = false;
  int major = 0;  // SF_FORMAT_WAV or SF_FORMAT_RF64
  long long frames = 0;
  std::vector<std::int16_t> samples;
};

Read ReadWithLibsndfile(const std::string& path, bool samples = true, int rate = 44100) {
  Read r;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return r;
  r.ok = info.channels == 2 && info.samplerate == rate && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  r.major = info.format & SF_FORMAT_TYPEMASK;
  r.frames = info.frames;
  if (samples) {
    r.samples.resize(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_short(f, r.samples.data(), info.frames);
  }
  sf_close(f);
  return r;
}

// A header for each size, put on a (sparse) file of that length: libsndfile
// reads it as a file of the right kind and length, up to the WAV limit and
// past it.
TEST_F(Recording, TheHeaderTellsTheLengthWithinTheWavLimitAndBeyond) {
  const std::uint64_t largest_wav = (0xFFFFFFFFull - 72) / 4 * 4;  // RIFF's 32-bit size counts 72 bytes of header
  struct Case {
    std::uint64_t data_bytes;
    int major;
  };
  const Case cases[] = {
      {0, SF_FORMAT_WAV},
      {4, SF_FORMAT_WAV},
      {44100 * 4, SF_FORMAT_WAV},
      {largest_wav, SF_FORMAT_WAV},
      {largest_wav + 4, SF_FORMAT_RF64},
      {5ull << 30, SF_FORMAT_RF64},
  };
  for (const Case& c : cases) {
    const std::string path = Path("sized.wav");
    const auto header = recording::WavFile::HeaderFor(c.data_bytes, 44100);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(header.data()), header.size());
    }
    fs::resize_file(path, header.size() + c.data_bytes);
    const Read r = ReadWithLibsndfile(path, false);
    EXPECT_TRUE(r.ok) << c.data_bytes;
    EXPECT_EQ(r.major, c.major) << c.data_bytes;
    EXPECT_EQ(r.frames, static_cast<long long>(c.data_bytes / 4)) << c.data_bytes;
  }
}

std::vector<std::int16_t> Frames(std::size_t count, int seed) {
  std::vector<std::int16_t> f(2 * count);
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::int16_t>((i * 37 + seed) % 65536 - 32768);
  return f;
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 3000; ++i) {  // 30 s: generous for a loaded machine
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Read while the recorder still runs, as a kill -9 would leave it: the file
// holds exactly what the writer wrote, header included.
TEST_F(Recording, TheFileIsReadableWhileTheTakeGoesOn) {
  std::FILE* errors = std::tmpfile();
  recording::Recorder recorder(stdout, errors);
  ASSERT_TRUE(recorder.Start(Path("take.wav")));
  const auto first = Frames(3000, 1);
  recorder.Push(first.data(), 3000);
  ASSERT_TRUE(WaitUntil([&] { return recorder.FramesWritten() == 3000; }));
  const Read during = ReadWithLibsndfile(Path("take.wav"));
  EXPECT_TRUE(during.ok);
  EXPECT_EQ(during.major, SF_FORMAT_WAV);
  EXPECT_EQ(during.samples, first);

  const auto second = Frames(5000, 2);
  recorder.Push(second.data(), 5000);
  EXPECT_TRUE(recorder.Finish());
  EXPECT_FALSE(recorder.Failed());
  const Read after = ReadWithLibsndfile(Path("take.wav"));
  EXPECT_EQ(after.frames, 8000);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), after.samples.begin() + 6000));
  EXPECT_EQ(std::ftell(errors), 0L);  // nothing said
  std::fclose(errors);
}

std::string Said(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

// A file grown past the size limit (as under ulimit -f, SIGXFSZ ignored as
// the program does): one line with the file and the reason, at once; the
// file keeps what fitted, readable, at the stream's rate, and the seconds
// kept are counted at that rate (10000 frames).
TEST_F(Recording, AFailedWriteIsSaidAtOnceAndTheFileKeepsWhatFitted) {
  const struct {
    int rate;
    const char* kept;
  } cases[] = {{44100, "0.23"}, {48000, "0.21"}, {8000, "1.25"}};
  for (const auto& c : cases) {
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    const rlimit limit{80 + 4 * 10000, old_limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    std::FILE* errors = std::tmpfile();
    {
      recording::Recorder recorder(stdout, errors);
      ASSERT_TRUE(recorder.Start(Path("take.wav"), c.rate));
      const auto frames = Frames(30000, 3);
      recorder.Push(frames.data(), 30000);
      EXPECT_TRUE(WaitUntil([&] { return recorder.Failed(); }));
      EXPECT_EQ(Said(errors), "synthscope: recording to " + Path("take.wav") + " failed: File too large (" + c.kept +
                                  " s kept; the sound plays on)\n");
      recorder.Push(frames.data(), 30000);  // the sound goes on; nothing more is written or said
      EXPECT_FALSE(recorder.Finish());
    }
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    const std::string said = Said(errors);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::fclose(errors);
    const Read r = ReadWithLibsndfile(Path("take.wav"), true, c.rate);
    EXPECT_TRUE(r.ok) << c.rate;
    EXPECT_EQ(r.frames, 10000) << c.rate;
  }
}

TEST_F(Recording, AFileThatCannotBeCreatedAtTheStartIsAFailure) {
  std::FILE* errors = std::tmpfile();
  recording::Recorder recorder(stdout, errors);
  EXPECT_FALSE(recorder.Start(Path("gone/take.wav")));
  EXPECT_TRUE(recorder.Failed());
  EXPECT_EQ(Said(errors), "synthscope: recording to " + Path("gone/take.wav") +
                              " failed: No such file or directory (0.00 s kept; the sound plays on)\n");
  EXPECT_FALSE(recorder.Finish());
  std::fclose(errors);
}

// Checked before the menus: nothing is created, and a take already there is
// left exactly as it was.
TEST_F(Recording, TheCheckBeforeStartingChangesNothing) {
  { std::ofstream(Path("old.wav")) << "an older take"; }
  const auto old_time = fs::last_write_time(dir_ / "old.wav");
  fs::create_directories(dir_ / "folder.wav");
  ASSERT_EQ(mkfifo(Path("fifo.wav").c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool ok;
    std::string why;
  };
  const Case cases[] = {
      {Path("old.wav"), true, ""},
      {Path("new.wav"), true, ""},
      {Path("gone/new.wav"), false, "No such file or directory"},
      {Path("old.wav/new.wav"), false, "Not a directory"},
      {Path("folder.wav"), false, "Is a directory"},
      {Path("fifo.wav"), false, "not a file that can be rewritten in place (a FIFO or socket)"},
  };
  for (const Case& c : cases) {
    const base::Status can = recording::WavFile::CanCreate(c.path);
    EXPECT_EQ(static_cast<bool>(can), c.ok) << c.path;
    EXPECT_EQ(can.message(), c.why) << c.path;
  }
  EXPECT_FALSE(fs::exists(dir_ / "new.wav"));
  std::ifstream in(Path("old.wav"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older take");
  EXPECT_EQ(fs::last_write_time(dir_ / "old.wav"), old_time);
}

}  // namespace
