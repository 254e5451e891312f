// stall_writes.so, loaded with LD_PRELOAD: a disk that stalls once. The
// first pwrite to the file named $STALL_WRITES_FILE (its full path) that
// reaches byte $STALL_WRITES_AFTER or beyond waits $STALL_WRITES_SECONDS
// first, then writes as asked; every other write goes straight through.
#include <dlfcn.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

std::atomic<bool> stalled{false};

bool IsTheFile(int fd) {
  const char* wanted = std::getenv("STALL_WRITES_FILE");
  if (!wanted) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  return n > 0 && std::string(path, static_cast<std::size_t>(n)) == wanted;
}

void StallOnce(int fd, size_t count, off_t offset) {
  if (stalled.load()) return;
  const char* after = std::getenv("STALL_WRITES_AFTER");
  const char* seconds = std::getenv("STALL_WRITES_SECONDS");
  if (!after || !seconds || !IsTheFile(fd)) return;
  if (offset + static_cast<off_t>(count) <= std::atoll(after) || stalled.exchange(true)) return;
  const double wait = std::atof(seconds);
  timespec left{static_cast<time_t>(wait),
                static_cast<long>((wait - static_cast<double>(static_cast<time_t>(wait))) * 1e9)};
  const int saved = errno;
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
  errno = saved;
}

ssize_t Write(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  StallOnce(fd, count, offset);
  const auto real = reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, name));
  return real(fd, bytes, count, offset);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return Write("pwrite", fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return Write("pwrite64", fd, bytes, count, offset);
}
