// The scope window and the thread that owns it. The thread opens the window
// (SDL 1.2, resizable, 32-bit 0x00RRGGBB pixels; at first 640 x 800 where
// that fits the screen, window/view_layout.h), then shows the newest
// finished picture from the exchange, scaled to the window: at most once per
// display frame (60 a second), only when it changed, and again after an
// expose or a resize. It reads the window's events too. Closing the window asks the program to end; a display
// that goes away is reported and the thread parked; neither ends the process.
// The audio thread never waits for any of it.
#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "control/layout.h"
#include "events/wake_pipe.h"
#include "scope/picture_exchange.h"
#include "synth/settings.h"
#include "window/key_tracker.h"

namespace window {

class ScopeWindow {
 public:
  enum Event { Nothing = 0, CloseRequested = 1, DisplayLost = 2, KeysPressed = 4 };

  ScopeWindow();
  ~ScopeWindow();

  // The window's first size, chosen before Open: 1, 2 or 3 times the
  // picture, or a reduction from 0.75 to 1; 0 (as by default) for the
  // largest that fits the screen's usable height.
  void SetScale(double scale) { scale_ = scale; }

  // Starts the thread and waits until the window is open (true) or could
  // not be opened (false, with SDL's reason in `why`).
  // `settings` and `layout` are what the labels show (read, never written).
  bool Open(scope::PictureExchange& pictures, const synth::Settings& settings, const control::KeyLayout& layout,
            std::string& why);
  // Ends the thread and closes the window. Waits at most a second for a
  // display that does not answer; a lost display's thread is left parked.
  // False when the thread was left behind like that: the display library
  // may then be stuck, and the process should end without running its
  // exit handlers (_exit), which may call into it.
  bool Close();

  // Readable when an event is waiting for the control loop.
  int WakeFd() const { return wake_->Fd(); }
  // The events since the last call (a mask of Event), and the wake-up read.
  int TakeEvents();
  // The keys pressed, repeated and released in the window since the last
  // call, in order, each as the character a terminal would have sent (ESC
  // 27, Tab 9, Ctrl+S 19).
  template <typename Take>
  void TakeKeys(Take take) {
    for (unsigned tail = keys_tail_.load(std::memory_order_relaxed); tail != keys_head_.load(std::memory_order_acquire);
         ++tail) {
      take(keys_[tail % KeyRing]);
      keys_tail_.store(tail + 1, std::memory_order_release);
    }
  }

  // Whether the labels are drawn over the picture (the window's thread
  // redraws at its next frame).
  void ShowLabels(bool shown) { labels_.store(shown, std::memory_order_relaxed); }
  bool LabelsShown() const { return labels_.load(std::memory_order_relaxed); }

  // The loaded sound's name, for the title (empty for none); the window's
  // thread puts it up at its next frame.
  void SetSoundName(std::string name);

 private:
  void Run(scope::PictureExchange* pictures, std::promise<std::string> opened);
  void PushKey(KeyEvent key);
  void Notify(Event e);
  static void OnDisplayLost();

  events::WakePipe* wake_;  // the window's thread notifies, the control loop drains
  std::thread thread_;
  std::future<void> finished_;
  bool left_behind_ = false;
  std::atomic<bool> lost_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> events_{0};
  std::atomic<bool> labels_{false};
  double scale_ = 0;
  std::mutex name_lock_;  // the control loop sets the name, the window's thread reads it
  std::string sound_name_;
  std::atomic<unsigned> name_version_{0};
  const synth::Settings* settings_ = nullptr;
  control::KeyLayout layout_;

  // Keys from the window's thread to the control loop, presses and releases
  // in the one ring so that they stay in order: one producer, one consumer;
  // a key that finds the ring full is dropped.
  static constexpr unsigned KeyRing = 256;
  KeyEvent keys_[KeyRing] = {};
  std::atomic<unsigned> keys_head_{0}, keys_tail_{0};
};

}  // namespace window
