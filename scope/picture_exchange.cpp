/*
 * middle_ holds the in-between picture's index (0 to 2) plus Fresh once published; each side swaps
 * its own index with it, so the three indices always stay distinct.
 */
#include "scope/picture_exchange.h"

namespace scope {

void PictureExchange::Open() {
  if (!pictures_) pictures_ = std::make_unique<PictureBuffer[]>(3);
  if (!rows_) rows_ = std::make_unique<RowMarks[]>(3);  // none marked
}

const Canvas& PictureExchange::Back() const { return pictures_[back_].canvas(); }

RowMarks& PictureExchange::BackRows() { return rows_[back_]; }

const RowMarks& PictureExchange::FrontRows() const { return rows_[front_]; }

void PictureExchange::Publish() { back_ = middle_.exchange(back_ | Fresh, std::memory_order_acq_rel) & IndexMask; }

const Canvas* PictureExchange::TakeNewest() {
  if (!(middle_.load(std::memory_order_relaxed) & Fresh)) return nullptr;
  // Gives back the old front without Fresh, so the next call returns null until another Publish.
  front_ = middle_.exchange(front_, std::memory_order_acq_rel) & IndexMask;
  return &pictures_[front_].canvas();
}

}  // namespace scope
