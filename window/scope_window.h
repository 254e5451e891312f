// The scope window and the thread that owns it. The thread opens the window
// (SDL 1.2, 640 x 800, 32-bit 0x00RRGGBB pixels), then shows the newest
// finished picture from the exchange: at most once per display frame (60 a
// second), only when it changed, and again after an expose. It reads the
// window's events too. Closing the window asks the program to end; a display
// that goes away is reported and the thread parked; neither ends the process.
// The audio thread never waits for any of it.
#pragma once

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "events/wake_pipe.h"
#include "scope/picture_exchange.h"

namespace window {

class ScopeWindow {
 public:
  enum Event { Nothing = 0, CloseRequested = 1, DisplayLost = 2 };

  ScopeWindow();
  ~ScopeWindow();

  // Starts the thread and waits until the window is open (true) or could
  // not be opened (false, with SDL's reason in `why`).
  bool Open(scope::PictureExchange& pictures, std::string& why);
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

 private:
  void Run(scope::PictureExchange* pictures, std::promise<std::string> opened);
  void Notify(Event e);
  static void OnDisplayLost();

  events::WakePipe* wake_;  // the window's thread notifies, the control loop drains
  std::thread thread_;
  std::future<void> finished_;
  bool left_behind_ = false;
  std::atomic<bool> lost_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> events_{0};
};

}  // namespace window
