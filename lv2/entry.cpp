// The plugin's C face: the descriptor a host loads, handing each call to
// its Instance (instance.h).
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "lv2/inline_display.h"
#include "lv2/instance.h"

namespace {

using plugin::Instance;

// The host's handle is the Instance pointer released in Instantiate, and this casts it back.
Instance* Of(LV2_Handle h) { return static_cast<Instance*>(h); }

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
  try {
    // Create gives null when there is no URID map or the rate is not positive, which the host sees
    // as a failed load; release hands ownership to the host until Cleanup.
    return Instance::Create(rate, features).release();
  } catch (...) {  // out of memory: no exception crosses into the host
    return nullptr;
  }
}

void ConnectPort(LV2_Handle h, uint32_t port, void* data) { Of(h)->Connect(port, data); }
void Run(LV2_Handle h, uint32_t frames) { Of(h)->Run(frames); }
// Deletes the instance whose ownership Instantiate gave up.
void Cleanup(LV2_Handle h) { delete Of(h); }

LV2_State_Status Save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
  return Of(h)->Save(store, handle);
}

LV2_State_Status Restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*) {
  return Of(h)->Restore(retrieve, handle);
}

LV2_Inline_Display_Image_Surface* Render(LV2_Handle h, uint32_t width, uint32_t max_height) {
  return Of(h)->Render(width, max_height);
}

// In LV2_State_Interface's field order: save, then restore.
const LV2_State_Interface StateInterface = {Save, Restore};
const LV2_Inline_Display_Interface DisplayInterface = {Render};

// The host asks for each extension by URI; nullptr tells it the extension is not offered.
const void* ExtensionData(const char* uri) {
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &StateInterface;
  if (std::strcmp(uri, LV2_INLINEDISPLAY__interface) == 0) return &DisplayInterface;
  return nullptr;
}

// In LV2_Descriptor's field order: URI, instantiate, connect_port, activate, run, deactivate,
// cleanup and extension_data, with no activate or deactivate.
const LV2_Descriptor Descriptor = {plugin::Uri, Instantiate, ConnectPort, nullptr,
                                   Run,         nullptr,     Cleanup,     ExtensionData};

}  // namespace

// The host counts up from 0 until it gets null, so this library offers one plugin.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &Descriptor : nullptr; }
