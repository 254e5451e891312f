// The output and driver menus against a fake library and scripted keys.
#include "console/select_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/output_list.h"
#include "capture.h"
#include "stored.h"

namespace {

// The separator line printed above and below each menu's heading and again after its list of
// entries.
const std::string S = "---------------------------------------------------------\n";
const std::string OutputMenu = S + "Output Type\n" + S +
                               "1 - Direct Sound\n2 - Windows Multimedia Waveout\n3 - ASIO\n4 - NoSound\n" + S +
                               "Press a corresponding number or ESC to quit\n";

// Replays a fixed string as keystrokes. Reading past the end fails the test and exits with status
// 3, so a menu that keeps waiting for keys cannot hang the run.
class ScriptedKeys : public console::Keyboard {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(keys.begin(), keys.end()) {}
  int ReadKey() override {
    if (keys_.empty()) {
      ADD_FAILURE() << "the menu read more keys than the script has";
      std::exit(3);
    }
    // The byte goes through signed char, so a byte of 0x80 or above comes back negative: 0xFF
    // gives -1, while ESC gives 27.
    const int key = static_cast<signed char>(keys_.front());
    keys_.pop_front();
    return key;
  }
  // Keys not yet read. Tests check that it is 0 to prove the menu consumed the whole script.
  std::size_t Left() const { return keys_.size(); }

 private:
  std::deque<char> keys_;
};

// Records what the menus set and answers their queries from public fields, which each test adjusts
// before running.
class FakeLibrary : public console::SoundLibrary {
 public:
  float version = 3.74f;
  std::vector<std::string> drivers = {"first", "second"};
  bool init_ok = true;
  int error = 0;
  std::string detail;
  // -1 in output or driver means the menu never set it. inits and count_queries count calls.
  int output = -1, driver = -1, inits = 0, count_queries = 0;
  std::vector<std::string> calls;

  float GetVersion() override { return version; }
  void SetOutput(int code) override { output = code; }
  int GetOutput() override { return output; }
  int GetNumDrivers() override {
    ++count_queries;
    return static_cast<int>(drivers.size());
  }
  const char* GetDriverName(int i) override { return drivers[static_cast<size_t>(i)].c_str(); }
  void SetDriver(int i) override { driver = i; }
  // Every start must ask for 44100 Hz, 32 channels and no flags. The result is whatever the test
  // put in init_ok.
  bool Init(int rate, int channels, unsigned int flags) override {
    ++inits;
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 32);
    EXPECT_EQ(flags, 0u);
    return init_ok;
  }
  int GetError() override { return error; }
  const char* GetErrorDetail() override { return detail.c_str(); }
};

// ok means SelectOutput returned Started and quit means Quit. A Failed result leaves both false.
struct Result {
  bool ok;
  std::string text;
  bool quit;
};

Result RunMenus(FakeLibrary& lib, ScriptedKeys& keys, const console::Preset& preset = {}) {
  console::MenuResult result = console::MenuResult::Failed;
  // Whatever SelectOutput writes to out becomes text, so tests compare the full printed output.
  const std::string text = Capture([&](std::FILE* out) { result = console::SelectOutput(keys, lib, out, preset); });
  return Result{result == console::MenuResult::Started, text, result == console::MenuResult::Quit};
}

// The expected driver menu. For {"first", "second"} its body is "1 - first\n2 - second\n",
// numbered from 1 and headed by the output's name.
std::string DriverMenu(const std::string& heading, const std::vector<std::string>& names) {
  std::string text = S + heading + " Driver list\n" + S;
  for (std::size_t i = 0; i < names.size(); ++i) text += std::to_string(i + 1) + " - " + names[i] + "\n";
  return text + S + "Press a corresponding number or ESC to quit\n";
}

TEST(SelectOutput, OldLibraryIsRefused) {
  FakeLibrary lib;
  lib.version = 3.73f;
  ScriptedKeys keys("");
  const Result r = RunMenus(lib, keys);
  EXPECT_FALSE(r.ok);
  // An empty script means the refusal happens before any key is read, since reading one would
  // exit.
  EXPECT_EQ(r.text, "Error : You are using the wrong DLL version!  You should be using FMOD 3.74\n");
}

// Each output key passes its code, and the heading names the type in force.
TEST(SelectOutput, OutputKeysAndHeadings) {
  struct Case {
    char key;
    int code;
    std::string heading;
  };
  for (const Case& c : {Case{'1', 2, "Direct Sound"}, Case{'2', 1, "Windows Multimedia Waveout"}, Case{'3', 7, "ASIO"},
                        Case{'4', 0, "NoSound"}}) {
    FakeLibrary lib;
    // The output key, then '2', which picks driver index 1.
    ScriptedKeys keys(std::string(1, c.key) + "2");
    const Result r = RunMenus(lib, keys);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(lib.output, c.code);
    EXPECT_EQ(lib.driver, 1);
    EXPECT_EQ(lib.inits, 1);
    EXPECT_EQ(r.text, OutputMenu + DriverMenu(c.heading, lib.drivers)) << c.key;
  }
}

// The heading shows what the library reports, not what was asked for.
TEST(SelectOutput, HeadingForCodesWithoutAName) {
  // Ignores SetOutput and reports its own code, so the heading can only come from GetOutput.
  class Stubborn : public FakeLibrary {
    int GetOutput() override { return reported; }

   public:
    int reported = 0;
  };
  // 3, 8 and -1 have no name and give an empty heading; 6, 4 and 5 are named.
  for (int reported : {3, 8, -1, 6, 4, 5}) {
    Stubborn lib;
    lib.reported = reported;
    ScriptedKeys keys("11");
    const std::string name = reported == 6   ? "Alsa"
                             : reported == 4 ? "Open Sound System"
                             : reported == 5 ? "Enlightment Sound Daemon"
                                             : "";
    EXPECT_EQ(RunMenus(lib, keys).text, OutputMenu + DriverMenu(name, lib.drivers)) << reported;
  }
}

TEST(SelectOutput, OtherKeysAreIgnoredInBothMenus) {
  FakeLibrary lib;
  // 'x', '5' and '\x01' are ignored by the output menu and '4' picks NoSound. Then '0', '3', '9'
  // and 'a' are ignored by the driver menu and '1' picks index 0.
  ScriptedKeys keys(
      "x5\x01"
      "4"
      "0"
      "3"
      "9a"
      "1");  // '0' is index -1; '3' and '9' are beyond two drivers
  const Result r = RunMenus(lib, keys);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(lib.output, 0);
  EXPECT_EQ(lib.driver, 0);
  EXPECT_EQ(keys.Left(), 0u);
  EXPECT_EQ(r.text, OutputMenu + DriverMenu("NoSound", lib.drivers));
}

TEST(SelectOutput, TheTenthDriverIsTheKeyAfterNine) {
  FakeLibrary lib;
  lib.drivers.clear();
  for (int i = 1; i <= 11; ++i) lib.drivers.push_back("dev" + std::to_string(i));
  // ':' follows '9' in ASCII, so with eleven drivers it selects index 9, the tenth driver. '4'
  // first picks NoSound.
  ScriptedKeys keys("4:");
  const Result r = RunMenus(lib, keys);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(lib.driver, 9);
  EXPECT_NE(r.text.find("10 - dev10\n11 - dev11\n"), std::string::npos);
}

TEST(SelectOutput, DriverCountIsAskedBeforeEveryLine) {
  FakeLibrary lib;
  // With two drivers and key '1', the test expects four count queries.
  ScriptedKeys keys("41");
  RunMenus(lib, keys);
  // once per listed driver, once to end the list, once for the chosen key
  EXPECT_EQ(lib.count_queries, 4);
}

TEST(SelectOutput, FailedStartPrintsTheErrorText) {
  FakeLibrary lib;
  lib.init_ok = false;
  // Error code 6 is the soundcard-features text. The test expects no Reason line because detail is
  // empty.
  lib.error = 6;
  ScriptedKeys keys("11");
  const Result r = RunMenus(lib, keys);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(lib.inits, 1);
  EXPECT_EQ(r.text, OutputMenu + DriverMenu("Direct Sound", lib.drivers) + "Error!\n" +
                        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)\n");
}

// The library's reason, where it has one, follows the error's own text.
TEST(SelectOutput, FailedStartSaysTheLibrarysReason) {
  struct Case {
    int error;
    std::string detail, said;
  };
  // When detail is non-empty it follows as "Reason: ..." on its own line. Code 4 with an empty
  // detail prints only its text.
  const Case cases[] = {
      {6, "\"system\" refused 16-bit stereo at 44100 Hz: PortAudio: Invalid sample rate",
       "Soundcard does not support the features needed for this soundsystem (16bit stereo output)\n"
       "Reason: \"system\" refused 16-bit stereo at 44100 Hz: PortAudio: Invalid sample rate\n"},
      {3, "this output has no driver to play through",
       "Error initializing output device.\nReason: this output has no driver to play through\n"},
      {4, "", "The output device is already in use and cannot be reused.\n"},
  };
  for (const Case& c : cases) {
    FakeLibrary lib;
    lib.init_ok = false;
    lib.error = c.error;
    lib.detail = c.detail;
    ScriptedKeys keys("");
    // The preset picks ASIO and driver 0, so no menu is printed or read and the output is only the
    // error.
    const Result r = RunMenus(lib, keys, {'3', 0});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(r.text, "Error!\n" + c.said) << c.error;
  }
}

// Choices from the command line: an output skips the first menu, a driver
// as well skips the second, and the start is the one the keys would make.
TEST(SelectOutput, PresetChoicesSkipTheirMenus) {
  struct Case {
    console::Preset preset;
    std::string keys;
    bool init_ok;
    int code, driver;
    std::string text;
  };
  const std::vector<std::string> names = {"first", "second"};
  // A driver of -1 in the preset still shows the driver menu, whose keys pick it. In the second
  // case 'x' is ignored there before '1'.
  const Case cases[] = {
      {{'3', -1}, "2", true, 7, 1, DriverMenu("ASIO", names)},
      {{'4', -1}, "x1", true, 0, 0, DriverMenu("NoSound", names)},
      {{'1', 1}, "", true, 2, 1, ""},
      {{'2', 0}, "", false, 1, 0, "Error!\nThe output device is already in use and cannot be reused.\n"},
  };
  for (const Case& c : cases) {
    FakeLibrary lib;
    lib.init_ok = c.init_ok;
    // Used only by the case whose start fails, which prints code 4's text.
    lib.error = 4;
    ScriptedKeys keys(c.keys);
    const Result r = RunMenus(lib, keys, c.preset);
    EXPECT_EQ(r.ok, c.init_ok) << c.preset.output_key;
    EXPECT_EQ(lib.output, c.code) << c.preset.output_key;
    EXPECT_EQ(lib.driver, c.driver) << c.preset.output_key;
    EXPECT_EQ(lib.inits, 1) << c.preset.output_key;
    EXPECT_EQ(r.text, c.text) << c.preset.output_key;
    EXPECT_EQ(keys.Left(), 0u) << c.preset.output_key;
  }
}

// Each of the four menu entries is listed with a short name and its menu name, then the driver
// count and the drivers indented. One driver is written in the singular.
TEST(OutputList, EveryMenuEntryWithItsDrivers) {
  FakeLibrary lib;
  const std::string list = Capture([&](std::FILE* out) { app::PrintOutputList(lib, out); });
  EXPECT_EQ(list,
            "1 alsa (Direct Sound): 2 drivers\n  1 - first\n  2 - second\n"
            "2 oss (Windows Multimedia Waveout): 2 drivers\n  1 - first\n  2 - second\n"
            "3 jack (ASIO): 2 drivers\n  1 - first\n  2 - second\n"
            "4 none (NoSound): 2 drivers\n  1 - first\n  2 - second\n");
  lib.drivers = {"only"};
  EXPECT_NE(Capture([&](std::FILE* out) { app::PrintOutputList(lib, out); }).find("4 none (NoSound): 1 driver\n"),
            std::string::npos);
}

// ESC in either menu leaves them without starting anything.
TEST(SelectOutput, EscapeLeavesTheMenus) {
  // ESC at once, after an ignored key, in the driver menu, and after a driver key out of range.
  // None of them starts the library.
  for (const char* script : {"\x1b", "x\x1b", "4\x1b", "49\x1b"}) {
    FakeLibrary lib;
    ScriptedKeys keys(script);
    const Result r = RunMenus(lib, keys);
    EXPECT_TRUE(r.quit) << script;
    EXPECT_FALSE(r.ok) << script;
    EXPECT_EQ(lib.inits, 0) << script;
  }
}

TEST(SelectOutput, WithNoDriversOnlyEscapeLeaves) {
  FakeLibrary lib;
  lib.drivers.clear();
  // With no drivers, no key in the driver menu matches, so digits and ':' are all read and ignored
  // until ESC.
  ScriptedKeys keys("41234:\x1b");
  const Result r = RunMenus(lib, keys);
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(lib.inits, 0);
  EXPECT_EQ(keys.Left(), 0u);  // every key was read before ESC left
}

// The texts as the sound library words them, one line per code from 0.
TEST(ErrorText, EveryCode) {
  // Lines skips blank and '#' lines, so the file must hold exactly the 19 texts for codes 0 to 18.
  const std::vector<std::string> texts = stored::Lines("error_texts.txt");
  ASSERT_EQ(texts.size(), 19u);
  for (int code = 0; code <= 18; ++code) EXPECT_EQ(console::ErrorText(code), texts[code]) << code;
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // int. It is checked along with both values just outside 0 to 18.
  for (int code : {-1, 19, -2147483647 - 1, 2147483647}) EXPECT_STREQ(console::ErrorText(code), "Unknown error");
}

}  // namespace
