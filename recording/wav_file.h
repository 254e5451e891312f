// A growing 16-bit PCM stereo WAV file whose header can be made true at any
// moment, so that a take cut short by any ending (kill -9, power loss) is
// still a readable file of what was written before it.
//
// The header reserves a JUNK chunk in the place of RF64's ds64 chunk (EBU
// Tech 3306): while the file is within the WAV limit (4 GiB) it is a plain
// WAV file with the plain PCM format chunk, which every reader knows
// (Python's wave module before 3.12 refuses the extensible one that
// libsndfile's RF64 writer uses); past the limit the same bytes become the
// ds64 chunk and the file an RF64 file, in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/status.h"

namespace recording {

class WavFile {
 public:
  static constexpr std::size_t HeaderBytes = 80;
  using Header = std::array<unsigned char, HeaderBytes>;

  // The header for `data_bytes` bytes of sound (whole frames) at `rate`
  // frames a second: RIFF/WAVE within the limit, RF64 beyond.
  static Header HeaderFor(std::uint64_t data_bytes, int rate);

  // Whether `path` could be recorded to, found without creating, truncating
  // or otherwise changing anything; a failure says why (strerror's words).
  // A symbolic link is checked at its target, a dangling one included.
  static base::Status CanCreate(const std::string& path);

  WavFile() = default;
  ~WavFile() { static_cast<void>(Close()); }  // a failure there has no one to tell
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates (or truncates) the file and writes the header of an empty take.
  // Each failure says errno's words.
  base::Status Create(const std::string& path, int rate);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends interleaved stereo frames.
  base::Status Append(const std::int16_t* frames, std::size_t count);
  // Makes the header tell the sound written so far.
  base::Status UpdateHeader();
  // Asks the kernel to put what was written on the disk (a power loss).
  base::Status Sync();
  // Updates the header and closes the file; Ok when none is open.
  base::Status Close();

  std::uint64_t FramesWritten() const { return data_bytes_ / 4; }

 private:
  int fd_ = -1;
  int rate_ = 0;
  std::uint64_t data_bytes_ = 0;  // bytes of sound written after the header
};

}  // namespace recording
