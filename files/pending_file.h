// A file written under a temporary name and put in place only when
// complete, so that a failure or an ending signal leaves nothing behind
// and the file named keeps what it held until then.
//
// What the user named is written: a symbolic link's target, not the link.
// A new or regular file is replaced by a rename, atomically, the temporary
// file made beside the target (one file system). A regular file with other
// hard links, a device or a FIFO is written through instead: the finished
// file is copied into it, so that every name and the device see it; the
// temporary file is then made in $TMPDIR (or /tmp) unless the target is a
// regular file. Every failure says "cannot write PATH: why", PATH as named.
#pragma once

#include <string>

#include "base/status.h"

namespace files {

class PendingFile {
 public:
  // As many as may be pending at once, for the signal handler's fixed table.
  static constexpr int MaxPending = 4;

  explicit PendingFile(std::string path) : path_(std::move(path)) {}
  ~PendingFile() { Discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Makes the temporary file, open for writing.
  base::Status Open();
  int fd() const { return fd_; }
  const std::string& temp() const { return temp_; }
  // Closes the descriptor (for a writer that opens the temporary file by
  // name); false when what was written did not all reach the file.
  bool Close();
  // Puts the finished file in place.
  base::Status Commit();
  // Removes the temporary file; the file named stays as it was.
  void Discard();

  // Discards every pending file: before an exit that skips destructors.
  static void DiscardAll();
  // From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE remove the
  // temporary files, then end the process by the same signal.
  static void RemoveOnEndingSignals();

 private:
  base::Status Failure(int error) const;
  base::Status CopyIntoTarget() const;

  std::string path_;    // as named, for messages
  std::string target_;  // what it names, links followed
  std::string temp_;
  int slot_ = -1;  // in the signal handler's table, while the temporary file exists
  bool copy_ = false;
  int fd_ = -1;
};

}  // namespace files
