/*
 * Builds the title by making the sound's name printable, trimming it to LongestSoundName bytes,
 * then putting it after the program's name.
 */
#include "window/window_title.h"

namespace window {

std::string WindowTitle(bool labels_shown, const std::string& sound_name) {
  std::string name;
  for (char c : sound_name) {
    const unsigned char u = static_cast<unsigned char>(c);
    name += u < 32 || u == 127 ? '?' : c;
  }
  if (name.size() > LongestSoundName) {
    std::size_t cut = LongestSoundName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    name.resize(cut);
  }
  const std::string title = labels_shown ? TitleLabelsOn : TitleLabelsOff;
  if (name.empty()) return title;
  // The name goes just after the program's name, before the rest of the title: "bell" with the
  // labels off gives "synthscope: bell (Tab shows the labels)".
  return "synthscope: " + name + title.substr(std::string("synthscope").size());
}

}  // namespace window
