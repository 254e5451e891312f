// A wake-up for a loop that waits on descriptors: another thread, or a
// signal handler, makes it readable; the loop drains it once woken. A pipe
// kept open for the life of its owner: a thread left behind may still write.
#pragma once

namespace events {

class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  // Readable once Notify was called and until Drain; -1 if no pipe could be made.
  int Fd() const { return fds_[0]; }
  // Never blocks, allocates nothing; safe in a signal handler.
  void Notify() const;
  void Drain() const;

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace events
