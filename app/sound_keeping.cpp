/*
 * Performs the live program's two writes: the sound on Ctrl+S, and the labels' state in the config
 * file. Each reports its outcome in one line, and SaveSound's bool is the only result returned.
 */
#include "app/sound_keeping.h"

#include <cstdio>

#include "app/config.h"
#include "base/printable.h"
#include "files/kept_file.h"
#include "patch/patch.h"
#include "patch/patch_folder.h"

namespace app {

void RememberLabels(bool shown) {
  const std::string path = ConfigPath();
  // With no config path, the labels' state is quietly not kept.
  if (path.empty()) return;
  if (const base::Status kept = SetConfigValue(path, "labels", shown ? "on" : "off"); !kept)
    std::fprintf(stderr, "synthscope: cannot keep the labels' state in %s: %s\n", base::Printable(path).c_str(),
                 kept.message().c_str());
}

bool SaveSound(const synth::Settings& s, const synth::WaveCounters& counters, const std::string& path, bool create) {
  // This starts as the given path, so a named save that succeeds reports that path. Only SaveNew
  // or a failure replaces it.
  base::Result<std::string> saved = path;
  bool taken = false;
  if (path.empty())
    saved = patch::SaveNew(s, counters);
  else if (base::Status done =
               create ? files::CreateNewFile(path, patch::Write(s, counters), &taken) : patch::Save(path, s, counters);
           !done)
    saved = done;
  if (saved) {
    std::printf("Saved the sound to %s\n", base::Printable(saved.value()).c_str());
  } else {
    std::fprintf(stderr, "synthscope: cannot save the sound to %s: %s\n",
                 base::Printable(path.empty() ? patch::PatchFolder() : path).c_str(), saved.message().c_str());
  }
  std::fflush(stdout);
  return static_cast<bool>(saved);
}

}  // namespace app
