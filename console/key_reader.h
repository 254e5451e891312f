// Keys from the bytes a keyboard sends, fed one at a time with the waits
// that ran out and the end of input; no reading or waiting of its own, so
// that a blocking read and an event loop share it.
//
// With escape sequences read (a terminal): a lone ESC is ESC once no further
// byte has come for EscapeWaitMs (Expire); an escape sequence (an arrow or
// function key, Alt with a key), each of its bytes within EscapeWaitMs of the
// one before, is one key, NoKey, that matches nothing, however the link cut
// it up; but Page Up and Page Down (ESC [ 5 ~ and ESC [ 6 ~), which are
// base::PageUpKey and base::PageDownKey. Without (standard input not a terminal) the keys are the bytes as
// they come. End of input reads as ESC.
#pragma once

namespace console {

inline constexpr int Escape = 27;
inline constexpr int NoKey = 0;  // an escape sequence: matches no binding

// How long ESC waits for the byte that would make it an escape sequence:
// the pieces of one may come that far apart over a slow link (terminal
// programs wait from 25 to 1000 ms), and a lone ESC is taken after it.
inline constexpr int EscapeWaitMs = 100;

class KeyReader {
 public:
  explicit KeyReader(bool sequences) : sequences_(sequences) {}

  // One byte read.
  void Byte(unsigned char byte);
  // EscapeWaitMs went by since the last byte with no other, while Waiting.
  void Expire();
  // The input ended; every later key is ESC.
  void End();

  // True while the next byte is awaited for at most EscapeWaitMs.
  bool Waiting() const { return state_ != State::Idle; }
  // The next key made, the 8-bit character taken as signed; false when none waits.
  bool Take(int& key);

 private:
  enum class State {
    Idle,      // between keys
    Escape,    // after ESC
    Last,      // one byte more ends it: after ESC O, or ESC [ [
    Csi,       // after ESC [
    Parameter  // in ESC ['s parameter and intermediate bytes
  };
  void Put(int key);

  bool sequences_;
  bool ended_ = false;
  State state_ = State::Idle;
  int parameter_ = 0;  // the CSI's parameter while it is a lone number below 100; -1 otherwise
  int keys_[2] = {};   // at most two wait: the end of input after a cut sequence
  int count_ = 0;
};

}  // namespace console
