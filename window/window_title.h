// The window's title: what the window shows (the labels on or off, the
// sound's name where one is loaded) and what Tab does. A sound's name
// comes from a file: it is shown in printable characters (control
// characters as '?'), cut to at most 60 bytes at a UTF-8 character's start.
#pragma once

#include <string>

namespace window {

inline constexpr const char* TitleLabelsOff = "synthscope (Tab shows the labels)";
inline constexpr const char* TitleLabelsOn = "synthscope (labels shown, Tab hides them)";
inline constexpr std::size_t LongestSoundName = 60;

// "synthscope (Tab shows the labels)", or "synthscope: NAME (...)".
std::string WindowTitle(bool labels_shown, const std::string& sound_name);

}  // namespace window
