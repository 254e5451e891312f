#include "files/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace files {

std::string XdgPath(const char* variable, const char* fallback, const std::string& rest) {
  const char* base = std::getenv(variable);
  if (base && *base) return std::string(base) + "/" + rest;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/" + fallback + "/" + rest;
  return "";
}

bool MakeFolders(const std::string& folder, std::string& error) {
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);  // mkstemp makes it private; give it the usual mode
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool complete = written == text.size() && fsync(fd) == 0;
  const int saved_errno = errno;
  if (close(fd) != 0 || !complete || rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(complete ? errno : saved_errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace files
