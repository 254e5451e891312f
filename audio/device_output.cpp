/*
 * Plays the synth's 16-bit frames on one PortAudio output device. CheckFormat tests a device and
 * rate before any stream exists. Start opens and starts a stream whose callback asks the fill
 * function for each block and counts underflows. Stop, also run by the destructor, stops and
 * closes that stream. PortAudio errors are folded into the layer's own error codes.
 */
#include "audio/device_output.h"

#include <portaudio.h>

#include <cstdint>
#include <utility>

#include "audio/fsound.h"
#include "synth/stream_format.h"

namespace audio {

namespace {

// CheckFormat and Start both build their parameters here, so the format that passes the check is
// the one that gets opened.
PaStreamParameters Parameters(int device) {
  PaStreamParameters p{};
  p.device = device;
  p.channelCount = synth::Channels;
  p.sampleFormat = paInt16;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  p.suggestedLatency = info ? info->defaultLowOutputLatency : 0.0;
  return p;
}

}  // namespace

DeviceOutput::DeviceOutput(int device, int rate, int blockFrames, FillFrames fill)
    : device_(device), rate_(rate), block_frames_(blockFrames), fill_(std::move(fill)) {}

DeviceOutput::~DeviceOutput() { Stop(); }

int DeviceOutput::CheckFormat(int device, int rate) {
  const PaStreamParameters p = Parameters(device);
  const PaError e = Pa_IsFormatSupported(nullptr, &p, rate);
  if (e == paFormatIsSupported) return ErrNone;
  if (e == paInvalidSampleRate || e == paSampleFormatNotSupported || e == paInvalidChannelCount) return ErrOutputFormat;
  if (e == paDeviceUnavailable) return ErrAllocated;
  return ErrInit;
}

int DeviceOutput::Start() {
  // A second Start on a running output does nothing and reports success.
  if (stream_) return ErrNone;
  const PaStreamParameters p = Parameters(device_);
  PaStream* stream = nullptr;
  const PaError e = Pa_OpenStream(
      &stream, nullptr, &p, rate_, static_cast<unsigned long>(block_frames_), paNoFlag,
      [](const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags,
         void* self) -> int {
        auto* output = static_cast<DeviceOutput*>(self);
        if (flags & paOutputUnderflow) output->underflows_.fetch_add(1, std::memory_order_relaxed);
        // A fill that returns false ends the stream after this block by returning paComplete.
        return output->fill_(static_cast<std::int16_t*>(out), frames) ? paContinue : paComplete;
      },
      this);
  if (e != paNoError) return e == paDeviceUnavailable ? ErrAllocated : ErrInit;
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return ErrPlay;
  }
  stream_ = stream;
  return ErrNone;
}

void DeviceOutput::Stop() {
  if (!stream_) return;
  Pa_StopStream(stream_);
  Pa_CloseStream(stream_);
  stream_ = nullptr;
}

}  // namespace audio
