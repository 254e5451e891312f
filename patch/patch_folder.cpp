#include "patch/patch_folder.h"

#include <unistd.h>

#include <cstdio>

#include "files/user_files.h"

namespace patch {

std::string PatchFolder() { return files::XdgPath("XDG_DATA_HOME", ".local/share", "synthscope/patches"); }

std::string NewPatchPath(std::string& error) {
  const std::string folder = PatchFolder();
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return "";
  }
  if (!files::MakeFolders(folder, error)) return "";
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/sound-%03d.patch", n);
    const std::string path = folder + name;
    if (access(path.c_str(), F_OK) != 0) return path;
  }
  error = folder + ": no free name";
  return "";
}

}  // namespace patch
