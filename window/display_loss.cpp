#include "window/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace window {

namespace {

void (*g_lost)() = nullptr;

int IgnoreError(::Display*, XErrorEvent*) { return 0; }

int OnConnectionLost(::Display*) {
  if (g_lost) g_lost();
  for (;;) pause();  // never returns: nothing on this thread touches the display again
}

}  // namespace

void HandleDisplayLoss(void (*lost)()) {
  g_lost = lost;
  XSetErrorHandler(IgnoreError);
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace window
