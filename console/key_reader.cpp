#include "console/key_reader.h"

#include "base/key_codes.h"

namespace console {

void KeyReader::Put(int key) {
  if (count_ < 2) keys_[count_++] = key;
}

bool KeyReader::Take(int& key) {
  if (count_ == 0) {
    if (!ended_ || Waiting()) return false;
    key = Escape;  // every key after the end of input
    return true;
  }
  key = keys_[0];
  keys_[0] = keys_[1];
  --count_;
  return true;
}

// CSI (ESC [ parameters final, and the console's ESC [ [ letter) and SS3
// (ESC O letter) are read to their end; ESC and any other byte is Alt with
// a key; ESC pressed again makes the last one the key.
void KeyReader::Byte(unsigned char byte) {
  const bool parameter = byte >= 0x20 && byte <= 0x3F;
  switch (state_) {
    case State::Idle:
      if (byte == Escape && sequences_) {
        state_ = State::Escape;
      } else {
        Put(static_cast<signed char>(byte));
      }
      return;
    case State::Escape:
      if (byte == Escape) return;
      if (byte == 'O') {
        state_ = State::Last;
      } else if (byte == '[') {
        state_ = State::Csi;
        parameter_ = 0;
      } else {
        state_ = State::Idle;
        Put(NoKey);
      }
      return;
    case State::Csi:
      if (byte == '[') {
        state_ = State::Last;
        return;
      }
      [[fallthrough]];
    case State::Parameter:
      if (parameter) {
        state_ = State::Parameter;
        const bool digit = byte >= '0' && byte <= '9';
        parameter_ = digit && parameter_ >= 0 && parameter_ < 10 ? parameter_ * 10 + (byte - '0') : -1;
        return;
      }
      if (byte == '~' && (parameter_ == 5 || parameter_ == 6)) {
        state_ = State::Idle;
        Put(parameter_ == 5 ? base::PageUpKey : base::PageDownKey);
        return;
      }
      [[fallthrough]];
    case State::Last:
      state_ = State::Idle;
      Put(NoKey);  // the final byte
      return;
  }
}

void KeyReader::Expire() {
  if (state_ == State::Idle) return;
  Put(state_ == State::Escape ? Escape : NoKey);  // a lone ESC, or a sequence cut off
  state_ = State::Idle;
}

void KeyReader::End() {
  Expire();  // no byte will come: as if the wait ran out
  ended_ = true;
}

}  // namespace console
