/*
 * Maps the bytes read on a QWERTY or QWERTZ keyboard to the AZERTY characters the key map uses, by
 * position in three parallel 28-character strings. Help does the reverse for display. Translate
 * keeps one flag across calls to join QWERTZ's two-byte UTF-8 ö into the single Latin-1 byte its
 * string holds.
 */
#include "control/layout.h"

#include <cstring>

#include "base/key_codes.h"
#include "control/control.h"

namespace control {

namespace {

// Each layout's characters in the AZERTY map's order of positions.
constexpr const char Azerty[] = "azertyuiopqsdfghjklmwxcvbn,;";
constexpr const char Qwerty[] = "qwertyuiopasdfghjkl;zxcvbnm,";
constexpr const char Qwertz[] = "qwertzuiopasdfghjkl\xF6yxcvbnm,";  // \xF6 stands for ö
// The terminating null is excluded; the static_assert keeps all three strings the same length so
// positions line up.
constexpr int Positions = sizeof Azerty - 1;
static_assert(sizeof Qwerty - 1 == Positions && sizeof Qwertz - 1 == Positions);

// Any layout value other than Qwerty or Qwertz falls back to the AZERTY string.
const char* Keys(Layout layout) {
  switch (layout) {
    case Layout::Qwerty:
      return Qwerty;
    case Layout::Qwertz:
      return Qwertz;
    default:
      return Azerty;
  }
}

constexpr unsigned char Utf8Lead = 0xC3, Utf8OUmlaut = 0xB6, Latin1OUmlaut = 0xF6;

}  // namespace

bool LayoutNamed(std::string_view name, Layout& layout) {
  if (name == "azerty")
    layout = Layout::Azerty;
  else if (name == "qwerty")
    layout = Layout::Qwerty;
  else if (name == "qwertz")
    layout = Layout::Qwertz;
  else
    return false;
  return true;
}

// On QWERTZ, 0xC3 is held back as Pending. If the next byte is 0xB6 it becomes 0xF6 to match the ö
// in the QWERTZ string; any other byte is translated on its own and the 0xC3 is lost. Example on
// QWERTY: 'z' is at position 20, where AZERTY has 'w', so it returns 'w'.
int KeyLayout::Translate(int byte) {
  if (layout_ == Layout::Azerty || base::NamedKey(byte)) return byte;
  const auto b = static_cast<unsigned char>(byte);
  if (layout_ == Layout::Qwertz) {
    if (half_o_umlaut_) {
      half_o_umlaut_ = false;
      if (b == Utf8OUmlaut) byte = static_cast<signed char>(Latin1OUmlaut);
    } else if (b == Utf8Lead) {
      half_o_umlaut_ = true;
      return Pending;
    }
  }
  const char* keys = Keys(layout_);
  for (int i = 0; i < Positions; ++i)
    if (static_cast<char>(byte) == keys[i] && byte != 0) return Azerty[i];
  // A character the map gives another position on this layout is not that key here.
  for (int i = 0; i < Positions; ++i)
    if (static_cast<char>(byte) == Azerty[i]) return 0;
  // Bytes found in neither string, such as digits and + -, pass unchanged.
  return byte;
}

// Only characters between brackets are remapped, each to the one at the same position on this
// layout. On QWERTY "[aqzs" becomes "[qaws"; QWERTZ's ö is written as its two UTF-8 bytes.
std::string KeyLayout::Help(const char* line) const {
  std::string out;
  bool in_keys = false;
  for (const char* c = line; *c; ++c) {
    if (*c == '[') in_keys = true;
    if (*c == ']') in_keys = false;
    const char* at = in_keys ? std::strchr(Azerty, *c) : nullptr;
    if (!at || *c == 0) {
      out += *c;
      continue;
    }
    const char key = Keys(layout_)[at - Azerty];
    if (key == '\xF6')
      out += "\xC3\xB6";  // ö, in UTF-8
    else
      out += key;
  }
  return out;
}

std::vector<std::string> KeyLayout::HelpLines() const {
  std::vector<std::string> lines;
  // The words depend on the layout and the keys on Help, so a QWERTY player sees English lines
  // with QWERTY keys.
  const auto& words = layout_ == Layout::Azerty ? control::HelpLines : control::EnglishHelpLines;
  for (const char* line : words) lines.push_back(Help(line));
  return lines;
}

}  // namespace control
