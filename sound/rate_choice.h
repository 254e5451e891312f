// The rate a stream plays at, in frames a second. The voice's own rate
// (44,100) wherever the output plays it, so that nothing changes where it
// can; otherwise the output's own rate (a JACK server's, a device's
// default) when the stream can play it (MinRate to MaxRate,
// stream_format.h); otherwise the first of the usual rates the output takes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sound {

// Tried after the wanted rate and the output's own, in this order.
inline constexpr int UsualRates[] = {48000, 88200, 96000};

struct RateChoice {
  int rate = 0;            // 0: none of the rates tried
  int error = 0;           // the last check's error code (fsound.h); ErrNone with a rate
  std::vector<int> tried;  // every rate asked, in order
};

// `check(rate)` is ErrNone when the output plays 16-bit stereo at `rate`,
// ErrOutputFormat when not at that rate; any other code means the output
// cannot be asked at all, which ends the search. `own` is the output's own
// rate (0 or less when it has none).
RateChoice ChooseRate(int wanted, int own, const std::function<int(int rate)>& check);

// "44100", "44100 or 48000", "44100, 48000 or 96000".
std::string RatesText(const std::vector<int>& rates);

}  // namespace sound
