// What --patch names: a file that is there, a sound of the bank by its name,
// a new file in a folder that is there; and --list-patches on the command
// line. Each refusal is one line naming what is wrong.
#include "app/patch_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/options.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, and XDG_DATA_HOME points into it. The player's own patches
// (data/synthscope/patches) therefore live there and go with TearDown.
class PatchChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/patch_choice_test.XXXXXX";
    // mkdtemp fills in the X's in place and returns null on failure. ASSERT then stops SetUp, so
    // no test runs without its folder.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The last argument, 1, replaces any value the environment already had, for the whole process.
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(PatchChoice, AFileThereIsLoadedAndSavedEvenIfItIsNoPatch) {
  std::ofstream(Path("kept.patch")) << "synthscope patch 1\n";
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere.patch", Path("dangling.patch").c_str()), 0);
  // A regular file, a FIFO, a dangling symlink and the folder itself are all chosen for loading
  // and saving alike. ChoosePatch does not check their type or text here.
  for (const std::string& given : {Path("kept.patch"), Path("fifo"), Path("dangling.patch"), dir_.string()}) {
    const auto choice = app::ChoosePatch(given);
    ASSERT_TRUE(choice) << choice.message();
    EXPECT_EQ(choice.value().load, given);
    EXPECT_EQ(choice.value().save, given);
    EXPECT_FALSE(choice.value().create);
  }
}

TEST_F(PatchChoice, AFileNotThereYetStartsFromTheStartAndIsMadeBySaving) {
  for (const std::string& given : {Path("new.patch"), Path("new"), Path("new.txt")}) {
    const auto choice = app::ChoosePatch(given);
    ASSERT_TRUE(choice) << choice.message();
    EXPECT_EQ(choice.value().load, "");
    EXPECT_EQ(choice.value().save, given);
    EXPECT_TRUE(choice.value().create);
  }
  // The folder stays empty, so choosing a new path creates nothing; the file appears only when it
  // is saved.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PatchChoice, ANewFileNeedsItsFolder) {
  std::ofstream(Path("plain")) << "x";
  const auto missing = app::ChoosePatch(Path("no/such/new.patch"));
  ASSERT_FALSE(missing);
  // The refusal names the path, then the folder that is missing, then the system's error text.
  EXPECT_EQ(missing.message(),
            Path("no/such/new.patch") + ": cannot be made: " + Path("no/such") + ": No such file or directory");
  // Under a file: the path is no file's, and the reader says so.
  const auto under_file = app::ChoosePatch(Path("plain/new.patch"));
  ASSERT_TRUE(under_file);
  // The path is accepted with load set to it, so the error comes later, from reading.
  EXPECT_EQ(under_file.value().load, Path("plain/new.patch"));
}

TEST_F(PatchChoice, ANameIsABankSoundNeverWrittenOrThePlayersOwn) {
  const std::string bank = std::string(SYNTHSCOPE_BANK) + "/";
  std::string name;
  // The stem of the last file the iterator yields is used. Any sound of the bank should resolve
  // the same way.
  for (const auto& e : fs::directory_iterator(SYNTHSCOPE_BANK)) name = e.path().stem().string();
  ASSERT_FALSE(name.empty());
  const auto factory = app::ChoosePatch(name);
  ASSERT_TRUE(factory) << factory.message();
  EXPECT_EQ(factory.value().load, bank + name + ".patch");
  // An empty save means a bank sound is never written.
  EXPECT_EQ(factory.value().save, "");
  EXPECT_FALSE(factory.value().create);

  fs::create_directories(Path("data/synthscope/patches"));
  std::ofstream(Path("data/synthscope/patches/mine.patch")) << "synthscope patch 1\n";
  // A name found among the player's own patches loads and saves that file.
  const auto own = app::ChoosePatch("mine");
  ASSERT_TRUE(own) << own.message();
  EXPECT_EQ(own.value().load, Path("data/synthscope/patches/mine.patch"));
  EXPECT_EQ(own.value().save, Path("data/synthscope/patches/mine.patch"));

  const auto none = app::ChoosePatch("no-such-sound");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.message(),
            "no sound named 'no-such-sound' (synthscope --list-patches lists the sounds and their names)");
}

TEST(Options, ListPatchesIsAnOptionOfItsOwn) {
  app::Options o;
  std::string error;
  ASSERT_TRUE(app::ParseOptions({"--list-patches"}, o, error)) << error;
  EXPECT_TRUE(o.list_patches);
  EXPECT_FALSE(o.list);
  // Parsing again with --list clears list_patches, so the two flags never carry over from one
  // parse to the next.
  ASSERT_TRUE(app::ParseOptions({"--list"}, o, error)) << error;
  EXPECT_FALSE(o.list_patches);
}

}  // namespace
