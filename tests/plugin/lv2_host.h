// A small offline LV2 host of the tests' own over lilv: loads the plugin
// that LV2_PATH finds, plays it block by block with MIDI and control values
// set between blocks, saves and restores its state, and asks for its
// inline display, as Ardour's mixer strip would. Its MIDI goes to the
// plugin's first atom input, its two channels come from the first two audio
// outputs (the first twice for a plugin with one), and audio inputs hear
// silence, so other instruments play in it too.
#pragma once

#include <lilv/lilv.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lv2_host {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  LilvWorld* world() const { return world_; }
  const LilvPlugin* Plugin(const std::string& uri) const;  // null when not found

 private:
  LilvWorld* world_;
};

class Host {
 public:
  // An instance of `uri` at `rate` frames a second; ok() says whether it came up.
  Host(const World& world, const std::string& uri, double rate);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool ok() const { return instance_ != nullptr; }

  // Set before the next block.
  void SetControl(const std::string& symbol, float value);
  float Control(const std::string& symbol) const;
  void SendMidi(std::vector<std::uint8_t> bytes);

  // One block; both output channels of it.
  void Run(std::uint32_t frames, std::vector<float>* left, std::vector<float>* right = nullptr);
  // The CPU time the last block's run() took on this thread, in seconds.
  double RunSeconds() const { return run_seconds_; }

  // The state as a host keeps it in a session (Turtle text), with the
  // values of the control ports not in `left_out`, as a session saved
  // before those ports existed.
  std::string SaveState(const std::set<std::string>& left_out = {});
  bool RestoreState(const std::string& text);
  // A preset of the bundle, as a host's preset menu loads it: its state
  // restored, then its port values set.
  bool LoadPreset(const std::string& uri);

  // The inline display's picture, 0xAARRGGBB per pixel; false when the
  // plugin gave none.
  bool InlineDisplay(std::uint32_t width, std::uint32_t max_height, std::vector<std::uint32_t>& pixels, int& w, int& h);
  int DrawsQueued() const { return draws_queued_; }

  // Port description, for checking the plugin's data.
  std::uint32_t PortCount() const;
  std::string Symbol(std::uint32_t index) const;
  void Range(const std::string& symbol, float& min, float& max, float& def) const;

 private:
  static std::uint32_t Map(void* handle, const char* uri);
  static const char* Unmap(void* handle, std::uint32_t urid);
  static void QueueDraw(void* handle);
  static LV2_Worker_Status ScheduleWork(void* handle, std::uint32_t size, const void* data);
  static void SetPort(const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type);
  static const void* GetPort(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type);
  std::uint32_t Index(const std::string& symbol) const;

  const World& world_;
  const LilvPlugin* plugin_;
  std::map<std::string, std::uint32_t> urids_;
  std::vector<std::string> uris_;
  struct Features;
  std::unique_ptr<Features> features_;
  LilvInstance* instance_ = nullptr;
  std::vector<float> controls_;
  std::vector<std::uint64_t> midi_;  // an atom sequence, 8-byte aligned
  std::vector<std::vector<std::uint8_t>> pending_;
  std::set<std::string> left_out_;  // SaveState's
  int draws_queued_ = 0;
  std::uint32_t midi_port_ = UINT32_MAX, left_port_ = UINT32_MAX, right_port_ = UINT32_MAX;
  std::vector<float> silence_;                                                   // what the audio inputs hear
  std::vector<std::pair<std::uint32_t, std::vector<std::uint64_t>>> atom_outs_;  // each atom output's buffer
  double run_seconds_ = 0;
  std::vector<std::vector<std::uint8_t>> responses_;  // the worker's, for after the block
};

}  // namespace lv2_host
