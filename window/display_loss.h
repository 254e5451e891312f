// Keeps the X library from ending the process when the display goes away.
// Xlib's own answer to a broken connection is to print a message on standard
// error and exit, from whichever thread noticed; here protocol errors are
// ignored quietly, and a lost connection calls `lost` on the thread that
// noticed (the window's own) and then parks that thread for good, since Xlib
// ends the process if the handler returns.
#pragma once

namespace window {

// Call on the window's thread once SDL has connected to the display.
void HandleDisplayLoss(void (*lost)());

}  // namespace window
