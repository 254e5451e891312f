// The factory bank: every sound in the build tree's bank reads, is written
// exactly as Ctrl+S writes it (its description line aside), has a name and a
// one-line description; descriptions and names are read as the bank's
// convention says; a folder's sounds are listed sorted, FIFOs left out; a
// name is found in the bank first, then among the player's own.
#include "patch/factory_bank.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "patch/patch.h"

namespace {

namespace fs = std::filesystem;

// The whole file as stored, to compare with the text that loading and writing the sound would
// give.
std::string TextOf(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary: it creates or truncates the file and is closed, its text flushed,
// before the next statement runs.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// SYNTHSCOPE_BANK is set by the build. The build tree's bank is searched first and the installed
// folder last, and BankFolder names the first of them.
TEST(FactoryBank, TheBuildTreeFindsTheSourcesBank) {
  EXPECT_EQ(patch::BankFolders().front(), SYNTHSCOPE_BANK);
  EXPECT_EQ(patch::BankFolder(), SYNTHSCOPE_BANK);
  EXPECT_EQ(patch::BankFolders().back(), "/usr/share/synthscope/patches");
}

TEST(FactoryBank, EverySoundReadsAndIsWrittenAsCtrlSWritesIt) {
  const auto sounds = patch::SoundsIn(SYNTHSCOPE_BANK);
  ASSERT_TRUE(sounds) << sounds.message();
  // A floor, not a count: sounds can be added to the bank without changing the test.
  EXPECT_GE(sounds.value().size(), 22u);
  std::set<std::string> descriptions;
  for (const patch::Sound& sound : sounds.value()) {
    SCOPED_TRACE(sound.name);
    // Names hold only lowercase letters, digits and hyphens, and do not begin with a hyphen.
    EXPECT_EQ(sound.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos);
    EXPECT_NE(sound.name.front(), '-');
    // The path is built from the folder and the name, so a sound's name is its file name without
    // the .patch ending.
    EXPECT_EQ(sound.path, std::string(SYNTHSCOPE_BANK) + "/" + sound.name + ".patch");
    EXPECT_GE(sound.description.size(), 10u);
    EXPECT_LT(sound.description.size(), 100u);  // one line of the README's table and of --list-patches
    // insert reports false for a description already in the set, so two sounds with one
    // description fail here.
    EXPECT_TRUE(descriptions.insert(sound.description).second) << "the same description twice";

    synth::Settings s;
    synth::WaveCounters counters{};
    // Load fills both the settings and the wave counters, and Write needs both to rebuild the
    // text.
    const base::Status loaded = patch::Load(sound.path, s, counters);
    ASSERT_TRUE(loaded) << loaded.message();
    // The header, the description, then what Ctrl+S writes after its header.
    const std::string written = patch::Write(s, counters);
    // Write's text begins with the header line, so cutting header.size() bytes from it leaves what
    // follows the header. The expected file puts the description comment between the two.
    const std::string header = std::string(patch::Header) + "\n";
    EXPECT_EQ(TextOf(sound.path), header + "# " + sound.description + "\n" + written.substr(header.size()));
  }
}

// A text whose first line is not the header has no description. After the header, the first line
// whose first non-blank character is # gives it, with blanks and a carriage return trimmed from
// both ends and inner spacing kept. An empty first comment gives an empty description rather than
// a later one.
TEST(FactoryBank, TheDescriptionIsTheFirstCommentAfterTheHeader) {
  struct Case {
    const char* text;
    const char* description;
  };
  const Case cases[] = {
      {"synthscope patch 1\n# a slow tremolo\nnote = 58\n", "a slow tremolo"},
      {"synthscope patch 1\nnote = 58\n#   later,  kept as written  \r\n# second\n", "later,  kept as written"},
      {"synthscope patch 1\n#\n# second\n", ""},
      {"synthscope patch 1\nnote = 58\n", ""},
      {"# not a patch\nsynthscope patch 1\n# after\n", ""},
      {"synthscope patch 1\n    # indented\n", "indented"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(patch::Description(c.text), c.description) << c.text;
  const std::string longer = "synthscope patch 1\n# " + std::string(500, 'x') + "\n";
  // A longer description is cut, not refused: 500 x's come back as MaxDescriptionBytes of them.
  EXPECT_EQ(patch::Description(longer), std::string(patch::MaxDescriptionBytes, 'x'));
}

// Only an exact .patch ending counts: bell.patc and a.patch.old are names, while .patch alone,
// empty text, . and .. are not.
TEST(FactoryBank, ANameHasNoSlashAndNoPatchEnding) {
  struct Case {
    const char* text;
    bool name;
  };
  const Case cases[] = {
      {"bell", true},         {"slow-drift", true}, {"bell.patch", false}, {"./bell", false},
      {"sounds/bell", false}, {"", false},          {".", false},          {"..", false},
      {"bell.patc", true},    {".patch", false},    {"a.patch.old", true},
  };
  for (const Case& c : cases) EXPECT_EQ(patch::IsSoundName(c.text), c.name) << c.text;
}

// Each test gets an empty folder of its own and points XDG_DATA_HOME at its data subfolder, where
// the player's own sounds are then looked for. The old value is put back afterwards.
class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so the pattern must be a writable array
    // rather than a string literal.
    char pattern[] = "/tmp/factory_bank_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_data_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (old_data_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", old_data_.c_str(), 1);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::string old_data_;
};

TEST_F(Folders, AFoldersSoundsAreListedSortedWithoutWhatIsNoPatch) {
  WriteText(Path("zither.patch"), "synthscope patch 1\n# plucked\n");
  WriteText(Path("alpha.patch"), "not a patch at all");
  WriteText(Path("notes.txt"), "synthscope patch 1\n# not listed\n");
  WriteText(Path(".hidden.patch"), "synthscope patch 1\n# not listed\n");
  ASSERT_EQ(mkfifo(Path("fifo.patch").c_str(), 0644), 0);
  fs::create_directory(Path("folder.patch"));
  const auto sounds = patch::SoundsIn(dir_.string());
  ASSERT_TRUE(sounds) << sounds.message();
  // alpha.patch, though its text is no patch, is listed; notes.txt, the hidden file, the FIFO and
  // the folder are not.
  ASSERT_EQ(sounds.value().size(), 2u);
  // Sorted by name: alpha comes first although it was written after zither, and its description is
  // empty.
  EXPECT_EQ(sounds.value()[0].name, "alpha");
  EXPECT_EQ(sounds.value()[0].description, "");
  EXPECT_EQ(sounds.value()[1].name, "zither");
  EXPECT_EQ(sounds.value()[1].description, "plucked");
  EXPECT_EQ(sounds.value()[1].path, Path("zither.patch"));

  // A folder that does not exist lists no sounds and is not an error, while a file given as the
  // folder is one.
  const auto none = patch::SoundsIn(Path("not-there"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().empty());
  EXPECT_FALSE(patch::SoundsIn(Path("notes.txt")));
}

TEST_F(Folders, ANameIsTheBanksFirstThenThePlayersOwn) {
  const auto sounds = patch::SoundsIn(SYNTHSCOPE_BANK);
  ASSERT_TRUE(sounds && !sounds.value().empty());
  const patch::Sound& first = sounds.value().front();
  fs::create_directories(Path("data/synthscope/patches"));
  // The first bank sound's name is put among the player's own as well: the bank's copy is found
  // and marked as factory.
  WriteText(Path("data/synthscope/patches/" + first.name + ".patch"), "synthscope patch 1\n");
  WriteText(Path("data/synthscope/patches/mine.patch"), "synthscope patch 1\n");

  const auto bank = patch::FindSound(first.name);
  ASSERT_TRUE(bank) << bank.message();
  EXPECT_EQ(bank.value().path, first.path);
  EXPECT_TRUE(bank.value().factory);
  const auto mine = patch::FindSound("mine");
  ASSERT_TRUE(mine) << mine.message();
  EXPECT_EQ(mine.value().path, Path("data/synthscope/patches/mine.patch"));
  EXPECT_FALSE(mine.value().factory);
  // A control byte in the name is shown escaped in the message, as a backslash, an x and two hex
  // digits.
  const auto none = patch::FindSound("no\x1b-such");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.message(),
            "no sound named 'no\\x1b-such' (synthscope --list-patches lists the sounds and their names)");
}

}  // namespace
