#include "files/atomic_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/write_all.h"

namespace files {

base::Status WriteAtomically(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  const int fd = MakeTemporary(temp);
  if (fd < 0) return base::ErrnoFailure(errno);
  base::Status status = WriteAll(fd, text.data(), text.size());
  if (status && fsync(fd) != 0) status = base::ErrnoFailure(errno);
  if (close(fd) != 0 && status) status = base::ErrnoFailure(errno);
  if (status && std::rename(temp.c_str(), path.c_str()) != 0) status = base::ErrnoFailure(errno);
  if (!status) unlink(temp.c_str());
  return status;
}

}  // namespace files
