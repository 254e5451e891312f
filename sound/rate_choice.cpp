/*
 * Checks the wanted rate, then the output's own rate when it lies within MinRate to MaxRate, then
 * the usual rates, in that order. The search stops at the first rate accepted or at the first
 * error that is not a format refusal.
 */
#include "sound/rate_choice.h"

#include <algorithm>
#include <cstddef>

#include "sound/fsound.h"
#include "sound/stream_format.h"

namespace sound {

RateChoice ChooseRate(int wanted, int own, const std::function<int(int rate)>& check) {
  std::vector<int> candidates{wanted};
  if (own >= MinRate && own <= MaxRate) candidates.push_back(own);
  candidates.insert(candidates.end(), std::begin(UsualRates), std::end(UsualRates));
  RateChoice choice;
  for (int rate : candidates) {
    // A rate already checked is skipped: wanting 48000 checks it once, not again among the usual
    // rates.
    if (std::find(choice.tried.begin(), choice.tried.end(), rate) != choice.tried.end()) continue;
    choice.tried.push_back(rate);
    choice.error = check(rate);
    if (choice.error == ErrNone) {
      choice.rate = rate;
      break;
    }
    if (choice.error != ErrOutputFormat) break;
  }
  return choice;
}

std::string RatesText(const std::vector<int>& rates) {
  std::string text;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    if (i > 0) text += i + 1 == rates.size() ? " or " : ", ";
    text += std::to_string(rates[i]);
  }
  return text;
}

}  // namespace sound
