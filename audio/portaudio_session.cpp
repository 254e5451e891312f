/*
 * Starts PortAudio once for the process and stops it: g_running turns repeated calls into no-ops,
 * and ALSA and JACK are silenced and the JACK client named before initialising.
 */
#include "audio/portaudio_session.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

namespace audio {

namespace {

bool g_running = false;

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}

}  // namespace

bool StartPortAudio() {
  if (g_running) return true;
  snd_lib_error_set_handler(SilentAlsa);
  jack_set_error_function(SilentJack);
  jack_set_info_function(SilentJack);
  PaJack_SetClientName("synthscope");
  g_running = Pa_Initialize() == paNoError;
  return g_running;
}

void StopPortAudio() {
  if (!g_running) return;
  Pa_Terminate();
  g_running = false;
}

}  // namespace audio
