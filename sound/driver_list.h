// The drivers of an output type (fsound.h): for the silent output its one
// driver, "No sound"; otherwise the PortAudio devices of the type's host API
// that can play stereo, by the names PortAudio reports, in its order.
#pragma once

#include <string>
#include <vector>

namespace sound {

inline constexpr int SilentDevice = -1;  // the silent output's driver has no device

struct Driver {
  std::string name;
  int device;  // PortAudio's device index, or SilentDevice
};

// Starts PortAudio when the type needs it; empty when it has no drivers.
std::vector<Driver> ListDrivers(int outputType);

}  // namespace sound
