#include "patch/patch_folder.h"

#include <unistd.h>

#include <cstdio>

#include "files/user_files.h"

namespace patch {

std::string PatchFolder() { return files::XdgPath("XDG_DATA_HOME", ".local/share", "synthscope/patches"); }

base::Result<std::string> NewPatchPath() {
  const std::string folder = PatchFolder();
  if (folder.empty()) return base::Status::Failure("neither XDG_DATA_HOME nor HOME is set");
  if (base::Status made = files::MakeFolders(folder); !made) return made;
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/sound-%03d.patch", n);
    const std::string path = folder + name;
    if (access(path.c_str(), F_OK) != 0) return path;
  }
  return base::Status::Failure(folder + ": no free name");
}

}  // namespace patch
