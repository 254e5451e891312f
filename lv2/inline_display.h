// The inline-display extension as Ardour defines it (its published
// lv2_extensions.h; lv2-dev does not carry it): a host that shows small
// pictures in its mixer strips hands run() a `queue_draw` to ask for one,
// and later calls the plugin's `render` on a thread of its own. Pixels are
// 32-bit ARGB, premultiplied, in native byte order, as cairo keeps them.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

#define LV2_INLINEDISPLAY_URI "http://harrisonconsoles.com/lv2/inlinedisplay"
#define LV2_INLINEDISPLAY__interface LV2_INLINEDISPLAY_URI "#interface"
#define LV2_INLINEDISPLAY__queue_draw LV2_INLINEDISPLAY_URI "#queue_draw"

extern "C" {

struct LV2_Inline_Display_Image_Surface {
  unsigned char* data;  // owned by the plugin, valid until the next render or cleanup
  int width;
  int height;
  int stride;  // bytes from one row to the next
};

struct LV2_Inline_Display {
  void* handle;
  void (*queue_draw)(void* handle);  // callable from run()
};

struct LV2_Inline_Display_Interface {
  // Called by the host off the real-time thread: a picture at most `width`
  // wide and `max_height` high.
  LV2_Inline_Display_Image_Surface* (*render)(LV2_Handle instance, std::uint32_t width, std::uint32_t max_height);
};
}
