// The plugin's state restored from any bytes, as a host hands back the
// string it kept: no crash, nothing printed; the state is taken exactly when
// its text up to the first NUL reads as a patch, and then saved as that
// patch, otherwise the settings stay as they were; and a block played after
// it stays within the 16-bit sample's range.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/state/state.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/patch_call.h"
#include "fuzz/silence.h"
#include "lv2/instance.h"
#include "lv2/ports.h"
#include "settings/setting_table.h"
#include "synth/setting_values.h"

namespace {

constexpr std::uint32_t Frames = 64;

struct Host {
  std::map<std::string, LV2_URID> ids;
  LV2_URID_Map map{this, Map};
  std::string_view given;  // what retrieve hands back
  std::string stored;      // what save stored

  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& ids = static_cast<Host*>(handle)->ids;
    return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
  }
  LV2_URID Id(const char* uri) { return Map(this, uri); }

  static const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                              std::uint32_t* flags) {
    Host& host = *static_cast<Host*>(handle);
    if (key != host.Id(plugin::PatchKey)) return nullptr;
    *size = host.given.size();
    *type = host.Id(LV2_ATOM__String);
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return host.given.data();
  }
  static LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                std::uint32_t type, std::uint32_t) {
    Host& host = *static_cast<Host*>(handle);
    fuzz::Require(key == host.Id(plugin::PatchKey) && type == host.Id(LV2_ATOM__String) && size > 0 &&
                      static_cast<const char*>(value)[size - 1] == '\0',
                  "the state is saved as a string");
    host.stored.assign(static_cast<const char*>(value), size - 1);
    return LV2_STATE_SUCCESS;
  }
};

// Where an instance starts: the program's start, but for the rows a
// plugin starts otherwise (the gate on).
fuzz::Sound PluginStart() {
  fuzz::Sound sound;
  for (const settings::Setting& row : settings::Table)
    synth::SetSetting(sound.settings, sound.counters, row, settings::PluginStart(row));
  return sound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Silence silence;
  static const std::string start = fuzz::WritePatch(PluginStart());
  Host host;
  plugin::Instance instance(44100, &host.map, nullptr);
  host.given = std::string_view(reinterpret_cast<const char*>(data), size);

  const std::string_view text = host.given.substr(0, host.given.find('\0'));
  fuzz::Sound sound;
  std::string error;
  const bool reads = fuzz::ReadPatch(text, sound, error);
  const LV2_State_Status restored = instance.Restore(Host::Retrieve, &host);
  fuzz::Require((restored == LV2_STATE_SUCCESS) == reads, "the state is taken exactly when it reads as a patch");
  fuzz::Require(instance.Save(Host::Store, &host) == LV2_STATE_SUCCESS, "the state saves");
  fuzz::Require(host.stored == (reads ? fuzz::WritePatch(sound) : start), "the state saved is the one taken");

  std::vector<float> left(Frames), right(Frames);
  instance.Connect(plugin::OutLeft, left.data());
  instance.Connect(plugin::OutRight, right.data());
  instance.Run(Frames);
  for (std::uint32_t i = 0; i < Frames; ++i)
    fuzz::Require(left[i] >= -1.0f && left[i] < 1.0f && right[i] == left[i], "a block is 16-bit samples, both alike");
  fuzz::Require(silence.Quiet(), "restoring the state prints nothing");
  return 0;
}
