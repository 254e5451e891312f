// Keyboard layouts: the key at the same place does the same on each.
#include "control/layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "control/control.h"

namespace {

using control::KeyLayout;
using control::Layout;

// The three rows, left to right, as each layout prints them (QWERTZ's ö in
// UTF-8), and the AZERTY keys of the map at those places.
struct Rows {
  Layout layout;
  std::string typed;
};
const std::string Map = "azertyuiopqsdfghjklmwxcvbn,;";

std::string Translate(Layout layout, const std::string& bytes) {
  KeyLayout keys(layout);
  std::string out;
  for (char c : bytes)
    if (const int key = keys.Translate(static_cast<signed char>(c)); key != KeyLayout::Pending)
      out += static_cast<char>(key);
  return out;
}

TEST(Layout, TheSamePlaceGivesTheSameKey) {
  const Rows rows[] = {
      {Layout::Azerty, Map},
      {Layout::Qwerty, "qwertyuiopasdfghjkl;zxcvbnm,"},
      {Layout::Qwertz, "qwertzuiopasdfghjkl\xC3\xB6yxcvbnm,"},
  };
  for (const Rows& r : rows) EXPECT_EQ(Translate(r.layout, r.typed), Map) << r.typed;
  EXPECT_EQ(Translate(Layout::Qwertz, "\xF6"), "m");  // ö from a Latin-1 terminal
}

// Keys that stay where they are (digits, + and -, control keys), and a map
// key that this layout puts elsewhere does nothing where it stands now.
TEST(Layout, OtherKeysPassAndDisplacedKeysDoNothing) {
  for (Layout layout : {Layout::Qwerty, Layout::Qwertz}) {
    EXPECT_EQ(Translate(layout, "7894+-\x13\x0e"), "7894+-\x13\x0e");
    EXPECT_EQ(Translate(layout, "A"), "A");
  }
  EXPECT_EQ(Translate(Layout::Qwerty, "."), ".");
  EXPECT_EQ(Translate(Layout::Qwertz,
                      "\xC3"
                      "x"),
            "x");  // not ö after all: the lead byte is dropped
}

TEST(Layout, HelpLinesShowTheLayoutsKeys) {
  const KeyLayout azerty(Layout::Azerty), qwerty(Layout::Qwerty), qwertz(Layout::Qwertz);
  for (const char* line : control::HelpLines) EXPECT_EQ(azerty.Help(line), line);
  EXPECT_EQ(qwerty.Help(control::HelpLines[0]), "[qaws edrftg yhujik olp; our] modifier les trucs \n");
  EXPECT_EQ(qwerty.Help(control::HelpLines[1]), control::HelpLines[1]);
  EXPECT_EQ(qwerty.Help(control::HelpLines[2]), "[zxcvbnm,] pour les notes (foireuxmaismarche)\n");
  EXPECT_EQ(qwertz.Help(control::HelpLines[0]), "[qaws edrftg zhujik olp\xC3\xB6 our] modifier les trucs \n");
  // The keys of the same place on every layout.
  EXPECT_EQ(qwerty.Help(control::HelpLines[3]), "[^G] porte on/off [ESPACE] silence\n");
  EXPECT_EQ(qwertz.Help(control::HelpLines[3]), "[^G] porte on/off [ESPACE] silence\n");
}

// AZERTY keeps the program's own words; the other layouts read plain
// English, with their own keys.
TEST(Layout, HelpLinesAreEnglishOffAzerty) {
  const std::vector<std::string> azerty(std::begin(control::HelpLines), std::end(control::HelpLines));
  EXPECT_EQ(KeyLayout(Layout::Azerty).HelpLines(), azerty);
  const std::vector<std::string> qwerty = {
      "[qaws edrftg yhujik olp; our] raise and lower the settings\n",
      "[+-] OSC1's waveform [7894] the waveforms of LFO1 to LFO4\n",
      "[zxcvbnm,] play the notes\n",
      "[^G] gate on/off [SPACE] silence\n",
      "[PAGE UP/DOWN] the previous / next sound\n",
  };
  EXPECT_EQ(KeyLayout(Layout::Qwerty).HelpLines(), qwerty);
  const std::vector<std::string> qwertz = KeyLayout(Layout::Qwertz).HelpLines();
  ASSERT_EQ(qwertz.size(), qwerty.size());
  EXPECT_EQ(qwertz[0], "[qaws edrftg zhujik olp\xC3\xB6 our] raise and lower the settings\n");
  EXPECT_EQ(qwertz[2], "[yxcvbnm,] play the notes\n");
  EXPECT_EQ(qwertz[3], qwerty[3]);
  EXPECT_EQ(qwertz[4], qwerty[4]);
}

TEST(Layout, Names) {
  Layout layout = Layout::Azerty;
  EXPECT_TRUE(control::LayoutNamed("qwertz", layout));
  EXPECT_EQ(layout, Layout::Qwertz);
  EXPECT_FALSE(control::LayoutNamed("dvorak", layout));
  EXPECT_EQ(layout, Layout::Qwertz);
}

}  // namespace
