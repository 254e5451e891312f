#include "scope/picture_exchange.h"

namespace scope {

void PictureExchange::Open() {
  if (!pictures_) pictures_ = std::make_unique<PictureBuffer[]>(3);
}

const Canvas& PictureExchange::Back() const { return pictures_[back_].canvas(); }

void PictureExchange::Publish(bool same) {
  unsigned previous = middle_.load(std::memory_order_relaxed);
  unsigned next;
  do {
    // A change that the display thread has not taken yet is kept: it has
    // never seen the picture before this one.
    const bool changed = !same || ((previous & Fresh) && (previous & Changed));
    next = back_ | Fresh | (changed ? Changed : 0);
  } while (!middle_.compare_exchange_weak(previous, next, std::memory_order_acq_rel, std::memory_order_relaxed));
  back_ = previous & IndexMask;
}

const Canvas* PictureExchange::TakeNewest(bool* changed) {
  if (!(middle_.load(std::memory_order_relaxed) & Fresh)) return nullptr;
  const unsigned taken = middle_.exchange(front_, std::memory_order_acq_rel);
  front_ = taken & IndexMask;
  if (changed) *changed = (taken & Changed) != 0;
  return &pictures_[front_].canvas();
}

PictureExchange& ThePictures() {
  static auto* exchange = new PictureExchange;  // never freed: the window's thread may outlive main
  return *exchange;
}

}  // namespace scope
