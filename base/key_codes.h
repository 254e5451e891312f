// Keys that no character stands for, as the terminal's reader and the
// window both hand them on: codes above every 8-bit character (which
// travel as signed chars, -128 to 127), so that no byte is ever taken for
// one of them.
#pragma once

namespace base {

inline constexpr int PageUpKey = 0x1000;    // ESC [ 5 ~ on a terminal
inline constexpr int PageDownKey = 0x1001;  // ESC [ 6 ~

// Whether a key is one of these rather than a character.
constexpr bool NamedKey(int key) { return key >= PageUpKey && key <= PageDownKey; }

}  // namespace base
