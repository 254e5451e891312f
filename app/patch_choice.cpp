#include "app/patch_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/printable.h"
#include "files/paths.h"
#include "patch/factory_bank.h"

namespace app {

base::Result<PatchChoice> ChoosePatch(const std::string& given) {
  struct stat st {};
  // Anything there, a dangling link or a file we may not look at included,
  // is the file meant: the reader says what is wrong with it.
  if (lstat(given.c_str(), &st) == 0 || errno != ENOENT) return PatchChoice{given, given, false};
  if (patch::IsSoundName(given)) {
    const base::Result<patch::Found> found = patch::FindSound(given);
    if (!found) return found.status();
    return PatchChoice{found.value().path, found.value().factory ? "" : found.value().path, false};
  }
  const std::string folder = files::DirectoryOf(given);
  const auto cannot = [&](const std::string& why) {
    return base::Status::Failure(base::Printable(given) + ": cannot be made: " + base::Printable(folder) + ": " + why);
  };
  if (stat(folder.c_str(), &st) != 0) return cannot(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return cannot(std::strerror(ENOTDIR));
  if (access(folder.c_str(), W_OK | X_OK) != 0) return cannot(std::strerror(errno));
  return PatchChoice{"", given, true};
}

}  // namespace app
