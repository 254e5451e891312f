/*
 * Writes a buffer to a descriptor until every byte is taken, and creates an mkstemp file whose
 * mode is what open with 0666 would give under the current umask.
 */
#include "files/write_all.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace files {

base::Status WriteAll(int fd, const void* bytes, std::size_t count, std::size_t* done, long long offset) {
  const char* from = static_cast<const char*>(bytes);
  std::size_t written = 0;
  base::Status status = base::Status::Ok();
  while (written < count) {
    // With an offset, each retry writes at offset + written, so after a short write the next call
    // resumes right behind the bytes already taken.
    const ssize_t n = offset < 0 ? write(fd, from + written, count - written)
                                 : pwrite(fd, from + written, count - written, static_cast<off_t>(offset + written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status = base::ErrnoFailure(n == 0 ? EIO : errno);
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (done) *done = written;
  return status;
}

int MakeTemporary(std::string& pattern) {
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return -1;
  const mode_t mask = umask(0);  // read only by setting it: put straight back
  umask(mask);
  // A umask of 022 gives 0644 here, where mkstemp alone would have left 0600.
  fchmod(fd, 0666 & ~mask);
  return fd;
}

}  // namespace files
