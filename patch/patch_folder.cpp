#include "patch/patch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace patch {

std::string PatchFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return std::string(data) + "/synthscope/patches";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/synthscope/patches";
  return "";
}

std::string NewPatchPath(std::string& error) {
  const std::string folder = PatchFolder();
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return "";
  }
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return "";
    }
  }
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
