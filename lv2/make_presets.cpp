// Writes the bundle's presets at build time, one per factory sound:
//
//   make_presets MANIFEST.in MANIFEST.out PRESETS.out [NAME.patch...]
//
// MANIFEST.out is MANIFEST.in with an entry for each sound (byte for byte
// MANIFEST.in when there is none); PRESETS.out describes them
// (preset_ttl.h). Each file is read by the patch reader, as the programs
// read it; a sound's description is its first comment line after the
// header ("# " then the text). A file that does not read, a description
// that is not UTF-8, or two sounds of one name fail with the file (and its
// line) and status 1, so the build stops there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/printable.h"
#include "files/read_small_file.h"
#include "lv2/preset_ttl.h"
#include "patch/factory_bank.h"
#include "patch/patch.h"

namespace {

struct Sound {
  std::string name, path;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_presets: %s\n", message.c_str());
  std::exit(1);
}

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF), as a Turtle reader demands.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int more = 0;
    unsigned min = 0, cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, min = 0x10000, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// The sound's description, as the bank reads it (patch/factory_bank.h),
// which must be UTF-8 to stand in the bundle's Turtle.
std::string Description(const Sound& sound, std::string_view text) {
  std::string description = patch::Description(text);
  if (!IsUtf8(description)) Fail(base::Printable(sound.path) + ": the description is not UTF-8");
  return description;
}

std::string Read(const std::string& path) {
  const base::Result<std::string> text = files::ReadSmallFile(path);
  if (!text) Fail(base::Printable(path) + ": " + text.message());
  return text.value();
}

void Write(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out || std::fputs(text.c_str(), out) < 0 || std::fclose(out) != 0) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_presets MANIFEST.in MANIFEST.out PRESETS.out [NAME.patch...]\n");
    return 2;
  }
  std::vector<Sound> sounds;
  std::set<std::string> names;
  for (int i = 4; i < argc; ++i) {
    const std::string path = argv[i];
    const std::string name = std::filesystem::path(path).stem().string();
    if (name.empty()) Fail(base::Printable(path) + ": a sound needs a name before .patch");
    if (!IsUtf8(name)) Fail(base::Printable(path) + ": the name is not UTF-8");
    if (!names.insert(name).second) Fail(base::Printable(path) + ": a second sound named " + base::Printable(name));
    sounds.push_back(Sound{name, path});
  }
  std::sort(sounds.begin(), sounds.end(), [](const Sound& a, const Sound& b) { return a.name < b.name; });

  std::string manifest = Read(argv[1]);
  std::string presets = plugin::PresetsHeader();
  if (!sounds.empty()) manifest += "\n" + plugin::ManifestPrefix();
  for (const Sound& sound : sounds) {
    synth::Settings s;
    synth::WaveCounters counters{};
    if (const base::Status loaded = patch::Load(sound.path, s, counters); !loaded) Fail(loaded.message());
    const std::string description = Description(sound, Read(sound.path));
    manifest += plugin::ManifestEntry(sound.name);
    presets += plugin::PresetResource(sound.name, description, s, counters);
  }
  Write(argv[2], manifest);
  Write(argv[3], presets);
  return 0;
}
