#include "sound/device_output.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "sound/bounded_call.h"
#include "sound/fsound.h"
#include "sound/stream_format.h"

namespace sound {

namespace {

constexpr int PluginBlocks = 4;

PaStreamParameters Parameters(int device, int blockFrames, int rate) {
  PaStreamParameters p{};
  p.device = device;
  p.channelCount = Channels;
  p.sampleFormat = paInt16;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  p.suggestedLatency = info ? info->defaultLowOutputLatency : 0.0;
  // ALSA's plug-in devices (PulseAudio, PipeWire, "default") report a low
  // latency shorter than one of our blocks, which a sound server cannot keep
  // up with. PipeWire's graph runs in quanta of 1024 frames at 48 kHz by
  // default (21 ms), so two blocks (23 ms) were barely one quantum: four
  // blocks (46 ms) is the least that is asked of them.
  const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
  if (api && api->type == paALSA)
    p.suggestedLatency = std::max(p.suggestedLatency, PluginBlocks * blockFrames / double(rate));
  return p;
}

bool IsJack(int device) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
  return api && api->type == paJACK;
}

// PortAudio's words for `e`, with the host's own where it has them.
std::string ErrorWords(PaError e) {
  std::string words = std::string("PortAudio: ") + Pa_GetErrorText(e);
  if (e == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host && host->errorText && *host->errorText) words += std::string(": ") + host->errorText;
  }
  return words;
}

}  // namespace

DeviceOutput::DeviceOutput(int device, int rate, int blockFrames, FillFrames fill)
    : device_(device), rate_(rate), block_frames_(blockFrames), fill_(std::move(fill)) {}

DeviceOutput::~DeviceOutput() { Stop(); }

int DeviceOutput::CheckFormat(int device, int rate, std::string& why) {
  const PaStreamParameters p = Parameters(device, BlockFrames, rate);
  const PaError e = Pa_IsFormatSupported(nullptr, &p, rate);
  why = e == paFormatIsSupported ? std::string() : ErrorWords(e);
  if (e == paFormatIsSupported) return ErrNone;
  if (e == paInvalidSampleRate || e == paSampleFormatNotSupported || e == paInvalidChannelCount) return ErrOutputFormat;
  if (e == paDeviceUnavailable) return ErrAllocated;
  return ErrInit;
}

int DeviceOutput::OwnRate(int device) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (!info || !(info->defaultSampleRate > 0) || info->defaultSampleRate > 1e9) return 0;
  return static_cast<int>(std::lround(info->defaultSampleRate));
}

int DeviceOutput::Start() {
  if (stream_) return ErrNone;
  start_failure_.clear();
  const PaStreamParameters p = Parameters(device_, block_frames_, rate_);
  PaStream* stream = nullptr;
  // On JACK the blocks are the server's own periods: a block of our own
  // would add a buffer of its length between the callback and the graph.
  const unsigned long frames_per_block =
      IsJack(device_) ? paFramesPerBufferUnspecified : static_cast<unsigned long>(block_frames_);
  const PaError e = Pa_OpenStream(
      &stream, nullptr, &p, rate_, frames_per_block, paNoFlag,
      [](const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags,
         void* self) -> int {
        auto* output = static_cast<DeviceOutput*>(self);
        if (flags & paOutputUnderflow) output->underflows_.fetch_add(1, std::memory_order_relaxed);
        return output->fill_(static_cast<std::int16_t*>(out), frames) ? paContinue : paComplete;
      },
      this);
  if (e != paNoError) {
    start_failure_ = ErrorWords(e);
    return e == paDeviceUnavailable ? ErrAllocated : ErrInit;
  }
  if (const PaError started = Pa_StartStream(stream); started != paNoError) {
    start_failure_ = ErrorWords(started);
    Pa_CloseStream(stream);
    return ErrPlay;
  }
  stream_ = stream;
  return ErrNone;
}

bool DeviceOutput::Failed() const { return stream_ && Pa_IsStreamActive(stream_) != 1; }

bool DeviceOutput::Stop() {
  if (!stream_) return true;
  PaStream* stream = static_cast<PaStream*>(stream_);
  stream_ = nullptr;
  // A stream whose device went away is not drained: there is nothing to play it.
  const bool failed = Pa_IsStreamActive(stream) != 1;
  return CallWithin(StopLimit, [stream, failed] {
    if (failed) {
      Pa_AbortStream(stream);
    } else {
      Pa_StopStream(stream);
    }
    Pa_CloseStream(stream);
  });
}

}  // namespace sound
