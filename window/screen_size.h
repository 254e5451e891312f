// The part of the screen a window may use, asked once before the window
// opens: the desktop's work area where a window manager states one
// (_NET_WORKAREA, the screen less its panels), otherwise the whole screen as
// SDL found it (SDL_GetVideoInfo, before the first SDL_SetVideoMode).
#pragma once

namespace window {

struct ScreenSize {
  int width = 0, height = 0;  // pixels; 0 x 0 when nothing says
};

// Call after SDL_Init(SDL_INIT_VIDEO), before the window opens.
ScreenSize UsableScreen();

}  // namespace window
