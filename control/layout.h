// Keyboard layouts: the key map is laid out by position on an AZERTY
// keyboard (each raise key above its lower key, the notes on the bottom
// row). On another layout, the key at the same position does the same:
//
//   position    AZERTY           QWERTY           QWERTZ
//   top row     a z e r t y u i o p   q w e r t y u i o p   q w e r t z u i o p
//   middle row  q s d f g h j k l m   a s d f g h j k l ;   a s d f g h j k l ö
//   bottom row  w x c v b n , ;       z x c v b n m ,       y x c v b n m ,
//
// The digits and + - are the same characters on every layout (and on the
// numeric keypad). QWERTZ's ö comes as two bytes in UTF-8 (or one in
// Latin-1); it is read as one key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace control {

enum class Layout { Azerty, Qwerty, Qwertz };

// The layout by its name (azerty, qwerty, qwertz); false for none of them.
bool LayoutNamed(std::string_view name, Layout& layout);

class KeyLayout {
 public:
  explicit KeyLayout(Layout layout = Layout::Azerty) : layout_(layout) {}

  // The key of the map (its AZERTY character) that a byte read on this
  // layout stands for; Pending while a key of two bytes is half read.
  // Bytes with no place in the map are passed on as they are.
  static constexpr int Pending = -2000;
  int Translate(int byte);

  // A help line with the keys shown as this layout has them.
  std::string Help(const char* line) const;

  // The help lines printed at start, each with its line end: the
  // program's own words on AZERTY, plain English on the other layouts,
  // the keys as this layout has them.
  std::vector<std::string> HelpLines() const;

 private:
  Layout layout_;
  bool half_o_umlaut_ = false;
};

}  // namespace control
