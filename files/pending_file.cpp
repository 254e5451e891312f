/*
 * Each PendingFile resolves its name, then makes its temporary file with every signal blocked and
 * publishes the path in a fixed slot that a signal handler reads. Commit renames that file over
 * the target or copies it into a target that is written through; Discard unlinks it and frees the
 * slot. g_pending lists the live objects for DiscardAll.
 */
#include "files/pending_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/printable.h"
#include "events/ending_signal.h"
#include "files/paths.h"
#include "files/write_all.h"

namespace files {

namespace {

// The temporary files, for a signal handler to remove: fixed buffers, each
// published by its flag once written.
char g_temp_paths[PendingFile::MaxPending][4096];
// A flag is set only after its path is fully copied, so the handler never unlinks a half-written
// path; a flag of 0 marks a free slot.
volatile sig_atomic_t g_temp_set[PendingFile::MaxPending] = {};
std::vector<PendingFile*> g_pending;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void OnEndingSignal(int sig) {
  for (int i = 0; i < PendingFile::MaxPending; ++i)
    if (g_temp_set[i]) unlink(g_temp_paths[i]);
  events::EndBySignal(sig);
}

}  // namespace

base::Status PendingFile::Failure(int error) const {
  return base::Status::Failure("cannot write " + base::Printable(path_) + ": " + std::strerror(error));
}

base::Status PendingFile::Open() {
  const base::Result<std::string> target = Resolve(path_);
  if (!target) return Failure(ELOOP);
  target_ = target.value();
  struct stat st;
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Failure(EISDIR);
  // A device, a FIFO or a file with other hard links is copied into, since a rename would replace
  // that one name alone.
  copy_ = exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1);
  // Beside the target, so that the rename stays within one file system; a
  // device's folder (/dev) is no place for it.
  const char* tmp = std::getenv("TMPDIR");
  // Only a non-regular target moves it to $TMPDIR or /tmp, e.g. /tmp/synthscope.XXXXXX when TMPDIR
  // is unset or empty.
  temp_ =
      (copy_ && !S_ISREG(st.st_mode) ? std::string(tmp && *tmp ? tmp : "/tmp") + "/synthscope" : target_) + ".XXXXXX";
  int slot = 0;
  while (slot < MaxPending && g_temp_set[slot]) ++slot;
  // A full table or a path too long for a 4096-byte slot fails before any file is made.
  if (slot == MaxPending || temp_.size() >= sizeof g_temp_paths[0]) return Failure(ENAMETOOLONG);
  // No signal between the file's making and its registration for removal.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  fd_ = MakeTemporary(temp_);
  // Kept before sigprocmask may change errno.
  const int error = errno;
  if (fd_ >= 0) {
    std::memcpy(g_temp_paths[slot], temp_.c_str(), temp_.size() + 1);
    g_temp_set[slot] = 1;
    slot_ = slot;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (fd_ < 0) return Failure(error);
  g_pending.push_back(this);
  return base::Status::Ok();
}

bool PendingFile::Close() {
  const bool ok = fd_ < 0 || close(fd_) == 0;
  fd_ = -1;
  return ok;
}

void PendingFile::Discard() {
  Close();
  g_pending.erase(std::remove(g_pending.begin(), g_pending.end(), this), g_pending.end());
  // slot_ is -1 after a failed Open, a Commit or an earlier Discard, so the destructor never
  // unlinks a committed file.
  if (slot_ < 0) return;
  unlink(temp_.c_str());
  g_temp_set[slot_] = 0;
  slot_ = -1;
}

base::Status PendingFile::Commit() {
  if (!Close()) return Failure(errno);
  if (copy_) {
    const base::Status copied = CopyIntoTarget();
    // On failure the temporary file stays registered until Discard or the destructor removes it.
    if (copied) Discard();
    return copied;
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Failure(errno);
  g_temp_set[slot_] = 0;  // in place: nothing left to remove
  slot_ = -1;
  return base::Status::Ok();
}

base::Status PendingFile::CopyIntoTarget() const {
  const int in = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = in < 0 ? -1 : open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  base::Status status = in < 0 || out < 0 ? Failure(errno) : base::Status::Ok();
  char buffer[1 << 16];
  while (status) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    // A read cut short by a signal is retried; 0 means the end of the file.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = Failure(errno);
    if (n <= 0) break;
    if (const base::Status written = WriteAll(out, buffer, static_cast<std::size_t>(n)); !written)
      status = base::Status::Failure("cannot write " + base::Printable(path_) + ": " + written.message());
  }
  if (out >= 0 && close(out) != 0 && status) status = Failure(errno);
  if (in >= 0) close(in);
  return status;
}

void PendingFile::DiscardAll() {
  while (!g_pending.empty()) g_pending.back()->Discard();
}

void PendingFile::RemoveOnEndingSignals() {
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  // Every ending signal is blocked while the handler runs, so a second one cannot interrupt its
  // unlinks.
  for (int sig : EndingSignals) sigaddset(&ending.sa_mask, sig);
  for (int sig : EndingSignals) sigaction(sig, &ending, nullptr);
}

}  // namespace files
