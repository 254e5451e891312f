/*
 * Keeps a deadline per struck note key in a small vector. Press extends a still-live note of the
 * same key and note, or ends that key's earlier note and adds a new deadline. The caller polls
 * NextLift and TakeDue to lift notes in deadline order.
 */
#include "control/timed_notes.h"

#include <algorithm>

namespace control {

TimedNotes::Action TimedNotes::Press(int key, std::int32_t note, long long now) {
  for (Timed& t : timed_)
    if (t.key == key && t.note == note && t.until > now) {
      t.until = now + length_;
      return Action::Extend;
    }
  for (Timed& t : timed_)
    if (t.key == key) t.until = std::min(t.until, now);  // the key moved on: its old note ends now
  timed_.push_back({key, note, now + length_});
  return Action::Strike;
}

long long TimedNotes::NextLift() const {
  long long next = -1;
  for (const Timed& t : timed_)
    if (next < 0 || t.until < next) next = t.until;
  return next;
}

bool TimedNotes::TakeDue(long long now, std::int32_t& note) {
  auto due = timed_.end();
  for (auto t = timed_.begin(); t != timed_.end(); ++t)
    if (t->until <= now && (due == timed_.end() || t->until < due->until)) due = t;
  if (due == timed_.end()) return false;
  note = due->note;
  timed_.erase(due);
  return true;
}

}  // namespace control
