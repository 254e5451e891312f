/*
 * Builds the Page Down and Page Up list from the bank folder and then the patch folder, and finds
 * places in it.
 */
#include "patch/sound_steps.h"

#include "files/paths.h"
#include "patch/patch_folder.h"

namespace patch {

base::Result<std::vector<Listed>> StepList() {
  std::vector<Listed> list;
  // The bank goes first. A folder that is "" (none found, or no home) is skipped instead of
  // failing.
  for (const bool factory : {true, false}) {
    const std::string folder = factory ? BankFolder() : PatchFolder();
    if (folder.empty()) continue;
    const base::Result<std::vector<Sound>> sounds = SoundsIn(folder);
    if (!sounds) return sounds.status();
    for (const Sound& sound : sounds.value()) list.push_back({sound, factory});
  }
  return list;
}

// With size 3, current 2 and +1 gives 0, and current 0 and -1 gives 2; current 3 (none) gives 0 or
// 2. Any `by` above 0 steps forward and any other value steps back.
std::size_t Neighbour(std::size_t size, std::size_t current, int by) {
  if (current >= size) return by > 0 ? 0 : size - 1;
  if (by > 0) return current + 1 == size ? 0 : current + 1;
  return current == 0 ? size - 1 : current - 1;
}

// SameFile compares the files, not the paths' texts, so a path spelled another way still finds its
// place; an empty path is none.
std::size_t PlaceOf(const std::vector<Listed>& list, const std::string& path) {
  if (path.empty()) return list.size();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (files::SameFile(list[i].sound.path, path)) return i;
  return list.size();
}

}  // namespace patch
