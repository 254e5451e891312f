/*
 * Builds per-user paths from the XDG variables or HOME, and makes a chain of folders one level at
 * a time with mkdir. XdgPath reports no error of its own, only "" when neither variable is set.
 */
#include "files/user_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace files {

// A variable set to "" counts as unset, so with XDG_CONFIG_HOME empty and HOME=/home/u the example
// gives "/home/u/.config/synthscope/config".
std::string XdgPath(const char* variable, const char* fallback, const std::string& rest) {
  const char* base = std::getenv(variable);
  if (base && *base) return std::string(base) + "/" + rest;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/" + fallback + "/" + rest;
  return "";
}

base::Status MakeFolders(const std::string& folder) {
  // The search starts after index 1, so a leading '/' never yields an empty or root part: "/a/b"
  // makes "/a", then the whole "/a/b", as substr to npos takes everything. EEXIST is passed over,
  // so folders that are already there do no harm.
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
      return base::Status::Failure(part + ": " + std::strerror(errno));
  }
  return base::Status::Ok();
}

}  // namespace files
