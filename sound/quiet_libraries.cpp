/*
 * Installs do-nothing handlers for ALSA's error messages and JACK's error and info messages,
 * replacing the handlers those libraries had.
 */
#include "sound/quiet_libraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace sound {

namespace {
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}
}  // namespace

void QuietAlsaAndJack() {
  snd_lib_error_set_handler(SilentAlsa);
  jack_set_error_function(SilentJack);
  jack_set_info_function(SilentJack);
}

}  // namespace sound
