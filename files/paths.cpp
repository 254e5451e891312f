/*
 * Path helpers that either read the name as text (DirectoryOf) or ask the file system (SameFile by
 * device and inode, Resolve by walking links with lstat and readlink).
 */
#include "files/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // "a/b" gives "a", "/b" gives "/", and "b" gives ".".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

base::Result<std::string> Resolve(const std::string& named) {
  std::string path = named;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit (MAXSYMLINKS)
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    // A relative target is read from the link's own folder: a link "d/l" to "x" gives "d/x".
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return base::ErrnoFailure(ELOOP);
}

}  // namespace files
