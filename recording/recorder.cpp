#include "recording/recorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "synth/units.h"

namespace recording {

namespace {
constexpr auto WriterPeriod = std::chrono::milliseconds(20);
constexpr auto SyncPeriod = std::chrono::milliseconds(500);  // what a power loss may take at most
}  // namespace

Recorder::Recorder(std::FILE* notice, std::FILE* errors, std::string program)
    : notice_(notice), errors_(errors), program_(std::move(program)) {}

Recorder::~Recorder() { Finish(); }

bool Recorder::Start(const std::string& path) {
  path_ = path;
  int error = 0;
  if (!file_.Create(path, synth::SampleRate, error)) {
    Fail(error);
    return false;
  }
  stop_ = false;
  writer_ = std::thread([this] { WriteLoop(); });
  running_ = true;
  return true;
}

void Recorder::WriteLoop() {
  auto synced = std::chrono::steady_clock::now();
  while (!stop_.load(std::memory_order_acquire)) {
    Drain(false);
    if (file_.IsOpen() && std::chrono::steady_clock::now() - synced >= SyncPeriod) {
      int error = 0;
      if (!file_.Sync(error)) Fail(error);
      synced = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(WriterPeriod);
  }
}

void Recorder::Drain(bool last) {
  const auto frames = [this](const std::int16_t* f, std::size_t n) { WriteFrames(f, n); };
  const auto silence = [this](std::uint64_t n) { WriteSilence(n); };
  const std::uint64_t handed = last ? ring_.DrainLast(frames, silence) : ring_.Drain(frames, silence);
  int error = 0;
  if (handed > 0 && file_.IsOpen() && !file_.UpdateHeader(error)) Fail(error);
  written_.store(file_.FramesWritten(), std::memory_order_release);
}

void Recorder::WriteFrames(const std::int16_t* frames, std::size_t count) {
  if (!file_.IsOpen()) return;  // failed: what comes after is let go
  int error = 0;
  if (!file_.Append(frames, count, error)) Fail(error);
}

void Recorder::WriteSilence(std::uint64_t count) {
  if (!file_.IsOpen()) return;
  if (!told_of_loss_) {
    told_of_loss_ = true;
    std::fprintf(notice_, "Recording: the file could not keep up; what was lost is recorded as silence\n");
    std::fflush(notice_);
  }
  static const std::int16_t zeros[2 * 1024] = {};
  for (std::uint64_t left = count; left > 0 && file_.IsOpen();) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1024));
    WriteFrames(zeros, n);
    left -= n;
  }
}

void Recorder::Fail(int error) {
  if (file_.IsOpen()) file_.Close();  // the header tells what did reach the file
  if (failed_.exchange(true, std::memory_order_acq_rel)) return;
  const double kept = static_cast<double>(file_.FramesWritten()) / synth::SampleRate;
  std::fprintf(errors_, "%s: recording to %s failed: %s (%.2f s kept; the sound plays on)\n", program_.c_str(),
               path_.c_str(), std::strerror(error), kept);
  std::fflush(errors_);
}

bool Recorder::Finish() {
  if (!running_) return !Failed() && !path_.empty();
  running_ = false;
  stop_.store(true, std::memory_order_release);
  if (writer_.joinable()) writer_.join();
  Drain(true);
  int error = 0;
  if (file_.IsOpen() && !file_.Close(error)) Fail(error);
  return !Failed();
}

}  // namespace recording
