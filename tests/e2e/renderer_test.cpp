// synthscope-render, run as a user runs it: the samples of known scripts
// against stored digests, lengths in frames or seconds, the layouts, the
// picture as BMP and PNG, its help, bad usage, the kinds of file it writes
// to, and the ways out that leave nothing behind.
#include <SDL/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_digest.h"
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

  // Runs the renderer; returns its exit status. Standard error goes to
  // `err`, standard output to `out`.
  int Run(const std::vector<std::string>& args, std::string* err = nullptr, std::string* out = nullptr) {
    return RunProgram(std::string("'") + SYNTHSCOPE_RENDER + "'", args, err, out);
  }

  // Runs `command` (quoted as the shell reads it) with `args`.
  int RunProgram(const std::string& command, const std::vector<std::string>& args, std::string* err,
                 std::string* out = nullptr) {
    std::string line = command;
    for (const auto& a : args) line += " '" + a + "'";
    line += " </dev/null >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
    const int status = std::system(line.c_str());
    if (err) *err = Slurp("stderr");
    if (out) *out = Slurp("stdout");
    fs::remove(dir_ / "stdout");
    fs::remove(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Slurp(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
      {"--png", Path("no/such/dir/out.png"), Path("out.wav"), ":10"},
      {"--png", Path("out.wav"), ":10"},
      {"--keys", "dvorak", Path("out.wav"), ":10"},
      {"--keys", "", Path("out.wav"), ":10"},
      {"--patch", "", Path("out.wav"), ":10"},
      // Lengths in seconds: none, negative, in another notation, another
      // unit, too fine, too long in all.
      {Path("out.wav"), "w:s"},
      {Path("out.wav"), "w:-1s"},
      {Path("out.wav"), "w:1e9s"},
      {Path("out.wav"), "w:2x"},
      {Path("out.wav"), "w:2S"},
      {Path("out.wav"), "w:.5s"},
      {Path("out.wav"), "w:5.s"},
      {Path("out.wav"), "w:0.5"},
      {Path("out.wav"), "w:1.0000001s"},
      {Path("out.wav"), "w:99999999s"},
      {"--rate", "8000", Path("out.wav"), "w:67108.865s"},
      {Path("out.wav"), ":7000s", ":7000s"},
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

// The frames a WAV file holds, as libsndfile reads it; -1 when unreadable.
long long FramesIn(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.frames;
}

// A length in seconds is that many frames at the rate, rounded to the
// nearest frame, a half frame up: the same file as the frames written out.
TEST_F(Renderer, SecondsAreFramesAtTheRate) {
  const struct {
    int rate;
    const char* seconds;
    long long frames;
  } cases[] = {
      {44100, "2s", 88200},         // whole seconds
      {44100, "0.5s", 22050},       // decimals
      {48000, "2s", 96000},         // at the rate chosen
      {48000, "0.25s", 12000},      // 12,000 exactly
      {96000, "1.5s", 144000},      // 144,000 exactly
      {44100, "0s", 0},             // nothing
      {10000, "0.00005s", 1},       // half a frame: up
      {10000, "0.000049s", 0},      // 0.49
      {10000, "0.00015s", 2},       // 1.5
      {8000, "0.00006s", 0},        // 0.48
      {8000, "0.000063s", 1},       // 0.504
      {44100, "0.000012s", 1},      // 0.5292
      {44100, "0.00001s", 0},       // 0.441
      {192000, "0.000001s", 0},     // 0.192
      {44100, "1.000001s", 44100},  // 44,100.0441
      {8000, "3.000000s", 24000},   // six decimals, all 0
  };
  for (const auto& c : cases) {
    const std::string rate = std::to_string(c.rate), name = rate + " Hz, " + c.seconds;
    std::string err;
    ASSERT_EQ(Run({"--rate", rate, Path("seconds.wav"), "w:0.1s", std::string("e:") + c.seconds}, &err), 0)
        << name << ": " << err;
    const std::string tenth = "w:" + std::to_string(c.rate / 10), length = "e:" + std::to_string(c.frames);
    ASSERT_EQ(Run({"--rate", rate, Path("frames.wav"), tenth, length}, &err), 0) << name << ": " << err;
    EXPECT_EQ(FramesIn(Path("seconds.wav")), c.rate / 10 + c.frames) << name;
    EXPECT_EQ(Sha256(Path("seconds.wav")), Sha256(Path("frames.wav"))) << name;
  }
}

// With --keys, the keys typed play what the AZERTY keys at the same places
// play, read-outs included; typed on AZERTY they would play something else.
TEST_F(Renderer, KeysAreReadInTheLayoutChosen) {
  const struct {
    const char* layout;
    std::vector<std::string> typed, azerty;
  } cases[] = {
      {"qwerty", {"eeeez:4410", "xcvbnm,:4410"}, {"eeeew:4410", "xcvbn,;:4410"}},
      {"qwerty", {"qqwwtttt:4410", "aas;;:4410"}, {"aazztttt:4410", "qqsmm:4410"}},
      {"qwertz", {"ttzzz:4410", "y:4410"}, {"ttyyy:4410", "w:4410"}},
      {"qwertz", {"o\xc3\xb6\xc3\xb6:4410", "m:4410"}, {"omm:4410", ",:4410"}},  // ö in UTF-8: one key
      {"azerty", {"wxcv:4410"}, {"wxcv:4410"}},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.layout) + " " + ::testing::PrintToString(c.typed);
    std::vector<std::string> typed = {"--keys", c.layout, Path("typed.wav")}, azerty = {Path("azerty.wav")},
                             unread = {Path("unread.wav")};
    typed.insert(typed.end(), c.typed.begin(), c.typed.end());
    azerty.insert(azerty.end(), c.azerty.begin(), c.azerty.end());
    unread.insert(unread.end(), c.typed.begin(), c.typed.end());
    std::string typed_out, azerty_out, err;
    ASSERT_EQ(Run(typed, &err, &typed_out), 0) << name << ": " << err;
    ASSERT_EQ(Run(azerty, &err, &azerty_out), 0) << name << ": " << err;
    ASSERT_EQ(Run(unread, &err), 0) << name << ": " << err;
    EXPECT_EQ(Sha256(Path("typed.wav")), Sha256(Path("azerty.wav"))) << name;
    EXPECT_EQ(typed_out, azerty_out) << name;
    if (std::string(c.layout) != "azerty") {
      EXPECT_NE(Sha256(Path("typed.wav")), Sha256(Path("unread.wav"))) << name;
    }
  }
}

// --keys and --patch take what the program's options take, and a mistake
// reads as the program's own.
TEST_F(Renderer, KeysAndPatchMistakesReadAsTheProgramsOwn) {
  std::ofstream(Path("bad.patch")) << "synthscope patch 1\nnote = sixty\n";
  const std::vector<std::vector<std::string>> cases = {
      {"--keys", "dvorak"}, {"--keys"}, {"--keys", ""}, {"--patch"}, {"--patch", ""}, {"--patch", Path("bad.patch")},
  };
  // The program reads no config here and opens nothing: each mistake ends it
  // first. It keeps the instrument and its peers to the process's end by
  // design (a stream callback may outlive it), which a leak check under
  // AddressSanitizer would report as lost: that check is for this process.
  const std::string program = "env -u NSM_URL DISPLAY= XDG_CONFIG_HOME='" + Path("config") +
                              "' ASAN_OPTIONS=detect_leaks=0 '" + SYNTHSCOPE + "'";
  for (const auto& args : cases) {
    std::string from_program, from_renderer;
    EXPECT_EQ(RunProgram(program, args, &from_program), 2) << ::testing::PrintToString(args);
    std::vector<std::string> render_args = args;  // a whole option: the renderer's own arguments after it
    if (args.size() == 2) render_args.insert(render_args.end(), {Path("out.wav"), ":10"});
    EXPECT_EQ(Run(render_args, &from_renderer), 2) << ::testing::PrintToString(args);
    ASSERT_EQ(from_program.rfind("synthscope: ", 0), 0u) << from_program;
    EXPECT_EQ(from_renderer, "synthscope-render: " + from_program.substr(std::strlen("synthscope: ")));
  }
  EXPECT_FALSE(fs::exists(Path("out.wav")));
}

// --help, on standard output with status 0, explains every option the
// usage line (as a mistake quotes it) names, the steps and examples.
TEST_F(Renderer, HelpExplainsEveryOptionOfTheUsageLine) {
  std::string err, help;
  ASSERT_EQ(Run({"--loud"}, &err), 2);
  const auto usage = err.find("(usage: synthscope-render ");
  ASSERT_NE(usage, std::string::npos) << err;
  const std::string line = err.substr(usage);
  ASSERT_EQ(Run({"--help"}, &err, &help), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(help.rfind("usage: synthscope-render ", 0), 0u) << help;
  std::set<std::string> options;
  // Each "--" and the lower-case letters after it.
  for (std::size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < line.size() && line[end] >= 'a' && line[end] <= 'z') ++end;
    if (end > at + 2) options.insert(line.substr(at, end - at));
  }
  EXPECT_EQ(options, (std::set<std::string>{"--block", "--bmp", "--keys", "--patch", "--png", "--rate"}));
  options.insert({"--help", "--version"});
  for (const std::string& o : options) EXPECT_NE(help.find("\n  " + o + " "), std::string::npos) << o;
  for (const char* words : {"KEYS:LENGTH", "88200", "2s", "Examples:", "--keys qwerty", "--rate 48000"})
    EXPECT_NE(help.find(words), std::string::npos) << words;
}

// The picture as PNG holds the very pixels of the BMP.
TEST_F(Renderer, ThePngHoldsTheBmpsPixels) {
  const std::vector<std::vector<std::string>> scripts = {
      {":44100", "w:44100"},
      {"eeeerrrttyyyuu:0.5s", "oo444pp:0.25s"},
  };
  for (const auto& steps : scripts) {
    const std::string name = ::testing::PrintToString(steps);
    std::vector<std::string> args = {"--bmp", Path("out.bmp"), "--png", Path("out.png"), Path("out.wav")};
    args.insert(args.end(), steps.begin(), steps.end());
    std::string err;
    ASSERT_EQ(Run(args, &err), 0) << name << ": " << err;

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, Path("out.png").c_str()), 0) << name << ": " << png.message;
    png.format = PNG_FORMAT_RGB;
    ASSERT_EQ(png.width, static_cast<png_uint_32>(scope::Width));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(scope::Height));
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << name << ": " << png.message;

    SDL_Surface* bmp = SDL_LoadBMP(Path("out.bmp").c_str());
    ASSERT_NE(bmp, nullptr);
    SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
    SDL_Surface* same = SDL_ConvertSurface(bmp, format->format, SDL_SWSURFACE);
    int differ = 0, lit = 0;
    for (int y = 0; y < scope::Height; ++y)
      for (int x = 0; x < scope::Width; ++x) {
        const std::uint32_t b = static_cast<Uint32*>(same->pixels)[y * same->pitch / 4 + x] & 0xffffff;
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * scope::Width + x) * 3];
        differ += b != (std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        lit += b != 0;
      }
    EXPECT_EQ(differ, 0) << name;
    EXPECT_GT(lit, 1000) << name;  // a picture, not two black frames
    SDL_FreeSurface(same);
    SDL_FreeSurface(format);
    SDL_FreeSurface(bmp);
  }
}

// The PNG is written as the sound is: through a symbolic link to its
// target, and a failure to write it leaves neither file.
TEST_F(Renderer, ThePngIsWrittenToWhatItsNameStandsFor) {
  fs::create_symlink("real.png", dir_ / "link.png");
  std::string err;
  ASSERT_EQ(Run({"--png", Path("link.png"), Path("out.wav"), ":4410"}, &err), 0) << err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
  std::ifstream real(Path("real.png"), std::ios::binary);
  std::string magic(8, '\0');
  real.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");

  fs::remove_all(dir_);
  fs::create_directories(dir_);
  EXPECT_EQ(Run({"--png", "/dev/full", Path("out.wav"), ":4410"}, &err), 2);
  EXPECT_EQ(err, "synthscope-render: cannot write /dev/full: No space left on device\n");
  EXPECT_TRUE(Files().empty()) << ::testing::PrintToString(Files());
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
