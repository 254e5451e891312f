// synthscope-render, run as a user runs it: the samples of known scripts
// against stored digests, the picture, bad usage, the kinds of file it
// writes to, and the ways out that leave nothing behind.
#include <SDL/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scope/canvas.h"
#include "scope/scope.h"
#include "sound/stream_format.h"
#include "stored.h"
#include "synth/units.h"

namespace {

namespace fs = std::filesystem;

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("render_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the renderer; returns its exit status. Standard error goes to `err`.
  int Run(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::string command = std::string("'") + SYNTHSCOPE_RENDER + "'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " >/dev/null 2>'" + (dir_ / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    if (err) {
      std::FILE* f = std::fopen((dir_ / "stderr").c_str(), "r");
      char line[4096] = {};
      *err = "";
      while (f && std::fgets(line, sizeof line, f)) *err += line;
      if (f) std::fclose(f);
    }
    fs::remove(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

std::vector<std::int16_t> ReadWav(const std::string& path, SF_INFO* info) {
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
  EXPECT_NE(f, nullptr) << path;
  if (!f) return {};
  std::vector<std::int16_t> samples(static_cast<size_t>(info->frames * info->channels));
  sf_readf_short(f, samples.data(), info->frames);
  sf_close(f);
  return samples;
}

// A script with the digest of the samples it renders (tests/data).
struct Script {
  std::string digest;
  std::vector<std::string> args;  // "OUT" stands for the output file
};

std::vector<Script> StoredScripts() {
  std::ifstream in(std::string(SYNTHSCOPE_DATA) + "/render_samples.sha256");
  std::vector<Script> scripts;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Script script;
    words >> script.digest;
    for (std::string w; words >> w;) script.args.push_back(w);
    scripts.push_back(script);
  }
  return scripts;
}

std::string Sha256(const std::string& path) {
  std::FILE* p = popen(("sha256sum '" + path + "'").c_str(), "r");
  char digest[65] = {};
  if (p && std::fread(digest, 1, 64, p) != 64) digest[0] = 0;
  if (p) pclose(p);
  return digest;
}

// The frames a script asks for: the counts after each step's last ':'.
long long FramesOf(const std::vector<std::string>& args) {
  long long frames = 0;
  for (const std::string& a : args)
    if (const auto colon = a.rfind(':'); colon != std::string::npos) frames += std::stoll(a.substr(colon + 1));
  return frames;
}

TEST_F(Renderer, WritesTheStoredSamplesOfKnownScripts) {
  const auto scripts = StoredScripts();
  ASSERT_EQ(scripts.size(), 3u);
  for (const Script& script : scripts) {
    std::vector<std::string> args = script.args;
    std::replace(args.begin(), args.end(), std::string("OUT"), Path("out.wav"));
    const std::string name = ::testing::PrintToString(script.args);
    ASSERT_EQ(Run(args), 0) << name;

    SF_INFO info{};
    const auto samples = ReadWav(Path("out.wav"), &info);
    EXPECT_EQ(info.samplerate, synth::SampleRate);
    EXPECT_EQ(info.channels, sound::Channels);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, FramesOf(script.args)) << name;
    std::ofstream(Path("samples.raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof samples[0]));
    EXPECT_EQ(Sha256(Path("samples.raw")), script.digest) << name;
    fs::remove(Path("samples.raw"));
  }
}

// The picture is the scope of the last block: after 'w' the pulse at
// 523.25 Hz shows on the same rows as at the start.
TEST_F(Renderer, SavesTheLastScopePicture) {
  ASSERT_EQ(Run({"--bmp", Path("out.bmp"), Path("out.wav"), ":44100", "w:44100"}), 0);
  SDL_Surface* bmp = SDL_LoadBMP(Path("out.bmp").c_str());
  ASSERT_NE(bmp, nullptr);
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
  SDL_Surface* same = SDL_ConvertSurface(bmp, picture->format, SDL_SWSURFACE);
  ASSERT_EQ(same->w, scope::Width);
  ASSERT_EQ(same->h, scope::Height);
  std::map<int, std::set<std::uint32_t>> rows;
  for (int y = 0; y < same->h; ++y)
    for (int x = 0; x < same->w; ++x)
      if (const auto p = static_cast<Uint32*>(same->pixels)[y * same->pitch / 4 + x] & 0xffffff) rows[y].insert(p);
  EXPECT_EQ(rows, stored::StartPictureRows());
  SDL_FreeSurface(same);
  SDL_FreeSurface(picture);
  SDL_FreeSurface(bmp);
}

TEST_F(Renderer, BadUsageGetsStatusTwoOneLineAndNoFile) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {Path("out.wav")},
      {"--loud", Path("out.wav"), ":10"},
      {"--block", Path("out.wav"), ":10"},
      {"--block", "0", Path("out.wav"), ":10"},
      {"--block", "-5", Path("out.wav"), ":10"},
      {"--block", "99999999999999", Path("out.wav"), ":10"},
      {Path("out.wav"), "w"},
      {Path("out.wav"), "w:"},
      {Path("out.wav"), "w:-1"},
      {Path("out.wav"), "w:12x"},
      {Path("out.wav"), "w:99999999999"},
      {Path("out.wav"), ":400000000", ":400000000"},
      {Path("no/such/dir/out.wav"), ":10"},
      {"--bmp", Path("no/such/dir/out.bmp"), Path("out.wav"), ":10"},
      {"--rate", Path("out.wav"), ":10"},
      {"--rate", "0", Path("out.wav"), ":10"},
      {"--rate", "-48000", Path("out.wav"), ":10"},
      {"--rate", "48k", Path("out.wav"), ":10"},
      {"--rate", "48000.5", Path("out.wav"), ":10"},
      {"--rate", "7999", Path("out.wav"), ":10"},
      {"--rate", "192001", Path("out.wav"), ":10"},
      {"--rate", "99999999999999", Path("out.wav"), ":10"},
  };
  for (const auto& args : cases) {
    std::string err;
    EXPECT_EQ(Run(args, &err), 2) << ::testing::PrintToString(args);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("synthscope-render: ", 0), 0u) << err;
    EXPECT_TRUE(Files().empty()) << ::testing::PrintToString(Files());
  }
}

// The pulse's mean period in frames over the left channel: the span from
// its first rise to the last, over the periods between them.
double PulsePeriod(const std::vector<std::int16_t>& samples) {
  std::vector<std::size_t> rises;
  for (std::size_t i = 2; i < samples.size(); i += 2)
    if (samples[i] == 10000 && samples[i - 2] != 10000) rises.push_back(i / 2);
  if (rises.size() < 2) return 0;
  return static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
}

// At any rate the header says it and the start note is 440 Hz: the pulse's
// period is the rate over 440 frames (100.227 at 44,100, 109.091 at 48,000,
// 218.182 at 96,000, 18.182 at 8,000).
TEST_F(Renderer, PlaysAtTheRateAskedWithThePitchInHertz) {
  const struct {
    std::vector<std::string> rate_option;
    int rate;
  } cases[] = {{{}, 44100},
               {{"--rate", "44100"}, 44100},
               {{"--rate", "48000"}, 48000},
               {{"--rate", "96000"}, 96000},
               {{"--rate", "8000"}, 8000},
               {{"--rate", "192000"}, 192000}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.rate_option;
    args.push_back(Path("out.wav"));
    args.push_back(":" + std::to_string(c.rate));  // a second
    std::string err;
    ASSERT_EQ(Run(args, &err), 0) << c.rate << ": " << err;
    SF_INFO info{};
    const auto samples = ReadWav(Path("out.wav"), &info);
    EXPECT_EQ(info.samplerate, c.rate);
    EXPECT_EQ(info.frames, c.rate);
    EXPECT_NEAR(c.rate / PulsePeriod(samples), 440.0, 0.05) << c.rate;
  }
}

TEST_F(Renderer, UnwritableTargetLeavesNothingBehind) {
  if (geteuid() == 0) {
    // root writes anywhere: use a name that is a directory instead
    fs::create_directories(dir_ / "out.wav");
    std::string err;
    EXPECT_EQ(Run({Path("out.wav"), ":10"}, &err), 2);
    EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
    EXPECT_TRUE(fs::is_directory(dir_ / "out.wav"));
  } else {
    fs::create_directories(dir_ / "ro");
    chmod((dir_ / "ro").c_str(), 0500);
    EXPECT_EQ(Run({Path("ro/out.wav"), ":10"}), 2);
    EXPECT_TRUE(fs::is_empty(dir_ / "ro"));
    chmod((dir_ / "ro").c_str(), 0700);
  }
}

// The frames a WAV file holds, as libsndfile reads it; -1 when unreadable.
long long FramesIn(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.frames;
}

// What the user names is what is written: the file behind a symbolic link
// (the link stays), every name of a hard-linked file, a FIFO's reader.
TEST_F(Renderer, WritesThroughToWhatTheNameStandsFor) {
  struct Case {
    const char* name;
    std::function<void()> make;  // sets up "out.wav" (and what it stands for)
    const char* read_back;       // where the take is then found
    bool link;                   // "out.wav" is still a symbolic link after
  };
  const auto stale = [this](const char* name) { std::ofstream(Path(name)) << "an older take"; };
  const Case cases[] = {
      {"a new file", [] {}, "out.wav", false},
      {"a regular file", [&] { stale("out.wav"); }, "out.wav", false},
      {"a symbolic link",
       [&] {
         stale("real.wav");
         fs::create_symlink("real.wav", dir_ / "out.wav");
       },
       "real.wav", true},
      {"a link to a link",
       [&] {
         stale("real.wav");
         fs::create_symlink("real.wav", dir_ / "middle.wav");
         fs::create_symlink(dir_ / "middle.wav", dir_ / "out.wav");
       },
       "real.wav", true},
      {"a dangling link", [&] { fs::create_symlink("new.wav", dir_ / "out.wav"); }, "new.wav", true},
      {"a hard link",
       [&] {
         stale("other.wav");
         fs::create_hard_link(dir_ / "other.wav", dir_ / "out.wav");
       },
       "other.wav", false},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    const auto before = Files();
    std::string err;
    EXPECT_EQ(Run({Path("out.wav"), ":4410"}, &err), 0) << c.name << ": " << err;
    EXPECT_EQ(FramesIn(Path(c.read_back)), 4410) << c.name;
    EXPECT_EQ(FramesIn(Path("out.wav")), 4410) << c.name;
    auto after = Files(), expected = before;
    if (std::find(expected.begin(), expected.end(), c.read_back) == expected.end()) expected.push_back(c.read_back);
    if (std::find(expected.begin(), expected.end(), "out.wav") == expected.end()) expected.push_back("out.wav");
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << c.name;  // no temporary file left, no link replaced by a file
    EXPECT_EQ(fs::is_symlink(dir_ / "out.wav"), c.link) << c.name;
    EXPECT_TRUE(fs::equivalent(dir_ / "out.wav", dir_ / c.read_back)) << c.name;  // a hard link stays one
  }
}

TEST_F(Renderer, WritesADeviceOrAFifoThroughAndRefusesAFolder) {
  EXPECT_EQ(Run({"/dev/null", ":4410"}), 0);
  std::string err;
  EXPECT_EQ(Run({"/dev/full", ":4410"}, &err), 2);
  EXPECT_EQ(err, "synthscope-render: cannot write /dev/full: No space left on device\n");

  ASSERT_EQ(mkfifo(Path("out.wav").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(Path("out.wav"), std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  EXPECT_EQ(Run({Path("out.wav"), ":4410"}), 0);
  reader.join();
  EXPECT_EQ(received.size(), 44u + 4410u * 4u);  // the whole file, header first
  EXPECT_EQ(received.compare(0, 4, "RIFF"), 0);
  EXPECT_TRUE(fs::is_fifo(dir_ / "out.wav"));

  fs::create_directories(dir_ / "folder.wav");
  EXPECT_EQ(Run({Path("folder.wav"), ":10"}, &err), 2);
  EXPECT_EQ(err, "synthscope-render: cannot write " + Path("folder.wav") + ": Is a directory\n");
  EXPECT_EQ(Files().size(), 2u);  // the FIFO and the folder, nothing else
}

// Ended by a signal while it renders, it leaves neither the file nor its
// temporary file, and ends by that signal.
TEST_F(Renderer, AnEndingSignalLeavesNothingBehind) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execl(SYNTHSCOPE_RENDER, SYNTHSCOPE_RENDER, Path("out.wav").c_str(), ":400000000", nullptr);
      _exit(127);
    }
    // Until the temporary file is there and growing (a generous limit for a loaded machine).
    for (int i = 0; i < 3000 && !(Files().size() == 1 && fs::file_size(dir_ / Files()[0]) > 44); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Files().size(), 1u);
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
    EXPECT_TRUE(Files().empty()) << sig << ": " << ::testing::PrintToString(Files());
  }
}

}  // namespace
