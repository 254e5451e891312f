// Choosing the rate a stream plays at, against outputs described by the
// rates they take: 44,100 wherever it plays, else the output's own, else a
// usual rate; a refusal other than the rate's ends the search. Needs no device.
#include "sound/rate_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/fsound.h"

namespace {

struct Case {
  const char* name;
  int own;                 // the output's own rate, 0 when it does not say
  std::vector<int> takes;  // the rates it plays 16-bit stereo at
  int refusal;             // what it answers for any other rate
  int rate;                // chosen
  int error;               // the last check's answer
  std::vector<int> tried;  // in order
};

TEST(RateChoice, PrefersTheVoicesRateThenTheOutputsOwnThenAUsualRate) {
  using sound::ErrAllocated, sound::ErrNone, sound::ErrOutputFormat;
  const Case cases[] = {
      {"a card that plays 44100 too", 48000, {44100, 48000}, ErrOutputFormat, 44100, ErrNone, {44100}},
      {"a sound server that resamples", 48000, {22050, 44100, 48000, 96000}, ErrOutputFormat, 44100, ErrNone, {44100}},
      {"JACK at 48000", 48000, {48000}, ErrOutputFormat, 48000, ErrNone, {44100, 48000}},
      {"JACK at 88200", 88200, {88200}, ErrOutputFormat, 88200, ErrNone, {44100, 88200}},
      {"JACK at 96000", 96000, {96000}, ErrOutputFormat, 96000, ErrNone, {44100, 96000}},
      {"JACK at 32000, its own rate", 32000, {32000}, ErrOutputFormat, 32000, ErrNone, {44100, 32000}},
      {"a device that does not say its rate",
       0,
       {96000},
       ErrOutputFormat,
       96000,
       ErrNone,
       {44100, 48000, 88200, 96000}},
      {"a device whose own rate it refuses", 22050, {48000}, ErrOutputFormat, 48000, ErrNone, {44100, 22050, 48000}},
      {"an own rate above the stream's",
       384000,
       {384000},
       ErrOutputFormat,
       0,
       ErrOutputFormat,
       {44100, 48000, 88200, 96000}},
      {"an own rate below the stream's",
       4000,
       {4000},
       ErrOutputFormat,
       0,
       ErrOutputFormat,
       {44100, 48000, 88200, 96000}},
      {"a device in use", 48000, {}, ErrAllocated, 0, ErrAllocated, {44100}},
  };
  for (const Case& c : cases) {
    const sound::RateChoice choice = sound::ChooseRate(44100, c.own, [&c](int rate) {
      return std::find(c.takes.begin(), c.takes.end(), rate) != c.takes.end() ? ErrNone : c.refusal;
    });
    EXPECT_EQ(choice.rate, c.rate) << c.name;
    EXPECT_EQ(choice.error, c.error) << c.name;
    EXPECT_EQ(choice.tried, c.tried) << c.name;
  }
}

TEST(RateChoice, NamesTheRatesTried) {
  const struct {
    std::vector<int> rates;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{44100}, "44100"},
      {{44100, 48000}, "44100 or 48000"},
      {{44100, 48000, 88200, 96000}, "44100, 48000, 88200 or 96000"},
  };
  for (const auto& c : cases) EXPECT_EQ(sound::RatesText(c.rates), c.text);
}

}  // namespace
