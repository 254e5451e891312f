/*
 * Open creates the WAV file and starts a writer thread that drains the ring every WriterPeriod.
 * The thread writes the frames it finds and, for each stretch the ring lost, as many zero frames.
 * Finish stops and joins that thread before one last drain on the calling thread, so file_ is
 * written by one thread at a time.
 */
#include "audio/recorder.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "synth/stream_format.h"

namespace audio {

namespace {
constexpr auto WriterPeriod = std::chrono::milliseconds(20);
}

Recorder::Recorder(std::FILE* notice) : notice_(notice), pause_([] { std::this_thread::sleep_for(WriterPeriod); }) {}

Recorder::~Recorder() { Finish(); }

bool Recorder::Open(const std::string& path, std::string& why) {
  SF_INFO info{};
  info.samplerate = synth::SampleRate;
  info.channels = synth::Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) {
    // sf_strerror(nullptr) gives libsndfile's text for the last failed sf_open.
    why = sf_strerror(nullptr);
    return false;
  }
  path_ = path;
  stop_ = false;
  writer_ = std::thread([this] { WriteLoop(); });
  return true;
}

void Recorder::WriteLoop() {
  while (!stop_.load(std::memory_order_acquire)) {
    ring_.Drain([this](const std::int16_t* f, std::size_t n) { WriteFrames(f, n); },
                [this](std::uint64_t n) { WriteSilence(n); });
    pause_();
  }
}

void Recorder::WriteFrames(const std::int16_t* frames, std::size_t count) {
  if (sf_writef_short(file_, frames, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count)) failed_ = true;
  // Counts the frames asked for even when the write fell short; a short write shows only through
  // failed_.
  written_.fetch_add(count, std::memory_order_relaxed);
}

void Recorder::WriteSilence(std::uint64_t count) {
  if (!told_of_loss_) {
    told_of_loss_ = true;
    std::fprintf(notice_, "Recording: the file could not keep up; what was lost is recorded as silence\n");
    std::fflush(notice_);
  }
  static const std::int16_t zeros[2 * 1024] = {};
  for (std::uint64_t left = count; left > 0;) {
    // Written in chunks of at most 1024 frames, the stereo length of zeros: 2500 lost frames go
    // out as 1024, 1024, 452.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1024));
    WriteFrames(zeros, n);
    left -= n;
  }
}

bool Recorder::Finish() {
  if (!file_) return false;
  stop_.store(true, std::memory_order_release);
  if (writer_.joinable()) writer_.join();
  ring_.DrainLast([this](const std::int16_t* f, std::size_t n) { WriteFrames(f, n); },
                  [this](std::uint64_t n) { WriteSilence(n); });
  const bool closed = sf_close(file_) == 0;
  file_ = nullptr;
  return closed && !failed_;
}

}  // namespace audio
