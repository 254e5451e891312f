#include "files/read_small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {

std::string NotRegularReason(unsigned mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return base::ErrnoFailure(EISDIR).message();
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "a device, not a regular file";
}

base::Result<std::string> ReadSmallDescriptor(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return base::ErrnoFailure(errno);
  if (const std::string why = NotRegularReason(st.st_mode); !why.empty()) return base::Status::Failure(why);
  const auto too_large = base::Status::Failure("larger than 1 MiB, more than a file of this program's ever holds");
  if (static_cast<unsigned long long>(st.st_size) > MaxKeptFileBytes) return too_large;
  // One byte more than the limit is asked for, so that a file that grew
  // since the fstat is still caught.
  std::string text(MaxKeptFileBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::ErrnoFailure(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > MaxKeptFileBytes) return too_large;
  text.resize(got);
  return text;
}

base::Result<std::string> ReadSmallFile(const std::string& path, bool* missing) {
  if (missing) *missing = false;
  // A device is refused before it is opened: opening one may act (a tape
  // rewinds, a terminal hangs up).
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (const std::string why = NotRegularReason(st.st_mode); !why.empty()) return base::Status::Failure(why);
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (missing && (errno == ENOENT || errno == ENOTDIR)) {
      *missing = true;
      return std::string();
    }
    return base::ErrnoFailure(errno);
  }
  base::Result<std::string> text = ReadSmallDescriptor(fd);  // the descriptor's type decides, whatever stat saw
  close(fd);
  return text;
}

}  // namespace files
