/*
 * Keeps the held notes in a fixed array ordered oldest to newest; the last entry is the one that
 * sounds. Note, Held, Struck, Strikes and Silences are written into the settings. Strike moves a
 * struck-again note to the end instead of holding it twice. Lift and pedal release remove entries,
 * and Sound then picks the newest left without a new strike.
 */
#include "control/notes.h"

#include <algorithm>

namespace control {

void Notes::Strike(synth::Settings& s, std::int32_t note, int velocity) {
  int i = 0;
  while (i < count_ && held_[static_cast<std::size_t>(i)].note != note) ++i;
  // With 128 different notes held, a new one takes i = 0, so the oldest entry is shifted out.
  if (i == count_ && count_ == Room) i = 0;  // full: the oldest makes room
  if (i < count_) {
    std::copy(held_.begin() + i + 1, held_.begin() + count_, held_.begin() + i);
    --count_;
  }
  held_[static_cast<std::size_t>(count_++)] = {note, false};
  // The velocity is clamped to 1..127, so Struck lies in (0, 1]: 64 gives 0.504.
  s.Struck = static_cast<float>(std::clamp(velocity, 1, FullVelocity)) / FullVelocity;
  s.Note = note;
  s.Held = 1;
  s.Strikes = s.Strikes + 1;
}

void Notes::Lift(synth::Settings& s, std::int32_t note) {
  // Strike keeps at most one entry per note, so at most one is lifted. Entries already held only
  // by the pedal are skipped.
  for (int i = count_ - 1; i >= 0; --i) {
    Held& h = held_[static_cast<std::size_t>(i)];
    if (h.note != note || h.lifted) continue;
    if (pedal_)
      h.lifted = true;
    else
      Remove(s, i);
    return;
  }
}

void Notes::Pedal(synth::Settings& s, bool down) {
  pedal_ = down;
  if (down) return;
  const int before = count_;
  // The sounding note is remembered before compaction, so Sound runs only when the newest entry
  // has changed. remove_if keeps the order of what is left.
  const std::int32_t sounding = count_ > 0 ? held_[static_cast<std::size_t>(count_ - 1)].note : 0;
  count_ = static_cast<int>(
      std::remove_if(held_.begin(), held_.begin() + count_, [](const Held& h) { return h.lifted; }) - held_.begin());
  if (count_ == before) return;
  if (count_ == 0 || held_[static_cast<std::size_t>(count_ - 1)].note != sounding) Sound(s);
}

void Notes::AllOff(synth::Settings& s) {
  // The pedal flag is left as it is, unlike in ResetControllers.
  count_ = 0;
  Sound(s);
}

void Notes::Silence(synth::Settings& s) {
  count_ = 0;
  Sound(s);
  s.Silences = s.Silences + 1;
}

void Notes::ResetControllers(synth::Settings& s) {
  s.Wheel = 0.0f;
  Pedal(s, false);
}

void Notes::Wheel(synth::Settings& s, int value) {
  value = std::clamp(value, 0, 16383);
  // 8192 is the middle; both ends reach exactly 1.
  s.Wheel = value >= 8192 ? static_cast<float>(value - 8192) / 8191.0f : static_cast<float>(value - 8192) / 8192.0f;
}

void Notes::Remove(synth::Settings& s, int i) {
  // Only removing the last entry changes which note sounds.
  const bool sounding = i == count_ - 1;
  std::copy(held_.begin() + i + 1, held_.begin() + count_, held_.begin() + i);
  --count_;
  if (sounding) Sound(s);
}

void Notes::Sound(synth::Settings& s) {
  if (count_ == 0) {
    s.Held = 0;
    return;
  }
  // Strikes is left alone, so the voice changes pitch without a new attack.
  s.Note = held_[static_cast<std::size_t>(count_ - 1)].note;  // no new attack
  s.Held = 1;
}

}  // namespace control
