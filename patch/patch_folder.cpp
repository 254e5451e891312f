/*
 * Finds the player's patch folder by the XDG data-home rule and saves a sound under the first free
 * numbered name in it.
 */
#include "patch/patch_folder.h"

#include <cstdio>

#include "base/printable.h"
#include "files/kept_file.h"
#include "files/user_files.h"
#include "patch/patch.h"

namespace patch {

std::string PatchFolder() { return files::XdgPath("XDG_DATA_HOME", ".local/share", "synthscope/patches"); }

base::Result<std::string> SaveNew(const synth::Settings& s, const synth::WaveCounters& counters) {
  const std::string folder = PatchFolder();
  if (folder.empty()) return base::Status::Failure("neither XDG_DATA_HOME nor HOME is set");
  if (base::Status made = files::MakeFolders(folder); !made)
    return base::Status::Failure(base::Printable(made.message()));
  // The text is made once, before the loop, and is the same for every name tried.
  const std::string text = Write(s, counters);
  // Names go from sound-001.patch upwards; %03d pads to three digits but grows past them, so 1000
  // gives sound-1000.patch. A name already there sets `taken` and moves on to the next number; any
  // other failure ends the search, naming the file without its leading '/'.
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/sound-%03d.patch", n);
    const std::string path = folder + name;
    bool taken = false;
    const base::Status saved = files::CreateNewFile(path, text, &taken);
    if (saved) return path;
    if (!taken) return base::Status::Failure(base::Printable(name + 1) + ": " + saved.message());
  }
  return base::Status::Failure(base::Printable(folder) + ": no free name");
}

}  // namespace patch
