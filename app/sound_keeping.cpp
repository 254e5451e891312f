#include "app/sound_keeping.h"

#include <cstdio>

#include "app/config.h"
#include "patch/patch.h"
#include "patch/patch_folder.h"

namespace app {

void RememberLabels(bool shown) {
  const std::string path = ConfigPath();
  if (path.empty()) return;
  if (const base::Status kept = SetConfigValue(path, "labels", shown ? "on" : "off"); !kept)
    std::fprintf(stderr, "synthscope: cannot keep the labels' state in %s: %s\n", path.c_str(), kept.message().c_str());
}

bool SaveSound(const synth::Settings& s, const synth::WaveCounters& counters, const std::string& path) {
  const base::Result<std::string> to = path.empty() ? patch::NewPatchPath() : base::Result<std::string>(path);
  const base::Status done = to ? patch::Save(to.value(), s, counters) : to.status();
  if (done) {
    std::printf("Saved the sound to %s\n", to.value().c_str());
  } else {
    std::fprintf(stderr, "synthscope: cannot save the sound to %s: %s\n",
                 to ? to.value().c_str() : patch::PatchFolder().c_str(), done.message().c_str());
  }
  std::fflush(stdout);
  return static_cast<bool>(done);
}

}  // namespace app
