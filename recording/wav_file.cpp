#include "recording/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/paths.h"
#include "files/write_all.h"

namespace recording {

namespace {

constexpr std::uint64_t RiffLimit = 0xFFFFFFFFu;  // the largest size a 32-bit chunk length holds
constexpr int FrameBytes = 4;                     // 16-bit stereo

void Put(WavFile::Header& h, std::size_t at, const char (&tag)[5]) { std::memcpy(&h[at], tag, 4); }

void PutLE(WavFile::Header& h, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<unsigned char>(value >> (8 * i));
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

base::Status WavFile::CanCreate(const std::string& named) {
  struct stat st;
  if (named.empty()) return base::ErrnoFailure(ENOENT);
  // A dangling link is made at its target, so the target's folder is the one
  // to check, as Create will find it.
  const base::Result<std::string> resolved = files::Resolve(named);
  if (!resolved) return resolved.status();
  const std::string& path = resolved.value();
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return base::ErrnoFailure(EISDIR);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
      return base::Status::Failure("not a file that can be rewritten in place (a FIFO or socket)");
    // Opened for writing without O_TRUNC and closed again: the take it may
    // hold stays as it is until the stream starts.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return base::ErrnoFailure(errno);
    close(fd);
    return base::Status::Ok();
  }
  if (errno != ENOENT) return base::ErrnoFailure(errno);
  const std::string dir = files::DirectoryOf(path);
  if (stat(dir.c_str(), &st) != 0) return base::ErrnoFailure(errno);
  if (!S_ISDIR(st.st_mode)) return base::ErrnoFailure(ENOTDIR);
  if (access(dir.c_str(), W_OK | X_OK) != 0) return base::ErrnoFailure(errno);
  return base::Status::Ok();
}

base::Status WavFile::Create(const std::string& path, int rate) {
  static_cast<void>(Close());  // a take left open ends here, as it is
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) return base::ErrnoFailure(errno);
  rate_ = rate;
  data_bytes_ = 0;
  return UpdateHeader();
}

base::Status WavFile::Append(const std::int16_t* frames, std::size_t count) {
  if (fd_ < 0) return base::ErrnoFailure(EBADF);
  std::size_t done = 0;
  base::Status status =
      files::WriteAll(fd_, frames, count * FrameBytes, &done, static_cast<long long>(HeaderBytes + data_bytes_));
  data_bytes_ += done;
  return status;
}

base::Status WavFile::UpdateHeader() {
  if (fd_ < 0) return base::ErrnoFailure(EBADF);
  const Header h = HeaderFor(data_bytes_, rate_);
  return files::WriteAll(fd_, h.data(), h.size(), nullptr, 0);
}

base::Status WavFile::Sync() {
  if (fd_ < 0 || fdatasync(fd_) == 0) return base::Status::Ok();
  // A device or file that cannot be synced: nothing to wait for.
  if (errno == EINVAL || errno == EROFS) return base::Status::Ok();
  return base::ErrnoFailure(errno);
}

base::Status WavFile::Close() {
  if (fd_ < 0) return base::Status::Ok();
  base::Status status = UpdateHeader();
  if (close(fd_) != 0 && status) status = base::ErrnoFailure(errno);
  fd_ = -1;
  return status;
}

}  // namespace recording
