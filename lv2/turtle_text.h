// Values written into the bundle's Turtle files: numbers that read back as
// the very float the plugin holds, and strings quoted so that any UTF-8 text
// (a patch, a description) survives a Turtle reader.
#pragma once

#include <string>
#include <string_view>

namespace plugin {

// A Turtle decimal: the shortest form that reads back as the same float,
// with a decimal point (or an exponent, then a Turtle double).
std::string Decimal(double v);

// A number in words: the shortest form that reads back as the same float.
std::string Plain(double v);

// A Turtle string in double quotes: backslashes, quotes and control bytes
// escaped, other bytes (UTF-8) as they are.
std::string Quoted(std::string_view text);

}  // namespace plugin
