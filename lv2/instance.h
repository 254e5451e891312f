// One instance of the LV2 instrument: a voice of its own (no process-wide
// state, so instances play independently), played at the host's rate one
// host block at a time, exactly as the program plays its stream blocks:
// both channels carry the program's 16-bit sample / 32768.
//
// MIDI (midi_map.h, as the program's MIDI input) and the controls (ports.h)
// take effect at the start of the block they arrive in, as a key does at the
// next stream block; a control acts when its value changes, so MIDI and the
// controls can both move a setting, and the clamp that follows every key
// follows them too. After a state is restored, a control that holds the
// restored value is no change (a preset gives the ports the values its
// state has), so the instance plays the restored patch as it is. The noise
// takes the scope's draws after every block, as in the program, so at
// 44,100 Hz a host playing blocks of N frames gets the very samples of
// `synthscope-render --block N`.
//
// run() allocates nothing, takes no lock and makes no system call. The
// scope's pass runs in the inline display's render(), on the host's thread.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "control/notes.h"
#include "engine/render_block.h"
#include "lv2/inline_display.h"
#include "lv2/ports.h"
#include "midi/midi_parser.h"
#include "scope/canvas.h"
#include "scope/latest.h"
#include "scope/pass_input.h"
#include "synth/settings.h"

namespace plugin {

class Instance {
 public:
  // Null when the host lacks what the plugin needs (urid:map).
  static std::unique_ptr<Instance> Create(double rate, const LV2_Feature* const* features);

  void Connect(std::uint32_t port, void* data);
  void Run(std::uint32_t frames);

  LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // The inline display: the pass of the latest block, made small (small_picture.h).
  LV2_Inline_Display_Image_Surface* Render(std::uint32_t width, std::uint32_t max_height);

  Instance(double rate, LV2_URID_Map* map, const LV2_Inline_Display* queue_draw);

 private:
  bool ApplyControls();
  bool ApplyMidi();

  // What a player sets, and the keys' waveform counters that the ports and
  // program changes step: run()'s own, and restore()'s, which never runs beside it.
  struct Sound {
    synth::Settings settings;
    synth::WaveCounters counters{};
  };
  control::Notes notes_;  // run()'s own
  Sound sound_;
  scope::Latest<scope::PassInput> to_picture_;
  engine::BlockRenderer renderer_;
  midi::MidiParser parser_;
  const LV2_Inline_Display* queue_draw_;
  LV2_URID midi_event_, atom_string_, patch_key_;

  const LV2_Atom_Sequence* midi_in_ = nullptr;
  float* out_[2] = {};
  const float* controls_[ControlCount] = {};
  float seen_[ControlCount];  // each control's value as last applied
  bool restored_ = false;     // a state was restored since the last run(): set by restore(), which never runs beside it
  scope::PassInput queued_;   // the pass input a picture was last asked for
  bool asked_ = false;        // whether a picture was asked for yet

  // The settings as run() last left them, for save() on another thread.
  scope::Latest<Sound> kept_;
  Sound saved_;

  // The inline display's, on the host's thread.
  scope::PassInput shown_;
  bool drawn_ = false;
  std::unique_ptr<scope::PictureBuffer> picture_;
  std::vector<std::uint32_t> small_;
  LV2_Inline_Display_Image_Surface surface_{};
};

}  // namespace plugin
