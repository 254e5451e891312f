/*
 * Runs one take. Start creates the WAV file and the writer thread, the audio thread pushes into
 * ring_, and WriteLoop drains the ring every 20 ms, rewriting the header after each batch and
 * syncing at most every 500 ms. Finish stops and joins the writer, drains once more with any open
 * gap, and closes the file. A failure closes the file at once, so later frames and silence are
 * dropped at WriteFrames's IsOpen check, and only the first failure is printed.
 */
#include "recording/recorder.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/printable.h"

namespace recording {

namespace {
constexpr auto WriterPeriod = std::chrono::milliseconds(20);
constexpr auto SyncPeriod = std::chrono::milliseconds(500);  // what a power loss may take at most
}  // namespace

Recorder::Recorder(std::FILE* notice, std::FILE* errors, std::string program)
    : notice_(notice), errors_(errors), program_(std::move(program)) {}

Recorder::~Recorder() { Finish(); }

// path_ and rate_ are set before Create so that a failure message can name the file and its
// seconds.
bool Recorder::Start(const std::string& path, int rate) {
  path_ = path;
  rate_ = rate;
  if (const base::Status created = file_.Create(path, rate); !created) {
    Fail(created);
    return false;
  }
  // stop_ is cleared before the thread starts, since a finished take leaves it true.
  stop_ = false;
  writer_ = std::thread([this] { WriteLoop(); });
  running_ = true;
  return true;
}

void Recorder::WriteLoop() {
  auto synced = std::chrono::steady_clock::now();
  while (!stop_.load(std::memory_order_acquire)) {
    Drain(false);
    // Syncing is tried only while the file is open, that is, until a failure has closed it.
    if (file_.IsOpen() && std::chrono::steady_clock::now() - synced >= SyncPeriod) {
      if (const base::Status synced_now = file_.Sync(); !synced_now) Fail(synced_now);
      synced = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(WriterPeriod);
  }
}

void Recorder::Drain(bool last) {
  const auto frames = [this](const std::int16_t* f, std::size_t n) { WriteFrames(f, n); };
  const auto silence = [this](std::uint64_t n) { WriteSilence(n); };
  const std::uint64_t handed = last ? ring_.DrainLast(frames, silence) : ring_.Drain(frames, silence);
  // The header is rewritten only when something was handed on. written_ follows the file's own
  // count, which stops growing once a failure has closed it.
  if (handed > 0 && file_.IsOpen())
    if (const base::Status updated = file_.UpdateHeader(); !updated) Fail(updated);
  written_.store(file_.FramesWritten(), std::memory_order_release);
}

void Recorder::WriteFrames(const std::int16_t* frames, std::size_t count) {
  if (!file_.IsOpen()) return;  // failed: what comes after is let go
  if (const base::Status appended = file_.Append(frames, count); !appended) Fail(appended);
}

void Recorder::WriteSilence(std::uint64_t count) {
  if (!file_.IsOpen()) return;
  if (!told_of_loss_) {
    told_of_loss_ = true;
    std::fprintf(notice_, "Recording: the file could not keep up; what was lost is recorded as silence\n");
    std::fflush(notice_);
  }
  static const std::int16_t zeros[2 * 1024] = {};
  // Silence is written in blocks of 1024 frames from one static zero buffer, so 2500 frames go as
  // 1024, 1024 and 452. The loop stops early once a write failure has closed the file.
  for (std::uint64_t left = count; left > 0 && file_.IsOpen();) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1024));
    WriteFrames(zeros, n);
    left -= n;
  }
}

void Recorder::Fail(const base::Status& failure) {
  static_cast<void>(file_.Close());  // the header tells what did reach the file; the first failure is said
  if (failure_said_) return;
  failure_said_ = true;
  // 88200 frames at 44100 a second give 2.00 s kept.
  const double kept = static_cast<double>(file_.FramesWritten()) / rate_;
  std::fprintf(errors_, "%s: recording to %s failed: %s (%.2f s kept; the sound plays on)\n", program_.c_str(),
               base::Printable(path_).c_str(), failure.message().c_str(), kept);
  std::fflush(errors_);
  failed_.store(true, std::memory_order_release);  // after the line: whoever sees the failure finds it said
}

bool Recorder::Finish() {
  // A Recorder never started reports false through its empty path; one that already finished gives
  // its earlier result.
  if (!running_) return !Failed() && !path_.empty();
  running_ = false;
  stop_.store(true, std::memory_order_release);
  // The writer is joined before the last drain, so only one thread at a time is the ring's
  // consumer and uses file_.
  if (writer_.joinable()) writer_.join();
  Drain(true);
  // Close writes the header a last time for everything drained; a failure here is said like any
  // other.
  if (const base::Status closed = file_.Close(); !closed) Fail(closed);
  return !Failed();
}

}  // namespace recording
