/*
 * A single flag makes starting and stopping happen once each; a failed Pa_Initialize leaves it
 * false, so the next StartPortAudio tries again.
 */
#include "sound/portaudio_session.h"

#include <pa_jack.h>
#include <portaudio.h>

#include "sound/quiet_libraries.h"

namespace sound {

namespace {

bool g_running = false;

}  // namespace

bool StartPortAudio() {
  if (g_running) return true;
  QuietAlsaAndJack();
  PaJack_SetClientName("synthscope");
  g_running = Pa_Initialize() == paNoError;
  return g_running;
}

void StopPortAudio() {
  if (!g_running) return;
  Pa_Terminate();
  g_running = false;
}

}  // namespace sound
