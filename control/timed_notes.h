// Notes from a keyboard that tells no release (a terminal): a note key
// strikes its note, which is lifted a note length later. A terminal's
// auto-repeat sends the held key again and again (the first repeat 250 to
// 600 ms after the press, then every 30 to 100 ms), so the same key again
// while its note sounds extends the note without a new attack, and a held
// key sounds as one note. Another key, or the same key that now sets
// another note (the note's step keys), strikes its own note; the note that
// key played before is lifted at once.
//
// Times are nanoseconds on any one clock (events::NowNs in the program).
// Decides only: the caller strikes and lifts through control::Notes.
#pragma once

#include <cstdint>
#include <vector>

namespace control {

class TimedNotes {
 public:
  static constexpr long long DefaultLengthNs = 600'000'000;  // 0.6 s: outlasts a terminal's first repeat

  explicit TimedNotes(long long length_ns = DefaultLengthNs) : length_(length_ns) {}

  enum class Action { Strike, Extend };
  // A note key `key` pressed at `now` that sets `note`.
  Action Press(int key, std::int32_t note, long long now);

  // When the next note is due to be lifted; -1 for none.
  long long NextLift() const;
  // A note due to be lifted by `now`, taken: true with the note, the
  // earliest first.
  bool TakeDue(long long now, std::int32_t& note);
  // Every note forgotten, none to lift (everything silenced at once).
  void Clear() { timed_.clear(); }

 private:
  struct Timed {
    int key;
    std::int32_t note;
    long long until;
  };
  long long length_;
  std::vector<Timed> timed_;  // a handful at most: one per note key
};

}  // namespace control
