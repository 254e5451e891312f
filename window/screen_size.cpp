#include "window/screen_size.h"

#include <SDL/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace window {

namespace {

constexpr int LargestScreen = 1 << 15;  // X's own limit on a screen's side

// The first desktop's work area, or 0 x 0. The property comes from another
// client: its length, format and values are checked before use.
ScreenSize WorkArea() {
  ScreenSize size;
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return size;
  const Atom work_area = XInternAtom(display, "_NET_WORKAREA", True);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (work_area != None &&
      XGetWindowProperty(display, DefaultRootWindow(display), work_area, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32 && count >= 4) {
    // Format 32 comes as longs, whatever their size.
    const long* area = reinterpret_cast<const long*>(data);
    if (area[2] > 0 && area[3] > 0 && area[2] <= LargestScreen && area[3] <= LargestScreen)
      size = {static_cast<int>(area[2]), static_cast<int>(area[3])};
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return size;
}

}  // namespace

ScreenSize UsableScreen() {
  if (const ScreenSize area = WorkArea(); area.width > 0) return area;
  ScreenSize size;
  if (const SDL_VideoInfo* info = SDL_GetVideoInfo(); info && info->current_w > 0 && info->current_h > 0)
    size = {std::min(info->current_w, LargestScreen), std::min(info->current_h, LargestScreen)};
  return size;
}

}  // namespace window
