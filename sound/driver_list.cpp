/*
 * Maps an output type to a PortAudio host API and lists that API's devices with at least two
 * output channels, by PortAudio's names and indices. The silent type gets its one fixed driver
 * without starting PortAudio. A type with no host API, or a PortAudio that would not start, gets
 * an empty list.
 */
#include "sound/driver_list.h"

#include <portaudio.h>

#include "sound/fsound.h"
#include "sound/portaudio_session.h"

namespace sound {

namespace {

constexpr const char* SilentDriverName = "No sound";

// The host API an output type stands for; false for a type with none.
bool HostApiFor(int outputType, PaHostApiTypeId& api) {
  switch (outputType) {
    case OutputWaveout:
    case OutputOss:
      api = paOSS;
      return true;
    case OutputDirectSound:
    case OutputAlsa:
      api = paALSA;
      return true;
    case OutputAsio:
      api = paJACK;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<Driver> ListDrivers(int outputType) {
  if (outputType == OutputNoSound) return {Driver{SilentDriverName, SilentDevice}};
  PaHostApiTypeId type;
  if (!HostApiFor(outputType, type) || !StartPortAudio()) return {};
  const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(type);
  // A host API this PortAudio lacks gives a negative index, so no info is fetched and the loop
  // adds nothing.
  const PaHostApiInfo* info = api >= 0 ? Pa_GetHostApiInfo(api) : nullptr;
  std::vector<Driver> list;
  for (int i = 0; info && i < info->deviceCount; ++i) {
    const PaDeviceIndex device = Pa_HostApiDeviceIndexToDeviceIndex(api, i);
    const PaDeviceInfo* d = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
    if (d && d->maxOutputChannels >= 2) list.push_back(Driver{d->name, device});
  }
  return list;
}

}  // namespace sound
