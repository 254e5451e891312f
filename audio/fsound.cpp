// The FSOUND calls: the layer's state, its error code and the choice of
// output. Devices are listed by driver_list, played by device_output or
// silent_output, and fed through stream_feeder.
#include "audio/fsound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "audio/bounded_call.h"
#include "audio/device_output.h"
#include "audio/driver_list.h"
#include "audio/portaudio_session.h"
#include "audio/silent_output.h"
#include "audio/stream_feeder.h"
#include "synth/stream_format.h"

namespace audio {

// One stream made by FSOUND_Stream_Create. The feeder turns the caller's callback into frames, and
// the output, present only while playing, pulls frames through it. The block is the smaller of
// synth::BlockFrames and the callback's buffer length counted in whole frames.
struct Stream {
  Stream(FSOUND_STREAMCALLBACK callback, int lengthInBytes, void* userData)
      : feeder(callback, lengthInBytes, this, userData),
        block_frames(std::min(synth::BlockFrames, lengthInBytes / synth::BytesPerFrame)) {}

  StreamFeeder feeder;
  const int block_frames;
  std::unique_ptr<Output> output;  // while playing
};

namespace {

// The layer's single state, shared by every FSOUND call: the chosen output type and driver, the
// last error, whether Init succeeded and at which rate, a cached driver list, and the streams it
// owns.
struct Library {
  int output = OutputDirectSound;
  int driver = 0;
  int error = ErrNone;
  bool initialized = false;
  int rate = 0;
  int listed_for = -1;  // the output type `drivers` lists
  std::vector<Driver> drivers;
  std::vector<std::unique_ptr<Stream>> streams;
};

// Made on first use, so calls made before any setup see the defaults above.
Library& Lib() {
  static Library lib;
  return lib;
}

// The failure results of the calls: 0 for most, -1 for FSOUND_Stream_Play.
signed char Fail(int code) {
  Lib().error = code;
  return 0;
}

int FailPlay(int code) {
  Lib().error = code;
  return -1;
}

// Lists the drivers again only when the output type has changed since the last listing.
// FSOUND_Close resets listed_for, so the next call lists afresh.
const std::vector<Driver>& Drivers() {
  Library& lib = Lib();
  if (lib.listed_for != lib.output) {
    lib.drivers = ListDrivers(lib.output);
    lib.listed_for = lib.output;
  }
  return lib.drivers;
}

// The chosen driver, or null when there is none.
const Driver* ChosenDriver() {
  const auto& drivers = Drivers();
  const int i = Lib().driver;
  // An out-of-range index, including any index into an empty list, yields null.
  return (i >= 0 && i < static_cast<int>(drivers.size())) ? &drivers[static_cast<std::size_t>(i)] : nullptr;
}

std::unique_ptr<Output> MakeOutput(const Driver& driver, int rate, Stream& stream) {
  // The fill holds a reference to the stream's feeder, so the stream must outlive its output.
  // FSOUND_Stream_Close keeps both alive when the output does not stop.
  FillFrames fill = [&feeder = stream.feeder](std::int16_t* out, unsigned long frames) {
    return feeder.Fill(out, frames);
  };
  if (driver.device == SilentDevice) return std::make_unique<SilentOutput>(rate, stream.block_frames, std::move(fill));
  return std::make_unique<DeviceOutput>(driver.device, rate, stream.block_frames, std::move(fill));
}

}  // namespace

unsigned long StreamUnderflows(const FSOUND_STREAM* stream) {
  return stream && stream->output ? stream->output->Underflows() : 0;
}

unsigned long long StreamFrames(const FSOUND_STREAM* stream) { return stream ? stream->feeder.Frames() : 0; }

bool StreamOutputFailed(const FSOUND_STREAM* stream) { return stream && stream->output && stream->output->Failed(); }

}  // namespace audio

using audio::Lib;

float FSOUND_GetVersion() { return audio::LibraryVersion; }

signed char FSOUND_SetOutput(int outputType) {
  // Output and driver are fixed once FSOUND_Init has succeeded. Changing the output resets the
  // driver to the first entry of the new type's list.
  if (Lib().initialized) return audio::Fail(audio::ErrBusy);
  if (outputType < 0 || outputType >= audio::OutputTypes) return audio::Fail(audio::ErrInvalidParam);
  Lib().output = outputType;
  Lib().driver = 0;
  return 1;
}

int FSOUND_GetOutput() { return Lib().output; }

int FSOUND_GetNumDrivers() { return static_cast<int>(audio::Drivers().size()); }

const char* FSOUND_GetDriverName(int index) {
  const auto& drivers = audio::Drivers();
  if (index < 0 || index >= static_cast<int>(drivers.size())) {
    audio::Fail(audio::ErrInvalidParam);
    return nullptr;
  }
  return drivers[static_cast<std::size_t>(index)].name.c_str();
}

signed char FSOUND_SetDriver(int index) {
  if (Lib().initialized) return audio::Fail(audio::ErrBusy);
  // The count is taken from the current output type's list, so the index is judged against that
  // list.
  if (index < 0 || index >= FSOUND_GetNumDrivers()) return audio::Fail(audio::ErrInvalidParam);
  Lib().driver = index;
  return 1;
}

signed char FSOUND_Init(int mixRate, int, unsigned int) {
  audio::Library& lib = Lib();
  if (lib.initialized) return audio::Fail(audio::ErrBusy);
  if (mixRate <= 0) return audio::Fail(audio::ErrInvalidParam);
  const audio::Driver* driver = audio::ChosenDriver();
  // Fails with ErrInit when the driver index names no listed driver, for example when the chosen
  // output's list is empty.
  if (!driver) return audio::Fail(audio::ErrInit);
  // The silent device needs no format check. A real device must accept the rate before the layer
  // counts as initialized.
  if (driver->device != audio::SilentDevice) {
    if (const int e = audio::DeviceOutput::CheckFormat(driver->device, mixRate); e != audio::ErrNone)
      return audio::Fail(e);
  }
  lib.rate = mixRate;
  lib.initialized = true;
  lib.error = audio::ErrNone;
  return 1;
}

int FSOUND_GetError() { return Lib().error; }

FSOUND_STREAM* FSOUND_Stream_Create(FSOUND_STREAMCALLBACK callback, int lengthInBytes, unsigned int mode,
                                    int sampleRate, void* userData) {
  audio::Library& lib = Lib();
  if (!lib.initialized) {
    audio::Fail(audio::ErrUninitialized);
    return nullptr;
  }
  // Only signed 16-bit stereo is accepted: all three wanted flags must be set and none of their
  // opposites.
  const unsigned int wanted = synth::Mode16Bits | synth::ModeStereo | synth::ModeSigned;
  const unsigned int other = synth::Mode8Bits | synth::ModeMono | synth::ModeUnsigned;
  if (!callback || lengthInBytes < synth::BytesPerFrame || (mode & wanted) != wanted || (mode & other) ||
      sampleRate != lib.rate) {
    audio::Fail(audio::ErrInvalidParam);
    return nullptr;
  }
  // The layer owns each stream. The caller gets a raw handle that stays valid until
  // FSOUND_Stream_Close or FSOUND_Close.
  lib.streams.push_back(std::make_unique<audio::Stream>(callback, lengthInBytes, userData));
  return lib.streams.back().get();
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  audio::Library& lib = Lib();
  if (!lib.initialized) return audio::FailPlay(audio::ErrUninitialized);
  // Channel -1 means any. A valid call returns the channel asked for, or 0 when -1 was given.
  if (!stream || channel < -1 || channel >= 32) return audio::FailPlay(audio::ErrInvalidParam);
  // A stream that is already playing is refused rather than given a second output.
  if (stream->output) return audio::FailPlay(audio::ErrChannelAlloc);
  const audio::Driver* driver = audio::ChosenDriver();
  if (!driver) return audio::FailPlay(audio::ErrInit);
  auto output = audio::MakeOutput(*driver, lib.rate, *stream);
  // On a failed start the new output is destroyed here and the stream stays without one, so Play
  // can be called again.
  if (const int e = output->Start(); e != audio::ErrNone) return audio::FailPlay(e);
  stream->output = std::move(output);
  return channel < 0 ? 0 : channel;
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  auto& streams = Lib().streams;
  const auto it = std::find_if(streams.begin(), streams.end(), [stream](const auto& s) { return s.get() == stream; });
  // A null or unknown handle is refused without changing the list.
  if (!stream || it == streams.end()) return audio::Fail(audio::ErrInvalidParam);
  // An output that did not stop may still call into the stream: both are left alive.
  if ((*it)->output && !(*it)->output->Stop()) {
    (void)(*it)->output.release();
    (void)it->release();
  }
  // Erasing a released pointer destroys nothing, so a stream whose output did not stop stays alive
  // while its entry leaves the list.
  streams.erase(it);
  return 1;
}

void FSOUND_Close() {
  audio::Library& lib = Lib();
  while (!lib.streams.empty()) FSOUND_Stream_Close(lib.streams.back().get());
  // PortAudio is stopped within StopLimit, and is not stopped at all when an earlier sound library
  // call was left behind.
  if (!audio::SoundLibraryLeftBehind()) audio::CallWithin(audio::StopLimit, audio::StopPortAudio);
  lib.listed_for = -1;
  lib.drivers.clear();
  // The output type and driver choice are kept, so a later FSOUND_Init uses the same selection.
  lib.initialized = false;
}
