#include "files/kept_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/atomic_write.h"
#include "files/paths.h"
#include "files/read_small_file.h"
#include "files/write_all.h"

namespace files {

namespace {

constexpr int LockTries = 200;  // 10 ms apart: 2 s
constexpr const char* LeftAsItIs = ": left as it is";

base::Status ReadOnly() { return base::Status::Failure(std::string("the file is read-only") + LeftAsItIs); }
base::Status Unreadable(int error) {
  return base::Status::Failure(std::string("the file cannot be read (") + base::ErrnoFailure(error).message() + ")" +
                               LeftAsItIs);
}

// Root may write anything: the mode is then read as what the person wants.
base::Status ModeRefuses(const struct stat& st) {
  if (geteuid() != 0) return base::Status::Ok();  // the kernel's own check, at the open
  if ((st.st_mode & 0444) == 0) return Unreadable(EACCES);
  if ((st.st_mode & 0222) == 0) return ReadOnly();
  return base::Status::Ok();
}

bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

// Whether a new file beside `target` can take its place as it is: one name
// only, an owner and group we can give, and a folder we can write.
bool CanReplace(const std::string& target, const struct stat& st) {
  if (st.st_nlink != 1) return false;
  if (geteuid() != 0 && (st.st_uid != geteuid() || !InGroup(st.st_gid))) return false;
  return access(DirectoryOf(target).c_str(), W_OK | X_OK) == 0;
}

// The new text over the old in the same file, every name and the owner kept.
base::Status RewriteInPlace(int fd, const struct stat& st, const std::string& text) {
  const auto size = static_cast<off_t>(text.size());
  if (size > st.st_size && fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
    return base::ErrnoFailure(errno);
  if (base::Status written = WriteAll(fd, text.data(), text.size(), nullptr, 0); !written) return written;
  if (ftruncate(fd, size) != 0 || fsync(fd) != 0) return base::ErrnoFailure(errno);
  return base::Status::Ok();
}

// The target open for reading and writing, locked, and still the file its
// name stands for once the lock is ours (another writer may have renamed a
// new file over it meanwhile). `made` when it was not there and is made here.
base::Status OpenLocked(const std::string& target, int& fd, struct stat& st, bool& made) {
  for (int attempt = 0; attempt < LockTries; ++attempt) {
    made = false;
    if (stat(target.c_str(), &st) == 0) {
      if (const std::string why = NotRegularReason(st.st_mode); !why.empty())
        return base::Status::Failure(why + LeftAsItIs);
      if (base::Status refused = ModeRefuses(st); !refused) return refused;
    }
    fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
      made = fd >= 0;
      if (fd < 0 && errno == EEXIST) continue;  // made by another writer just now
    }
    if (fd < 0) {
      const int error = errno;
      if (error != EACCES) return base::ErrnoFailure(error);
      return access(target.c_str(), R_OK) == 0 ? ReadOnly() : Unreadable(error);
    }
    // A file system without locks (ENOLCK, EOPNOTSUPP) is written unlocked;
    // any other failure to lock is said.
    int tries = 0, lock_error = 0;
    bool locked = false;
    while (!locked && lock_error == 0) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK || errno == EOPNOTSUPP) {
        locked = true;
      } else if (errno != EWOULDBLOCK && errno != EINTR) {
        lock_error = errno;
      } else if (++tries >= LockTries) {
        break;
      } else {
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
      }
    }
    struct stat now;
    const bool same =
        fstat(fd, &st) == 0 && stat(target.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
    if (locked && same) {
      if (const std::string why = NotRegularReason(st.st_mode); !why.empty()) {
        close(fd);
        return base::Status::Failure(why + LeftAsItIs);
      }
      return base::Status::Ok();
    }
    close(fd);
    if (!locked && made) unlink(target.c_str());  // nothing is left of a file made here
    if (lock_error != 0) return base::Status::Failure(std::string(std::strerror(lock_error)) + LeftAsItIs);
    if (!locked) return base::Status::Failure(std::string("another program holds the file's lock") + LeftAsItIs);
  }
  return base::Status::Failure(std::string("the file keeps being replaced") + LeftAsItIs);
}

}  // namespace

base::Status UpdateKeptFile(const std::string& path, const Edit& edit) {
  const base::Result<std::string> resolved = Resolve(path);
  if (!resolved) return resolved.status();
  const std::string& target = resolved.value();
  int fd = -1;
  struct stat st;
  bool made = false;
  if (base::Status opened = OpenLocked(target, fd, st, made); !opened) return opened;
  const base::Result<std::string> old = ReadSmallDescriptor(fd);
  base::Status status = old ? base::Status::Ok() : base::Status::Failure(old.message() + LeftAsItIs);
  if (status) {
    const std::string text = edit(old.value());
    const FileOwner owner{st.st_uid, st.st_gid, st.st_mode};
    status = CanReplace(target, st) ? WriteAtomically(target, text, &owner) : RewriteInPlace(fd, st, text);
  }
  if (!status && made) unlink(target.c_str());
  close(fd);  // the lock goes with it, after the rename: the next writer reads the new text
  return status;
}

base::Status KeepFile(const std::string& path, const std::string& text) {
  return UpdateKeptFile(path, [&text](const std::string&) { return text; });
}

base::Status CreateNewFile(const std::string& path, const std::string& text, bool* taken) {
  *taken = false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *taken = errno == EEXIST;
    return base::ErrnoFailure(errno);
  }
  base::Status status = WriteAll(fd, text.data(), text.size());
  if (status && fsync(fd) != 0) status = base::ErrnoFailure(errno);
  if (close(fd) != 0 && status) status = base::ErrnoFailure(errno);
  if (!status) unlink(path.c_str());
  return status;
}

}  // namespace files
