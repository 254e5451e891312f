#include "synth/envelope.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// A level setting as the envelope takes it: 0 to 1, NaN as `otherwise`.
double Level(float v, double otherwise) {
  if (!(v == v)) return otherwise;
  return std::clamp(static_cast<double>(v), 0.0, 1.0);
}

}  // namespace

float Loudness(float struck, float sensitivity) {
  const double v = Level(struck, 1.0), s = Level(sensitivity, 0.0);
  return static_cast<float>((1.0 - s) + s * v * v);
}

void Envelope::Line(double target, double steps) {
  target_ = target;
  left_ = steps >= 1.0 ? std::round(steps) : 1.0;  // no time (0, negative, NaN): one step
  step_ = (target - gain_) / left_;
}

void Envelope::Start(Stage stage, const Settings& s, double rate) {
  stage_ = stage;
  switch (stage) {
    case Stage::Attack:  // at full speed from wherever it starts
      silencing_ = false;
      loudness_ = Loudness(s.Struck, s.Velocity);
      Line(1.0, static_cast<double>(s.Attack) * rate * (1.0 - gain_));
      break;
    case Stage::Decay:
      Line(sustain_, static_cast<double>(s.Decay) * rate);
      break;
    case Stage::Release:
      Line(0.0, (silencing_ ? SilenceSeconds : static_cast<double>(s.Release)) * rate);
      break;
    default:
      step_ = 0.0;
  }
}

void Envelope::Apply(const Settings& s, double rate, float* level, int count) {
  const std::uint32_t strikes = s.Strikes, silences = s.Silences;
  const bool struck = strikes != strikes_, silenced = silences != silences_;
  strikes_ = strikes;
  silences_ = silences;
  if (s.Gate == 0) {  // the voice as it is; opened, so that closing the gate later fades it
    stage_ = Stage::Open;
    gain_ = 1.0;
    return;
  }
  sustain_ = Level(s.Sustain, 1.0);
  const bool held = s.Held != 0;
  const bool sounding = stage_ == Stage::Attack || stage_ == Stage::Decay || stage_ == Stage::Sustain;
  if (stage_ == Stage::Open) {
    loudness_ = 1.0f;
    silencing_ = silenced && !held;  // silenced as the gate comes on: the quick fade, not the release
    Start(held ? Stage::Decay : Stage::Release, s, rate);
  } else if (struck) {
    Start(Stage::Attack, s, rate);
  } else if (silenced && stage_ != Stage::Closed) {
    silencing_ = true;
    Start(Stage::Release, s, rate);
  } else if (held && !sounding && !silencing_) {
    Start(Stage::Attack, s, rate);
  } else if (!held && sounding) {
    Start(Stage::Release, s, rate);
  }
  // A note struck and lifted within one block still sounds: its release
  // starts at the next block.

  if (stage_ == Stage::Closed) {
    std::fill(level, level + count, 0.0f);
    return;
  }
  for (int i = 0; i < count; ++i) {
    switch (stage_) {
      case Stage::Attack:
      case Stage::Decay:
      case Stage::Release:
        if (--left_ > 0.0) {
          gain_ += step_;
          break;
        }
        gain_ = target_;  // each line ends exactly where it aims
        if (stage_ == Stage::Attack)
          Start(Stage::Decay, s, rate);
        else
          stage_ = stage_ == Stage::Decay ? Stage::Sustain : Stage::Closed;
        break;
      case Stage::Sustain:
        gain_ = sustain_;
        break;
      default:
        gain_ = 0.0;
    }
    level[i] = static_cast<float>(static_cast<double>(level[i]) * gain_ * loudness_);
  }
}

}  // namespace synth
