/*
 * Runs one LV2 plugin offline through lilv for the tests. World loads the installed bundles and
 * finds a plugin by URI; Host instantiates it at a sample rate, connects every port to memory it
 * owns, and activates it. Controls are floats the plugin reads in place, set by port symbol; MIDI
 * queued with SendMidi goes into an atom sequence at frame 0 of the next Run, which appends the
 * block's audio to the caller's vectors. Host also supplies URID mapping, a worker that runs work
 * at once, an inline-display queue counter, and state save, restore and presets that carry the
 * control values.
 */
#include "lv2_host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <time.h>

#include <cmath>
#include <cstring>

#include "lv2/inline_display.h"

namespace lv2_host {

namespace {
// Sizes the MIDI input sequence, each atom output buffer and the silence fed to audio inputs; the
// atom buffers are vectors of MidiBytes / 8 uint64s, so they hold 8192 bytes and start 8-byte
// aligned.
constexpr std::size_t MidiBytes = 8192;
}

World::World() : world_(lilv_world_new()) { lilv_world_load_all(world_); }

World::~World() { lilv_world_free(world_); }

// Null when no loaded plugin has this URI; the plugin belongs to the world, so it must not outlive
// the World.
const LilvPlugin* World::Plugin(const std::string& uri) const {
  LilvNode* node = lilv_new_uri(world_, uri.c_str());
  const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
  lilv_node_free(node);
  return p;
}

// The plugin receives pointers into this struct, so it lives on the heap behind features_ for the
// instance's lifetime; list holds four features and a null end.
struct Host::Features {
  LV2_URID_Map map;
  LV2_URID_Unmap unmap;
  LV2_Inline_Display display;
  LV2_Worker_Schedule schedule;
  LV2_Feature map_feature, unmap_feature, display_feature, schedule_feature;
  const LV2_Feature* list[5];
};

// An offline host's worker: the work is done at once, on the thread that
// runs the plugin, and its responses are handed back after the block.
LV2_Worker_Status Host::ScheduleWork(void* handle, std::uint32_t size, const void* data) {
  Host& h = *static_cast<Host*>(handle);
  const auto* worker =
      static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(h.instance_, LV2_WORKER__interface));
  // A plugin without the worker interface or its work function gets an error back, and nothing is
  // queued.
  if (!worker || !worker->work) return LV2_WORKER_ERR_UNKNOWN;
  // The respond callback's handle is this Host; each response is copied into responses_, and Run
  // hands them back after lilv_instance_run returns.
  return worker->work(
      lilv_instance_get_handle(h.instance_),
      [](LV2_Worker_Respond_Handle self, std::uint32_t n, const void* bytes) {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        static_cast<Host*>(self)->responses_.emplace_back(b, b + n);
        return LV2_WORKER_SUCCESS;
      },
      &h, size, data);
}

Host::Host(const World& world, const std::string& uri, double rate)
    : world_(world), plugin_(world.Plugin(uri)), features_(new Features), midi_(MidiBytes / 8) {
  Features& f = *features_;
  f.map = {this, Map};
  f.unmap = {this, Unmap};
  f.display = {this, QueueDraw};
  f.schedule = {this, ScheduleWork};
  f.map_feature = {LV2_URID__map, &f.map};
  f.unmap_feature = {LV2_URID__unmap, &f.unmap};
  f.display_feature = {LV2_INLINEDISPLAY__queue_draw, &f.display};
  f.list[0] = &f.map_feature;
  f.list[1] = &f.unmap_feature;
  f.schedule_feature = {LV2_WORKER__schedule, &f.schedule};
  f.list[2] = &f.display_feature;
  f.list[3] = &f.schedule_feature;
  f.list[4] = nullptr;
  // With no plugin or a failed instantiation, instance_ stays null and controls_ stays empty.
  if (!plugin_) return;
  instance_ = lilv_plugin_instantiate(plugin_, rate, f.list);
  if (!instance_) return;
  const std::uint32_t n = lilv_plugin_get_num_ports(plugin_);
  // Every port, of any kind, first gets its own float slot holding its default, so none is left
  // unconnected; the audio, MIDI and atom output ports are connected again below or in Run.
  controls_.assign(n, 0.0f);
  std::vector<float> mins(n), maxs(n), defs(n);
  lilv_plugin_get_port_ranges_float(plugin_, mins.data(), maxs.data(), defs.data());
  for (std::uint32_t i = 0; i < n; ++i) {
    controls_[i] = defs[i];
    lilv_instance_connect_port(instance_, i, &controls_[i]);  // audio and MIDI ports are connected in Run
  }
  LilvNode* audio = lilv_new_uri(world.world(), LV2_CORE__AudioPort);
  LilvNode* atom = lilv_new_uri(world.world(), LV2_ATOM__AtomPort);
  LilvNode* input = lilv_new_uri(world.world(), LV2_CORE__InputPort);
  LilvNode* output = lilv_new_uri(world.world(), LV2_CORE__OutputPort);
  for (std::uint32_t i = 0; i < n; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
    const bool in = lilv_port_is_a(plugin_, port, input), out = lilv_port_is_a(plugin_, port, output);
    // Only the first atom input becomes the MIDI port.
    if (lilv_port_is_a(plugin_, port, atom) && in && midi_port_ == UINT32_MAX) midi_port_ = i;
    if (lilv_port_is_a(plugin_, port, atom) && out) {  // room for what the plugin tells
      atom_outs_.emplace_back(i, std::vector<std::uint64_t>(MidiBytes / 8));
      lilv_instance_connect_port(instance_, i, atom_outs_.back().second.data());
    }
    // The first audio output becomes left and the next right.
    if (lilv_port_is_a(plugin_, port, audio) && out) (left_port_ == UINT32_MAX ? left_port_ : right_port_) = i;
    if (lilv_port_is_a(plugin_, port, audio) && in) {
      // All audio inputs share one zeroed buffer of 8192 floats, more frames than the tests'
      // 512-frame blocks.
      silence_.resize(MidiBytes);  // longer than any block played here
      lilv_instance_connect_port(instance_, i, silence_.data());
    }
  }
  // A mono plugin gets right aliased to left; Run then copies left into right.
  if (right_port_ == UINT32_MAX) right_port_ = left_port_;
  for (LilvNode* node : {audio, atom, input, output}) lilv_node_free(node);
  lilv_instance_activate(instance_);
}

Host::~Host() {
  if (!instance_) return;
  lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}

std::uint32_t Host::Map(void* handle, const char* uri) {
  Host& h = *static_cast<Host*>(handle);
  // URIDs start at 1: the nth distinct URI gets n, and a URI seen before gets its earlier id. For
  // example, a first Map of the sequence type yields 1 and of the MIDI event type 2.
  auto [it, added] = h.urids_.emplace(uri, static_cast<std::uint32_t>(h.uris_.size() + 1));
  if (added) h.uris_.push_back(uri);
  return it->second;
}

const char* Host::Unmap(void* handle, std::uint32_t urid) {
  Host& h = *static_cast<Host*>(handle);
  // Zero, or any id past the count mapped so far, gives null.
  return urid >= 1 && urid <= h.uris_.size() ? h.uris_[urid - 1].c_str() : nullptr;
}

// Only counts the plugin's redraw requests.
void Host::QueueDraw(void* handle) { ++static_cast<Host*>(handle)->draws_queued_; }

std::uint32_t Host::Index(const std::string& symbol) const {
  LilvNode* node = lilv_new_string(world_.world(), symbol.c_str());
  const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
  lilv_node_free(node);
  // An unknown symbol gives UINT32_MAX, so SetControl and Control throw std::out_of_range from
  // at().
  return port ? lilv_port_get_index(plugin_, port) : UINT32_MAX;
}

void Host::SetControl(const std::string& symbol, float value) { controls_.at(Index(symbol)) = value; }

float Host::Control(const std::string& symbol) const { return controls_.at(Index(symbol)); }

void Host::SendMidi(std::vector<std::uint8_t> bytes) { pending_.push_back(std::move(bytes)); }

void Host::Run(std::uint32_t frames, std::vector<float>* left, std::vector<float>* right) {
  auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(midi_.data());
  seq->atom.type = Map(this, LV2_ATOM__Sequence);
  // The sequence is rebuilt in midi_ every block, so each queued message is delivered once.
  lv2_atom_sequence_clear(seq);
  seq->body.unit = 0;
  seq->body.pad = 0;
  for (const auto& bytes : pending_) {
    // Each event is built in 64 bytes: the 16-byte event header leaves 48 bytes, ample for a
    // 3-byte channel message. When the sequence's capacity is used up, the event is left out.
    std::uint64_t event[8] = {};
    auto* e = reinterpret_cast<LV2_Atom_Event*>(event);
    // Every message lands at frame 0, so all act from the block's start in the order sent.
    e->time.frames = 0;
    e->body.type = Map(this, LV2_MIDI__MidiEvent);
    e->body.size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(e + 1, bytes.data(), bytes.size());
    lv2_atom_sequence_append_event(seq, MidiBytes - sizeof(LV2_Atom), e);
  }
  pending_.clear();
  // New output buffers each block, so the audio ports are connected again before running.
  std::vector<float> l(frames), r(frames);
  lilv_instance_connect_port(instance_, midi_port_, seq);
  lilv_instance_connect_port(instance_, left_port_, l.data());
  if (right_port_ != left_port_) lilv_instance_connect_port(instance_, right_port_, r.data());
  for (auto& [index, buffer] : atom_outs_) {
    auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
    // Each atom output is reset to a Chunk whose size is the space the plugin may write this
    // block.
    atom->size = MidiBytes - sizeof(LV2_Atom);
    atom->type = Map(this, LV2_ATOM__Chunk);
  }
  timespec t0, t1;
  // Thread CPU time of the plugin's run alone, excluding the worker's responses.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  lilv_instance_run(instance_, frames);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  // Also true for any plugin with a worker, so end_run is called after every block even when no
  // response came.
  if (!responses_.empty() || lilv_instance_get_extension_data(instance_, LV2_WORKER__interface)) {
    const auto* worker =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    std::vector<std::vector<std::uint8_t>> responses;
    // The swap means responses queued during work_response wait for the next Run instead of
    // joining this loop.
    responses.swap(responses_);
    for (const auto& r : responses)
      if (worker && worker->work_response)
        worker->work_response(lilv_instance_get_handle(instance_), static_cast<std::uint32_t>(r.size()), r.data());
    if (worker && worker->end_run) worker->end_run(lilv_instance_get_handle(instance_));
  }
  run_seconds_ = static_cast<double>(t1.tv_sec - t0.tv_sec) + 1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
  if (right_port_ == left_port_) r = l;
  if (left) left->insert(left->end(), l.begin(), l.end());
  if (right) right->insert(right->end(), r.begin(), r.end());
}

void Host::SetPort(const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t) {
  Host& h = *static_cast<Host*>(user);
  // Only 4-byte values are stored into the control slot; others are ignored.
  if (size == sizeof(float)) h.controls_.at(h.Index(symbol)) = *static_cast<const float*>(value);
}

const void* Host::GetPort(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
  Host& h = *static_cast<Host*>(user);
  const std::uint32_t i = h.Index(symbol);
  // Non-control ports and the symbols SaveState was told to leave out return null, so the saved
  // state omits them.
  if (i >= h.controls_.size() || h.left_out_.count(symbol)) return nullptr;
  LilvNode* control = lilv_new_uri(h.world_.world(), LV2_CORE__ControlPort);
  const bool is_control = lilv_port_is_a(h.plugin_, lilv_plugin_get_port_by_index(h.plugin_, i), control);
  lilv_node_free(control);
  if (!is_control) return nullptr;
  *size = sizeof(float);
  *type = Map(user, LV2_ATOM__Float);
  return &h.controls_[i];
}

std::string Host::SaveState(const std::set<std::string>& left_out) {
  // left_out_ holds only for this call, and GetPort reads it while the state is captured.
  left_out_ = left_out;
  LilvState* state =
      lilv_state_new_from_instance(plugin_, instance_, &features_->map, nullptr, nullptr, nullptr, nullptr, GetPort,
                                   this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_->list);
  left_out_.clear();
  if (!state) return "";
  char* text = lilv_state_to_string(world_.world(), &features_->map, &features_->unmap, state,
                                    "urn:synthscope:tests:state", nullptr);
  std::string s = text ? text : "";
  lilv_free(text);
  lilv_state_free(state);
  return s;
}

bool Host::RestoreState(const std::string& text) {
  LilvState* state = lilv_state_new_from_string(world_.world(), &features_->map, text.c_str());
  if (!state) return false;
  lilv_state_restore(state, instance_, SetPort, this, 0, features_->list);
  lilv_state_free(state);
  return true;
}

bool Host::LoadPreset(const std::string& uri) {
  LilvNode* node = lilv_new_uri(world_.world(), uri.c_str());
  // Loads the preset's own resource, so its port values are known to the world before the state is
  // built.
  lilv_world_load_resource(world_.world(), node);  // presets.ttl, which the manifest names
  LilvState* state = lilv_state_new_from_world(world_.world(), &features_->map, node);
  lilv_node_free(node);
  if (!state) return false;
  // Restoring goes through SetPort, which writes each port value into controls_.
  lilv_state_restore(state, instance_, SetPort, this, 0, features_->list);
  lilv_state_free(state);
  return true;
}

bool Host::InlineDisplay(std::uint32_t width, std::uint32_t max_height, std::vector<std::uint32_t>& pixels, int& w,
                         int& h) {
  const auto* display = static_cast<const LV2_Inline_Display_Interface*>(
      lilv_instance_get_extension_data(instance_, LV2_INLINEDISPLAY__interface));
  if (!display) return false;
  LV2_Inline_Display_Image_Surface* surface = display->render(lilv_instance_get_handle(instance_), width, max_height);
  if (!surface) return false;
  w = surface->width;
  h = surface->height;
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // Rows are copied one at a time because the surface's stride may exceed 4 * width; pixels ends
  // up packed at exactly w per row.
  for (int y = 0; y < h; ++y) std::memcpy(&pixels[y * w], surface->data + y * surface->stride, 4 * w);
  return true;
}

std::uint32_t Host::PortCount() const { return lilv_plugin_get_num_ports(plugin_); }

std::string Host::Symbol(std::uint32_t index) const {
  return lilv_node_as_string(lilv_port_get_symbol(plugin_, lilv_plugin_get_port_by_index(plugin_, index)));
}

void Host::Range(const std::string& symbol, float& min, float& max, float& def) const {
  LilvNode *d = nullptr, *lo = nullptr, *hi = nullptr;
  lilv_port_get_range(plugin_, lilv_plugin_get_port_by_index(plugin_, Index(symbol)), &d, &lo, &hi);
  // A bound the plugin's data leaves unset comes back as NaN.
  def = d ? lilv_node_as_float(d) : NAN;
  min = lo ? lilv_node_as_float(lo) : NAN;
  max = hi ? lilv_node_as_float(hi) : NAN;
  lilv_node_free(d);
  lilv_node_free(lo);
  lilv_node_free(hi);
}

}  // namespace lv2_host
