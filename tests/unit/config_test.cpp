// The config file: defaults the command line overrides, and each mistake
// named with its file and line.
#include "app/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Config text is written to a fresh file and read back with app::ReadConfig, which turns each
// `name = value` line into a `--name value` pair in file order, for example `keys = qwerty`
// becoming `--keys`, `qwerty`. app::ParseOptions then reads that list with any command-line words
// appended after it, so a later flag overrides an earlier one. A failed read reports the path
// followed by `:LINE: ...`. app::SetConfigValue rewrites one setting in place, and app::ConfigPath
// picks the file's location from the environment.
class Config : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in `dir` itself, so each test gets its own directory. path_ names
  // a file inside it that no test has written yet.
  void SetUp() override {
    char dir[] = "/tmp/config_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    path_ = std::string(dir) + "/config";
  }
  // The file has to be unlinked before rmdir, because rmdir only removes an empty directory. The
  // directory is path_ up to its last '/'. When a test never created the file, the unlink just
  // fails and its result is ignored.
  void TearDown() override {
    unlink(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
  }
  // Overwrites the file with `text`. `args` is assigned only when the read succeeds, while `error`
  // always takes the message, so a failed case keeps the caller's old `args`.
  bool Read(const std::string& text, std::vector<std::string>& args, std::string& error) {
    // The ofstream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and closed before ReadConfig opens the file.
    std::ofstream(path_) << text;
    const base::Result<std::vector<std::string>> read = app::ReadConfig(path_);
    if (read) args = read.value();
    error = read.message();
    return static_cast<bool>(read);
  }
  std::string path_;
};

TEST_F(Config, DefaultsAndTheCommandLineWins) {
  std::vector<std::string> args;
  std::string error;
  // Blank and `#` lines are skipped, and `  midi=none  ` shows that spaces around the name and
  // value are trimmed.
  ASSERT_TRUE(Read("# mine\n\nkeys = qwerty\noutput = none\ndriver = 1\n  midi=none  \npatch = a.patch\n", args, error))
      << error;
  // Appended after the config's words, the same way the command line is, so `qwertz` replaces the
  // config's `qwerty`.
  args.insert(args.end(), {"--keys", "qwertz"});
  app::Options o;
  ASSERT_TRUE(app::ParseOptions(args, o, error)) << error;
  EXPECT_EQ(o.keys, "qwertz");
  EXPECT_EQ(o.output_key, '4');
  EXPECT_EQ(o.driver, "1");
  EXPECT_EQ(o.midi, 0);
  EXPECT_EQ(o.patch, "a.patch");
}

// A missing file is a success with no words, not an error.
TEST_F(Config, NoFileIsNoDefaults) {
  const base::Result<std::vector<std::string>> read = app::ReadConfig(path_ + ".none");
  ASSERT_TRUE(read) << read.message();
  EXPECT_TRUE(read.value().empty());
}

// The config's gate stays apart from the command line's: a patch comes between.
TEST_F(Config, GateAndNoteLengthAreTheConfigsOwn) {
  std::vector<std::string> args;
  std::string error;
  ASSERT_TRUE(Read("gate = on\nnote-length = 1.5\n", args, error)) << error;
  // Passing this count to ParseOptions marks the first words as the config's. A gate among them
  // lands in config_gate, while a gate after them lands in gate.
  const std::size_t from_config = args.size();
  app::Options o;
  ASSERT_TRUE(app::ParseOptions(args, o, error, from_config)) << error;
  EXPECT_EQ(o.config_gate, std::optional<bool>(true));
  EXPECT_EQ(o.gate, std::nullopt);
  EXPECT_EQ(o.note_length, 1.5);
  // The second parse reuses `o` and does not clear config_gate: the config's value stays true
  // while the command line's is false.
  args.insert(args.end(), {"--gate", "off"});
  ASSERT_TRUE(app::ParseOptions(args, o, error, from_config)) << error;
  EXPECT_EQ(o.config_gate, std::optional<bool>(true));
  EXPECT_EQ(o.gate, std::optional<bool>(false));
}

TEST_F(Config, MistakesNameTheFileAndLine) {
  struct Case {
    std::string text, error;
  };
  // Each expected message is appended to path_. A missing output for a driver has no single line
  // to blame, so its message carries no line number.
  const Case cases[] = {
      {"keys = qwerty\nkeys qwerty\n", ":2: not a name = value line"},
      {"colour = blue\n",
       ":1: unknown setting 'colour' (the settings are output, driver, keys, midi, patch, labels, gate, "
       "note-length and scale)"},
      {"gate = maybe\n", ":1: --gate is on or off, not 'maybe'"},
      {"note-length = 0.001\n", ":1: --note-length is a number of seconds from 0.01 to 60, not '0.001'"},
      {"\nkeys = dvorak\n", ":2: no keyboard layout 'dvorak' (the layouts are azerty, qwerty or qwertz)"},
      {"output = pulse\n", ":1: no output type 'pulse' (the types are alsa, oss, jack, none, or 1 to 4)"},
      {"patch =\n", ":1: --patch needs a value: the patch file"},
      {"labels = # on\n", ":1: --labels needs a value: on or off"},
      {"driver = 1\n", ": driver needs output"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::string error;
    EXPECT_FALSE(Read(c.text, args, error)) << c.text;
    EXPECT_EQ(error, path_ + c.error);
  }
}

TEST_F(Config, ACommentMayFollowAValueAndLinesMayEndInCr) {
  std::vector<std::string> args;
  std::string error;
  // A lone '\r' ends a line as '\n' does. `# laptop` follows spaces and is dropped, whereas the
  // `#` in `take#2` has no blank before it and stays part of the value.
  ASSERT_TRUE(Read("keys = qwerty   # laptop\rpatch = take#2.patch\r\n", args, error)) << error;
  EXPECT_EQ(args, (std::vector<std::string>{"--keys", "qwerty", "--patch", "take#2.patch"}));
  EXPECT_FALSE(Read("midi = none#\n", args, error));  // a `#` after no blank is the value's
}

// Every setting takes a comment after its value, after spaces or a tab.
TEST_F(Config, EverySettingTakesACommentAfterItsValue) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"output = jack   # the server\n", {"--output", "jack"}},
      {"output = none\ndriver = No sound  # its only one\n", {"--output", "none", "--driver", "No sound"}},
      {"keys = qwertz\t# Berlin\n", {"--keys", "qwertz"}},
      {"midi = none # no keyboard\n", {"--midi", "none"}},
      {"patch = take#2.patch  # the second\n", {"--patch", "take#2.patch"}},
      {"labels = on  # show them\n", {"--labels", "on"}},
      {"gate = off # endless\n", {"--gate", "off"}},
      {"note-length = 1.5\t# legato\n", {"--note-length", "1.5"}},
      {"scale = 2  # a 4K screen\n", {"--scale", "2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::string error;
    ASSERT_TRUE(Read(c.text, args, error)) << c.text << error;
    EXPECT_EQ(args, c.args) << c.text;
  }
}

// Setting a value changes that value alone: every line a person wrote stays
// as written, comments, blank lines and line ends included.
TEST_F(Config, SettingAValueKeepsEveryOtherLine) {
  struct Case {
    std::string before, after;
  };
  // These cases cover several edits. An existing `labels` line is changed in place with its
  // spacing and trailing comment kept. A commented-out `# labels` line is not counted as the
  // setting. A missing setting is appended at the end, after a line end is added to a last line
  // that has none. The added line reuses the file's own line end, `\r\n` or `\r`.
  const Case cases[] = {
      {"", "labels = on\n"},
      {"# mine\nkeys = qwerty\n", "# mine\nkeys = qwerty\nlabels = on\n"},
      {"# mine\n\nlabels = off\nkeys = qwerty\n", "# mine\n\nlabels = on\nkeys = qwerty\n"},
      {"  labels=off   # for the desk\n", "  labels=on   # for the desk\n"},
      {"# labels = off\nlabels =\n", "# labels = off\nlabels = on\n"},
      {"keys = qwerty", "keys = qwerty\nlabels = on\n"},
      {"keys = qwerty\r\n\r\n", "keys = qwerty\r\n\r\nlabels = on\r\n"},
      {"labels = off\rkeys = qwerty\r", "labels = on\rkeys = qwerty\r"},
  };
  for (const Case& c : cases) {
    // Binary mode on both sides, so every `\r` is compared byte for byte.
    std::ofstream(path_, std::ios::binary) << c.before;
    const base::Status set = app::SetConfigValue(path_, "labels", "on");
    ASSERT_TRUE(set) << set.message();
    std::ifstream in(path_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.after) << c.before;
  }
}

// XDG_CONFIG_HOME wins while it is set. Only once it is unset does HOME/.config take over. These
// calls change the environment of the whole test process.
TEST(ConfigPath, FollowsXdgConfigHomeThenHome) {
  setenv("XDG_CONFIG_HOME", "/x", 1);
  EXPECT_EQ(app::ConfigPath(), "/x/synthscope/config");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/h", 1);
  EXPECT_EQ(app::ConfigPath(), "/h/.config/synthscope/config");
}

}  // namespace
