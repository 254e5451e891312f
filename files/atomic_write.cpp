#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/paths.h"
#include "files/write_all.h"

namespace files {

namespace {

// The rename itself handed to the disk; a folder that cannot be synced
// (some network file systems) still has the new file.
void SyncFolder(const std::string& path) {
  const int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  static_cast<void>(fsync(dir));
  close(dir);
}

}  // namespace

base::Status WriteAtomically(const std::string& path, const std::string& text, const FileOwner* like) {
  std::string temp = path + ".XXXXXX";
  const int fd = MakeTemporary(temp);
  if (fd < 0) return base::ErrnoFailure(errno);
  base::Status status = base::Status::Ok();
  // The owner first: a change of owner clears the setuid and setgid bits.
  if (like && fchown(fd, like->uid, like->gid) != 0) status = base::ErrnoFailure(errno);
  if (status && like && fchmod(fd, like->mode & 07777) != 0) status = base::ErrnoFailure(errno);
  if (status) status = WriteAll(fd, text.data(), text.size());
  if (status && fsync(fd) != 0) status = base::ErrnoFailure(errno);
  if (close(fd) != 0 && status) status = base::ErrnoFailure(errno);
  if (status && std::rename(temp.c_str(), path.c_str()) != 0) status = base::ErrnoFailure(errno);
  if (!status) {
    unlink(temp.c_str());
    return status;
  }
  SyncFolder(path);
  return status;
}

}  // namespace files
