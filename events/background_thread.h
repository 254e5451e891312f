// Marks the calling thread as one that works in the background of the
// program's own loop: the scope's pass and the window, each 60 times a
// second. It gets a name of its own (at most 15 characters, as ps and
// /proc show it) and a nice value BackgroundNice above the process's, so that
// the control thread, woken by a key, takes the core from it at once rather
// than after its turn: on a machine where they share a core, that wait came
// between a key and the block that plays it. The audio thread, realtime,
// never waits for either.
#pragma once

namespace events {

inline constexpr int BackgroundNice = 10;

// False when the nice value could not be set (the thread then runs as before).
bool MakeBackgroundThread(const char* name);

}  // namespace events
