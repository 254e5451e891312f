/*
 * Plain narrows to float and lets std::to_chars pick the shortest text that reads back as it;
 * Decimal builds on Plain, and Quoted escapes byte by byte.
 */
#include "lv2/turtle_text.h"

#include <charconv>
#include <cstdio>

namespace plugin {

std::string Decimal(double v) {
  std::string out = Plain(v);
  // A whole value prints as "3", a Turtle integer, and ".0" makes it 3.0. A form with an exponent,
  // such as 1e-05, is left as a Turtle double.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string Plain(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, static_cast<float>(v)).ptr);
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace plugin
