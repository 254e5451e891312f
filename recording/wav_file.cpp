#include "recording/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recording {

namespace {

constexpr std::uint64_t RiffLimit = 0xFFFFFFFFu;  // the largest size a 32-bit chunk length holds
constexpr int FrameBytes = 4;                     // 16-bit stereo

void Put(WavFile::Header& h, std::size_t at, const char (&tag)[5]) { std::memcpy(&h[at], tag, 4); }

void PutLE(WavFile::Header& h, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Writes all of `bytes` at `offset`, through short writes; false with errno.
bool WriteAllAt(int fd, const void* bytes, std::size_t count, std::uint64_t offset, std::size_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t n =
        pwrite(fd, static_cast<const char*>(bytes) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

WavFile::Header WavFile::HeaderFor(std::uint64_t data_bytes, int rate) {
  data_bytes -= data_bytes % FrameBytes;
  const std::uint64_t riff_bytes = HeaderBytes - 8 + data_bytes;
  const bool rf64 = riff_bytes > RiffLimit;
  Header h{};
  Put(h, 0, rf64 ? "RF64" : "RIFF");
  PutLE(h, 4, rf64 ? RiffLimit : riff_bytes, 4);
  Put(h, 8, "WAVE");
  Put(h, 12, rf64 ? "ds64" : "JUNK");
  PutLE(h, 16, 28, 4);
  if (rf64) {
    PutLE(h, 20, riff_bytes, 8);
    PutLE(h, 28, data_bytes, 8);
    PutLE(h, 36, data_bytes / FrameBytes, 8);
    PutLE(h, 44, 0, 4);  // no table of other chunks' sizes
  }
  Put(h, 48, "fmt ");
  PutLE(h, 52, 16, 4);
  PutLE(h, 56, 1, 2);  // PCM
  PutLE(h, 58, 2, 2);  // channels
  PutLE(h, 60, static_cast<std::uint32_t>(rate), 4);
  PutLE(h, 64, static_cast<std::uint64_t>(static_cast<std::uint32_t>(rate)) * FrameBytes, 4);
  PutLE(h, 68, FrameBytes, 2);
  PutLE(h, 70, 16, 2);  // bits a sample
  Put(h, 72, "data");
  PutLE(h, 76, rf64 ? RiffLimit : data_bytes, 4);
  return h;
}

bool WavFile::CanCreate(const std::string& path, std::string& why) {
  struct stat st;
  if (path.empty()) {
    why = std::strerror(ENOENT);
    return false;
  }
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      why = std::strerror(EISDIR);
      return false;
    }
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
      why = "not a file that can be rewritten in place (a FIFO or socket)";
      return false;
    }
    // Opened for writing without O_TRUNC and closed again: the take it may
    // hold stays as it is until the stream starts.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      why = std::strerror(errno);
      return false;
    }
    close(fd);
    return true;
  }
  if (errno != ENOENT) {
    why = std::strerror(errno);
    return false;
  }
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (stat(dir.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = std::strerror(ENOTDIR);
    return false;
  }
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

bool WavFile::Create(const std::string& path, int rate, int& error) {
  Close();
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = errno;
    return false;
  }
  rate_ = rate;
  data_bytes_ = 0;
  return UpdateHeader(error);
}

bool WavFile::Append(const std::int16_t* frames, std::size_t count, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  std::size_t done = 0;
  const bool ok = WriteAllAt(fd_, frames, count * FrameBytes, HeaderBytes + data_bytes_, done);
  data_bytes_ += done;
  if (!ok) error = errno;
  return ok;
}

bool WavFile::UpdateHeader(int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  const Header h = HeaderFor(data_bytes_, rate_);
  std::size_t done = 0;
  if (WriteAllAt(fd_, h.data(), h.size(), 0, done)) return true;
  error = errno;
  return false;
}

bool WavFile::Sync(int& error) {
  if (fd_ < 0 || fdatasync(fd_) == 0) return true;
  if (errno == EINVAL || errno == EROFS) return true;  // a device or file that cannot be synced: nothing to wait for
  error = errno;
  return false;
}

bool WavFile::Close(int& error) {
  if (fd_ < 0) return true;
  bool ok = UpdateHeader(error);
  if (close(fd_) != 0 && ok) {
    error = errno;
    ok = false;
  }
  fd_ = -1;
  return ok;
}

}  // namespace recording
