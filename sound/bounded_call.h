// A call into a sound library that may never return: PortAudio's JACK host,
// for one, waits for good for a server that went away to acknowledge a stop.
// The call runs on a thread of its own and is waited for at most `limit`;
// one that has not returned by then is left running. Whatever it uses must
// then stay alive, and the process should end without its exit handlers.
#pragma once

#include <chrono>
#include <functional>

namespace sound {

inline constexpr std::chrono::milliseconds StopLimit{1000};

// True when `call` returned within `limit`.
bool CallWithin(std::chrono::milliseconds limit, std::function<void()> call);

// True once any call was left running: the sound library may be stuck.
bool SoundLibraryLeftBehind();

}  // namespace sound
