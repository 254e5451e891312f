// Keys from the bytes a keyboard sends, with the waits that ran out and the
// end of input: a table of byte streams and the keys they make.
#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/key_codes.h"

namespace {

constexpr int Wait = -1;  // EscapeWaitMs went by without a byte
constexpr int End = -2;   // the end of input
constexpr int Esc = console::Escape;

struct KeyCase {
  const char* name;
  bool sequences;          // a terminal: escape sequences read
  std::vector<int> input;  // bytes, Wait and End
  std::vector<int> keys;   // the keys made, up to the first ESC after the end
  bool waiting;            // still waiting for the rest of a sequence at the end
};

std::vector<int> KeysOf(const KeyCase& c, bool& waiting) {
  console::KeyReader reader(c.sequences);
  std::vector<int> keys;
  bool ended = false;
  for (int event : c.input) {
    if (event == Wait) {
      reader.Expire();
    } else if (event == End) {
      reader.End();
      ended = true;
    } else {
      reader.Byte(static_cast<unsigned char>(event));
    }
    for (int key; reader.Take(key);) {
      keys.push_back(key);
      if (ended && key == Esc) break;  // every key after the end is ESC
    }
  }
  waiting = reader.Waiting();
  return keys;
}

class KeyReader : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyReader, MakesTheKeys) {
  bool waiting = false;
  EXPECT_EQ(KeysOf(GetParam(), waiting), GetParam().keys);
  EXPECT_EQ(waiting, GetParam().waiting);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyReader,
    testing::Values(
        KeyCase{"BytesAreKeys", true, {'w', 'x', 19, 9}, {'w', 'x', 19, 9}, false},
        KeyCase{"AByteAbove127IsSigned", true, {0xE9}, {-23}, false},
        KeyCase{"ALoneEscapeIsEscapeAfterTheWait", true, {Esc}, {}, true},
        KeyCase{"ALoneEscapeOnceTheWaitRanOut", true, {Esc, Wait, 'w'}, {Esc, 'w'}, false},
        KeyCase{"EscapeWithoutATerminalIsAKeyAtOnce", false, {Esc, '[', 'A'}, {Esc, '[', 'A'}, false},
        KeyCase{"AnArrowIsOneNoKey", true, {Esc, '[', 'A', 'w'}, {console::NoKey, 'w'}, false},
        KeyCase{"ParametersAreReadToTheFinalByte", true, {Esc, '[', '1', ';', '5', 'C'}, {console::NoKey}, false},
        KeyCase{"AnSs3KeyIsOneNoKey", true, {Esc, 'O', 'P', 'x'}, {console::NoKey, 'x'}, false},
        KeyCase{"TheConsolesFunctionKeyIsOneNoKey", true, {Esc, '[', '[', 'A', 'c'}, {console::NoKey, 'c'}, false},
        KeyCase{"AltWithAKeyIsOneNoKey", true, {Esc, 'w', 'x'}, {console::NoKey, 'x'}, false},
        KeyCase{"EscapePressedAgainMakesTheLastOneTheKey", true, {Esc, Esc, Esc, Wait}, {Esc}, false},
        KeyCase{"EscapeAgainThenAnArrow", true, {Esc, Esc, '[', 'B'}, {console::NoKey}, false},
        KeyCase{"ASequenceCutOffByTheWaitIsNoKey", true, {Esc, '[', '1', Wait, 'v'}, {console::NoKey, 'v'}, false},
        KeyCase{"ASequenceWaitsForItsFinalByte", true, {Esc, '[', '1', ';'}, {}, true},
        KeyCase{"TheEndOfInputIsEscape", true, {'w', End}, {'w', Esc}, false},
        KeyCase{"TheEndOfInputWithoutATerminalIsEscape", false, {End}, {Esc}, false},
        KeyCase{"TheEndAfterALoneEscapeIsOneEscape", true, {Esc, End}, {Esc}, false},
        KeyCase{"TheEndCutsASequenceOff", true, {Esc, '[', End}, {console::NoKey, Esc}, false},
        KeyCase{"PageUpAndPageDownAreKeys",
                true,
                {Esc, '[', '5', '~', Esc, '[', '6', '~'},
                {base::PageUpKey, base::PageDownKey},
                false},
        KeyCase{"PageKeysWithoutATerminalAreBytes", false, {Esc, '[', '6', '~'}, {Esc, '[', '6', '~'}, false},
        // Shift+Page Down, Insert (ESC [ 2 ~), F5 (ESC [ 15 ~).
        KeyCase{"OtherTildeKeysAreNoKey",
                true,
                {Esc, '[', '6', ';', '2', '~', Esc, '[', '2', '~', Esc, '[', '1', '5', '~'},
                {console::NoKey, console::NoKey, console::NoKey},
                false},
        KeyCase{"APageKeyCutOffByTheWaitIsNoKey", true, {Esc, '[', '5', Wait, '~'}, {console::NoKey, '~'}, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(KeyReaderEnd, EveryKeyAfterTheEndIsEscape) {
  console::KeyReader reader(true);
  reader.End();
  for (int i = 0; i < 3; ++i) {
    int key = 0;
    ASSERT_TRUE(reader.Take(key));
    EXPECT_EQ(key, Esc);
  }
}

}  // namespace
