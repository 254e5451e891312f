/*
 * Plays one sound driven by a host's control ports and MIDI, keeps it as patch text in the host's
 * state, and draws a scope picture for the inline display. Run applies the controls, then MIDI,
 * and puts a changed sound into kept_. It then renders in pieces and asks for a draw when the
 * renderer's last input moved. Save takes from kept_ into saved_ and stores that as text. Restore
 * reads a patch into the sound and marks it restored for the next ApplyControls. Render takes the
 * renderer's latest input from to_picture_ and shrinks the scope drawing to the host's size.
 */
#include "lv2/instance.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "control/control.h"
#include "control/midi_control.h"
#include "lv2/small_picture.h"
#include "patch/patch.h"
#include "scope/scope.h"
#include "synth/setting_values.h"

namespace plugin {

namespace {

// A host block longer than a stream buffer is played in pieces, each then
// taking the scope's draws as a stream block would.
constexpr auto PieceFrames = static_cast<std::uint32_t>(engine::PieceFrames);

// A waveform port's value as a waveform, 1 to 5: the nearest, NaN as 1.
std::int32_t WaveOf(float v) {
  // The negated test also sends NaN to 1. Example: 2.4 rounds through 2.9 to 2, and 4.49 through
  // 4.99 to 4.
  if (!(v >= 1.5f)) return 1;
  if (v >= 4.5f) return 5;
  return static_cast<std::int32_t>(v + 0.5f);
}

// The control's value as the voice holds it.
float ValueOf(const synth::Settings& s, const synth::WaveCounters& counters, const settings::Setting& row) {
  return static_cast<float>(synth::GetSetting(s, counters, row));
}

// Compares bits and not values. A NaN port would never equal itself under ==, and would count as
// moved on every block.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Scans the null-ended feature list. The URID map is required, since the constructor maps through
// it, while queue_draw may be absent. `!(rate > 0)` also refuses NaN.
std::unique_ptr<Instance> Instance::Create(double rate, const LV2_Feature* const* features) {
  LV2_URID_Map* map = nullptr;
  const LV2_Inline_Display* queue_draw = nullptr;
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<LV2_URID_Map*>(features[i]->data);
    if (std::strcmp(features[i]->URI, LV2_INLINEDISPLAY__queue_draw) == 0)
      queue_draw = static_cast<const LV2_Inline_Display*>(features[i]->data);
  }
  if (!map || !(rate > 0)) return nullptr;
  return std::make_unique<Instance>(rate, map, queue_draw);
}

// The URIDs are mapped once here, so Run, Save and Restore compare plain integers.
Instance::Instance(double rate, LV2_URID_Map* map, const LV2_Inline_Display* queue_draw)
    : renderer_(sound_.settings, &to_picture_),
      queue_draw_(queue_draw),
      midi_event_(map->map(map->handle, LV2_MIDI__MidiEvent)),
      atom_string_(map->map(map->handle, LV2_ATOM__String)),
      patch_key_(map->map(map->handle, PatchKey)),
      queued_(renderer_.LastInput()),
      shown_(queued_) {
  renderer_.SetRate(rate);
  for (const settings::Setting& row : settings::Table)  // where an instance starts: the gate on
    if (settings::PluginStart(row) != row.start)
      synth::SetSetting(sound_.settings, sound_.counters, row, settings::PluginStart(row));
  // seen_ starts at the sound's own values, so a port the host leaves at the start value changes
  // nothing.
  for (std::uint32_t i = 0; i < ControlCount; ++i)
    seen_[i] = ValueOf(sound_.settings, sound_.counters, ControlSetting(i));
  // A Save before any change stores the start sound.
  saved_ = sound_;
}

void Instance::Connect(std::uint32_t port, void* data) {
  if (port == MidiIn) midi_in_ = static_cast<const LV2_Atom_Sequence*>(data);
  if (port == OutLeft || port == OutRight) out_[port - OutLeft] = static_cast<float*>(data);
  if (port >= FirstControl && port < PortCount) controls_[port - FirstControl] = static_cast<const float*>(data);
}

// Each connected port is compared with seen_, the last value taken from that port, not with the
// sound. A setting that MIDI changed stays changed until the host moves that port again.
bool Instance::ApplyControls() {
  bool changed = false;
  for (std::uint32_t i = 0; i < ControlCount; ++i) {
    // An unconnected port is passed over.
    if (!controls_[i]) continue;
    const settings::Setting& row = ControlSetting(i);
    // A restored sound's own value, as a preset's ports give it, changes
    // nothing: taking it as a change would step the waveform's counter and
    // clamp, and the sound would no longer be the patch's.
    if (restored_ && SameBits(*controls_[i], ValueOf(sound_.settings, sound_.counters, row))) seen_[i] = *controls_[i];
    if (SameBits(*controls_[i], seen_[i])) continue;
    const float v = seen_[i] = *controls_[i];
    if (row.field == settings::Field::Wave)  // through its counter, as the keys and programs set it
      sound_.counters[static_cast<std::size_t>(row.oscillator)] = WaveOf(v);
    else if (settings::Bounded(row))
      synth::SetSetting(sound_.settings, sound_.counters, row, std::clamp(static_cast<double>(v), row.min, row.max));
    else
      synth::SetSetting(sound_.settings, sound_.counters, row, v);
    changed = true;
  }
  // The restored match holds only for the first Run after a Restore.
  restored_ = false;
  if (changed) control::Settle(sound_.settings, sound_.counters);  // the waveforms follow their counters; the clamp
  return changed;
}

// Only events of the MIDI event type are read. parser_ is a member, so a message split over two
// events or two blocks is still put together.
bool Instance::ApplyMidi() {
  if (!midi_in_) return false;
  bool changed = false;
  LV2_ATOM_SEQUENCE_FOREACH(midi_in_, ev) {
    if (ev->body.type != midi_event_) continue;
    parser_.Feed(static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body)), ev->body.size,
                 [&](const midi::MidiMessage& m) {
                   // The call stands before `|| changed` so that every message is applied, even
                   // after an earlier one changed something.
                   changed = control::ApplyMidi(sound_.settings, sound_.counters, notes_, m) || changed;
                 });
  }
  return changed;
}

void Instance::Run(std::uint32_t frames) {
  const bool controls = ApplyControls();
  const bool midi = ApplyMidi();
  if (controls || midi) kept_.Put(sound_);
  // With PieceFrames P, a block of 2P+10 frames renders P, P and then 10.
  for (std::uint32_t start = 0; start < frames; start += PieceFrames) {
    const std::uint32_t count = std::min(PieceFrames, frames - start);
    renderer_.Render(out_[0] ? out_[0] + start : nullptr, out_[1] ? out_[1] + start : nullptr, static_cast<int>(count));
  }
  // Asks for a draw after the first block and then only when the renderer's last input differs
  // from the one last queued. A zero-frame block asks nothing.
  if (frames > 0 && (!asked_ || !(renderer_.LastInput() == queued_))) {
    queued_ = renderer_.LastInput();
    asked_ = true;
    if (queue_draw_) queue_draw_->queue_draw(queue_draw_->handle);
  }
}

LV2_State_Status Instance::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  kept_.Take(saved_);
  const std::string text = patch::Write(saved_.settings, saved_.counters);
  // The size counts the closing NUL, so the host keeps a NUL-ended atom String.
  return store(handle, patch_key_, text.c_str(), text.size() + 1, atom_string_,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Instance::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  std::size_t size = 0;
  std::uint32_t type = 0, flags = 0;
  const void* data = retrieve(handle, patch_key_, &size, &type, &flags);
  if (!data) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != atom_string_) return LV2_STATE_ERR_BAD_TYPE;
  const char* text = static_cast<const char*>(data);
  // strnlen stops at `size`, so text without a NUL is not read past its end, and the patch is the
  // text up to the first NUL.
  if (!patch::Read(std::string_view(text, strnlen(text, size)), sound_.settings, sound_.counters))
    return LV2_STATE_ERR_UNKNOWN;
  // saved_, kept_ and restored_ all take the restored sound, so a Save right after returns it and
  // the next Run accepts ports that show its values.
  saved_ = sound_;
  kept_.Put(sound_);
  restored_ = true;
  return LV2_STATE_SUCCESS;
}

LV2_Inline_Display_Image_Surface* Instance::Render(std::uint32_t width, std::uint32_t max_height) {
  // A zero divisor means no picture fits the host's size, and the host gets null.
  const int d = Divisor(width, max_height);
  if (d == 0) return nullptr;
  const bool fresh = to_picture_.Take(shown_);
  if (!picture_) picture_ = std::make_unique<scope::PictureBuffer>();
  // The scope is drawn only when a new input arrived or it was never drawn; otherwise the last
  // drawing is shrunk again.
  if (fresh || !drawn_) scope::DrawScope(shown_, &picture_->canvas());
  drawn_ = true;
  MakeSmall(picture_->canvas(), d, small_, surface_.width, surface_.height);
  surface_.data = reinterpret_cast<unsigned char*>(small_.data());
  // Four bytes to a pixel, since the surface holds 32-bit ARGB with no padding between rows.
  surface_.stride = surface_.width * 4;
  return &surface_;
}

}  // namespace plugin
