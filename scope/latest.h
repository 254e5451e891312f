// The newest value of T handed from one thread to another without a lock:
// three slots, one being written, one being read and one in between, swapped
// by one atomic exchange on each side. The writer never waits and allocates
// nothing; the reader gets the newest value written since it last looked.
#pragma once

#include <atomic>

namespace scope {

template <typename T>
class Latest {
 public:
  // Writer's side.
  void Put(const T& value) {
    slots_[back_] = value;
    back_ = middle_.exchange(back_ | Fresh, std::memory_order_acq_rel) & IndexMask;
  }

  // Reader's side: true, with the newest value in `value`, when one was put
  // since the last call.
  bool Take(T& value) {
    if (!(middle_.load(std::memory_order_relaxed) & Fresh)) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & IndexMask;
    value = slots_[front_];
    return true;
  }

 private:
  static constexpr unsigned IndexMask = 3;
  static constexpr unsigned Fresh = 4;

  T slots_[3] = {};
  unsigned back_ = 0;   // the writer's
  unsigned front_ = 2;  // the reader's
  std::atomic<unsigned> middle_{1};
};

}  // namespace scope
