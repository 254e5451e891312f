/*
 * Prints two sections: the factory bank's sounds, then the patch folder's. Each section names its
 * folder, or gives one line saying why there is none or why it cannot be listed. PrintSounds puts
 * the descriptions in one column, placed after the longest name up to NameColumn.
 */
#include "app/patch_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/printable.h"
#include "patch/factory_bank.h"
#include "patch/patch_folder.h"

namespace app {

namespace {

// Names longer than this push their description along rather than widen
// every row.
constexpr std::size_t NameColumn = 24;

void PrintSounds(std::FILE* out, const std::vector<patch::Sound>& sounds) {
  std::size_t width = 0;
  // The column width is the longest printable name, capped at NameColumn. With names of 10 and 30
  // bytes it is 24, so the 30-byte name pushes its own description past the column.
  for (const patch::Sound& s : sounds) width = std::max(width, std::min(NameColumn, base::Printable(s.name).size()));
  for (const patch::Sound& s : sounds) {
    const std::string name = base::Printable(s.name);
    // A sound with no description gets no padding, so its row has no trailing spaces.
    if (s.description.empty())
      std::fprintf(out, "  %s\n", name.c_str());
    else
      std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), name.c_str(), base::Printable(s.description).c_str());
  }
}

}  // namespace

void PrintPatchList(std::FILE* out) {
  const std::string bank = patch::BankFolder();
  if (bank.empty()) {
    std::string looked;
    // With no bank folder found, every folder searched is joined with ", " so the line says where
    // it looked.
    for (const std::string& folder : patch::BankFolders()) looked += (looked.empty() ? "" : ", ") + folder;
    std::fprintf(out, "The factory sounds: none found (looked in %s)\n", base::Printable(looked).c_str());
  } else {
    const base::Result<std::vector<patch::Sound>> sounds = patch::SoundsIn(bank);
    std::fprintf(out, "The factory sounds (%s), for --patch NAME:\n", base::Printable(bank).c_str());
    if (!sounds)
      std::fprintf(out, "  cannot be listed: %s\n", sounds.message().c_str());
    else
      PrintSounds(out, sounds.value());
  }

  const std::string own = patch::PatchFolder();
  if (own.empty()) {
    std::fprintf(out, "Your sounds: none (neither XDG_DATA_HOME nor HOME is set)\n");
    return;
  }
  std::fprintf(out, "Your sounds (%s), kept by Ctrl+S:\n", base::Printable(own).c_str());
  const base::Result<std::vector<patch::Sound>> sounds = patch::SoundsIn(own);
  if (!sounds)
    std::fprintf(out, "  cannot be listed: %s\n", sounds.message().c_str());
  else if (sounds.value().empty())
    std::fprintf(out, "  none yet\n");
  else
    PrintSounds(out, sounds.value());
}

}  // namespace app
