// PortAudio started once for the whole layer, quietly: ALSA and JACK report
// every device they cannot reach on standard error, and the console is the
// synthesiser's, so both are told to keep quiet before PortAudio starts.
// JACK sees the layer's client as "synthscope".
#pragma once

namespace sound {

// True once PortAudio runs; starts it on the first call.
bool StartPortAudio();
// Ends PortAudio if it runs. Every device index from before is void after.
void StopPortAudio();

}  // namespace sound
