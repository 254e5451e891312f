// Text from a file (its name, a line, a value) made safe to quote in a
// message on a terminal: every control byte (C0, DEL, and the C1 controls as
// UTF-8 encodes them) is written as \xNN, so that an escape sequence in a
// patch or a file name reaches the terminal as text, never as a command.
// Everything else, UTF-8 letters included, is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace base {

inline std::string Printable(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char byte) {
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 0xf];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    if (byte < 0x20 || byte == 0x7f) {
      escape(byte);
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080 to U+009F: CSI (U+009B) among them
      escape(byte);
      escape(static_cast<unsigned char>(next));
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace base
