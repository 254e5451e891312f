// The order Page Down and Page Up step through the sounds in: a table of
// places, with the wrap at both ends and the start from a sound that is
// none of them; and a sound found by its file, however it is named.
#include "patch/sound_steps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StepCase {
  const char* name;
  std::size_t size, current;
  int by;
  std::size_t expected;
};

class Neighbour : public testing::TestWithParam<StepCase> {};

TEST_P(Neighbour, StepsAndWraps) {
  const StepCase& c = GetParam();
  EXPECT_EQ(patch::Neighbour(c.size, c.current, c.by), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, Neighbour,
    testing::Values(StepCase{"NextFromTheMiddle", 5, 2, +1, 3}, StepCase{"PreviousFromTheMiddle", 5, 2, -1, 1},
                    StepCase{"NextAfterTheLastIsTheFirst", 5, 4, +1, 0},
                    StepCase{"PreviousBeforeTheFirstIsTheLast", 5, 0, -1, 4},
                    StepCase{"NextFromNoneIsTheFirst", 5, 5, +1, 0}, StepCase{"PreviousFromNoneIsTheLast", 5, 5, -1, 4},
                    StepCase{"OneSoundStaysItself", 1, 0, +1, 0}, StepCase{"OneSoundBackwardsToo", 1, 0, -1, 0}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// The file the player started from, named through a link or with ./ in
// front, is the listed sound it is.
TEST(SoundSteps, ASoundIsFoundByItsFileHoweverNamed) {
  const fs::path dir = fs::temp_directory_path() / ("sound_steps_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<patch::Listed> list;
  for (const char* name : {"a", "b", "c"}) {
    const fs::path file = dir / (std::string(name) + ".patch");
    std::ofstream(file) << "synthscope patch 1\n";
    list.push_back({{name, "", file.string()}, false});
  }
  fs::create_symlink(dir / "b.patch", dir / "link.patch");
  EXPECT_EQ(patch::PlaceOf(list, (dir / "link.patch").string()), 1u);
  EXPECT_EQ(patch::PlaceOf(list, (dir / "." / "c.patch").string()), 2u);
  EXPECT_EQ(patch::PlaceOf(list, (dir / "d.patch").string()), 3u);  // not there: none of them
  EXPECT_EQ(patch::PlaceOf(list, ""), 3u);                          // the start sound
  fs::remove_all(dir);
}

}  // namespace
