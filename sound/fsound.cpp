// The FSOUND calls: the layer's state, its error code and the choice of
// output. Devices are listed by driver_list, played by device_output or
// silent_output, and fed through stream_feeder.
#include "sound/fsound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sound/bounded_call.h"
#include "sound/device_output.h"
#include "sound/driver_list.h"
#include "sound/portaudio_session.h"
#include "sound/rate_choice.h"
#include "sound/silent_output.h"
#include "sound/stream_feeder.h"
#include "sound/stream_format.h"

namespace sound {

// The FSOUND_STREAM handed to the caller is this object's address, owned by Library::streams, and
// the feeder passes that same pointer back to the callback. A block is at most the stream's
// length: a 1000-byte length gives min(512, 250) = 250 frames.
struct Stream {
  Stream(FSOUND_STREAMCALLBACK callback, int lengthInBytes, void* userData)
      : feeder(callback, lengthInBytes, this, userData),
        block_frames(std::min(BlockFrames, lengthInBytes / BytesPerFrame)) {}

  StreamFeeder feeder;
  const int block_frames;
  std::unique_ptr<Output> output;  // while playing
};

namespace {

// All of the layer's state, in one instance reached through Lib(); no FSOUND call takes a lock on
// it.
struct Library {
  int output = OutputDirectSound;
  int driver = 0;
  int error = ErrNone;
  std::string detail;  // why the last error came, where the output said; empty otherwise
  bool initialized = false;
  int rate = 0;
  // -1 matches no output type, so the first Drivers() call, and the first after FSOUND_Close,
  // lists afresh.
  int listed_for = -1;  // the output type `drivers` lists
  std::vector<Driver> drivers;
  std::vector<std::unique_ptr<Stream>> streams;
};

Library& Lib() {
  static Library lib;
  return lib;
}

// The failure results of the calls: 0 for most, -1 for FSOUND_Stream_Play.
signed char Fail(int code, std::string detail = {}) {
  Lib().error = code;
  Lib().detail = std::move(detail);
  return 0;
}

int FailPlay(int code, std::string detail = {}) {
  Fail(code, std::move(detail));
  return -1;
}

// Relists only when the output type changed since the last listing, so the names
// FSOUND_GetDriverName returns stay valid until then; a listing that started PortAudio leaves it
// running until FSOUND_Close.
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
  // An index kept across a relisting may lie past a shorter list, which gives null here rather
  // than another driver.
  const int i = Lib().driver;
  return (i >= 0 && i < static_cast<int>(drivers.size())) ? &drivers[static_cast<std::size_t>(i)] : nullptr;
}

std::unique_ptr<Output> MakeOutput(const Driver& driver, int rate, Stream& stream) {
  // The output reaches the stream only through this reference to its feeder, so the Stream must
  // outlive any output still calling it.
  FillFrames fill = [&feeder = stream.feeder](std::int16_t* out, unsigned long frames) {
    return feeder.Fill(out, frames);
  };
  if (driver.device == SilentDevice) return std::make_unique<SilentOutput>(rate, stream.block_frames, std::move(fill));
  return std::make_unique<DeviceOutput>(driver.device, rate, stream.block_frames, std::move(fill));
}

// The rate `driver` plays 16-bit stereo at, `wanted` where it can
// (rate_choice.h); 0 when none, with the error code and the reason.
int ChooseDeviceRate(const Driver& driver, int wanted, int& error, std::string& reason) {
  const int own = DeviceOutput::OwnRate(driver.device);
  std::string why;
  // `why` keeps the words of the last check only, the one that ended the search. Wanting 44100
  // from a device that runs at 48000 and refuses everything checks 44100, 48000, 88200 and 96000,
  // skipping the repeated 48000, and reports them as "44100, 48000, 88200 or 96000".
  const RateChoice choice =
      ChooseRate(wanted, own, [&](int rate) { return DeviceOutput::CheckFormat(driver.device, rate, why); });
  error = choice.error;
  if (choice.rate) return choice.rate;
  reason = "\"" + driver.name + "\" refused 16-bit stereo at " + RatesText(choice.tried) + " Hz";
  // The device's own rate is named only when it refused the rates, not when it could not be asked
  // at all.
  if (own > 0 && error == ErrOutputFormat) reason += " (it runs at " + std::to_string(own) + " Hz)";
  reason += ": " + why;
  return 0;
}

}  // namespace

const char* ErrorDetail() { return Lib().detail.c_str(); }

unsigned long StreamUnderflows(const FSOUND_STREAM* stream) {
  return stream && stream->output ? stream->output->Underflows() : 0;
}

unsigned long long StreamFrames(const FSOUND_STREAM* stream) { return stream ? stream->feeder.Frames() : 0; }

bool StreamOutputFailed(const FSOUND_STREAM* stream) { return stream && stream->output && stream->output->Failed(); }

}  // namespace sound

using sound::Lib;

float FSOUND_GetVersion() { return sound::LibraryVersion; }

signed char FSOUND_SetOutput(int outputType) {
  if (Lib().initialized) return sound::Fail(sound::ErrBusy);
  if (outputType < 0 || outputType >= sound::OutputTypes) return sound::Fail(sound::ErrInvalidParam);
  Lib().output = outputType;
  // The driver index is reset because indices belong to the previous type's list.
  Lib().driver = 0;
  return 1;
}

int FSOUND_GetOutput() { return Lib().output; }

int FSOUND_GetNumDrivers() { return static_cast<int>(sound::Drivers().size()); }

const char* FSOUND_GetDriverName(int index) {
  const auto& drivers = sound::Drivers();
  if (index < 0 || index >= static_cast<int>(drivers.size())) {
    sound::Fail(sound::ErrInvalidParam);
    return nullptr;
  }
  return drivers[static_cast<std::size_t>(index)].name.c_str();
}

signed char FSOUND_SetDriver(int index) {
  if (Lib().initialized) return sound::Fail(sound::ErrBusy);
  if (index < 0 || index >= FSOUND_GetNumDrivers()) return sound::Fail(sound::ErrInvalidParam);
  Lib().driver = index;
  return 1;
}

signed char FSOUND_Init(int mixRate, int, unsigned int) {
  sound::Library& lib = Lib();
  if (lib.initialized) return sound::Fail(sound::ErrBusy);
  if (mixRate <= 0) return sound::Fail(sound::ErrInvalidParam);
  const sound::Driver* driver = sound::ChosenDriver();
  if (!driver) return sound::Fail(sound::ErrInit, "this output has no driver to play through");
  int rate = mixRate;  // the silent output plays at any rate
  if (driver->device != sound::SilentDevice) {
    int error = sound::ErrNone;
    std::string reason;
    rate = sound::ChooseDeviceRate(*driver, mixRate, error, reason);
    if (!rate) return sound::Fail(error, reason);
  }
  lib.rate = rate;
  lib.initialized = true;
  // Success clears any error left by earlier calls.
  lib.error = sound::ErrNone;
  lib.detail.clear();
  return 1;
}

int FSOUND_GetOutputRate() { return Lib().initialized ? Lib().rate : 0; }

int FSOUND_GetError() { return Lib().error; }

FSOUND_STREAM* FSOUND_Stream_Create(FSOUND_STREAMCALLBACK callback, int lengthInBytes, unsigned int mode,
                                    int sampleRate, void* userData) {
  sound::Library& lib = Lib();
  if (!lib.initialized) {
    sound::Fail(sound::ErrUninitialized);
    return nullptr;
  }
  // The mode must carry all three of these bits and none of their opposites; other bits,
  // ModeEndless among them, are not checked.
  const unsigned int wanted = sound::Mode16Bits | sound::ModeStereo | sound::ModeSigned;
  const unsigned int other = sound::Mode8Bits | sound::ModeMono | sound::ModeUnsigned;
  // The rate must be the one FSOUND_Init chose, which is not mixRate when the device refused it.
  if (!callback || lengthInBytes < sound::BytesPerFrame || (mode & wanted) != wanted || (mode & other) ||
      sampleRate != lib.rate) {
    sound::Fail(sound::ErrInvalidParam);
    return nullptr;
  }
  lib.streams.push_back(std::make_unique<sound::Stream>(callback, lengthInBytes, userData));
  return lib.streams.back().get();
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  sound::Library& lib = Lib();
  if (!lib.initialized) return sound::FailPlay(sound::ErrUninitialized);
  // Channels -1 to 31 are accepted; the number only shapes the return value, -1 being returned as
  // 0.
  if (!stream || channel < -1 || channel >= 32) return sound::FailPlay(sound::ErrInvalidParam);
  if (stream->output) return sound::FailPlay(sound::ErrChannelAlloc);
  const sound::Driver* driver = sound::ChosenDriver();
  if (!driver) return sound::FailPlay(sound::ErrInit);
  // A new output is made for each play; when Start fails it is destroyed on return and the stream
  // stays not playing.
  auto output = sound::MakeOutput(*driver, lib.rate, *stream);
  if (const int e = output->Start(); e != sound::ErrNone)
    return sound::FailPlay(e, "\"" + driver->name + "\" could not play 16-bit stereo at " + std::to_string(lib.rate) +
                                  " Hz: " + output->StartFailure());
  stream->output = std::move(output);
  return channel < 0 ? 0 : channel;
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  auto& streams = Lib().streams;
  const auto it = std::find_if(streams.begin(), streams.end(), [stream](const auto& s) { return s.get() == stream; });
  // Only pointers in the layer's own list are closed, so null, a foreign pointer or a stream
  // already closed fail with ErrInvalidParam without being dereferenced.
  if (!stream || it == streams.end()) return sound::Fail(sound::ErrInvalidParam);
  // An output that did not stop may still call into the stream: both are left alive.
  if ((*it)->output && !(*it)->output->Stop()) {
    (void)(*it)->output.release();
    (void)it->release();
  }
  // After a successful Stop, erasing destroys the output first and then the feeder, in reverse
  // member order; after a failed one it only removes an emptied pointer.
  streams.erase(it);
  return 1;
}

void FSOUND_Close() {
  sound::Library& lib = Lib();
  while (!lib.streams.empty()) FSOUND_Stream_Close(lib.streams.back().get());
  // PortAudio is ended only when SoundLibraryLeftBehind() is false, through CallWithin with
  // StopLimit as the bound.
  if (!sound::SoundLibraryLeftBehind()) sound::CallWithin(sound::StopLimit, sound::StopPortAudio);
  // Device indices are void once PortAudio ends, so the list is dropped and made again on next
  // use; the chosen driver index is kept.
  lib.listed_for = -1;
  lib.drivers.clear();
  lib.initialized = false;
}
