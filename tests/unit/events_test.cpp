// What waits: the wake-up pipe, the pacing of loops and the end by a caught
// signal. Time is only ever bounded from below: a loaded machine makes
// sleeps longer, never shorter.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "events/clock.h"
#include "events/ending_signal.h"
#include "events/wake_pipe.h"

namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(WakePipe, ReadableFromNotifyUntilDrained) {
  const events::WakePipe wake;
  ASSERT_GE(wake.Fd(), 0);
  EXPECT_FALSE(Readable(wake.Fd()));
  wake.Notify();
  wake.Notify();
  EXPECT_TRUE(Readable(wake.Fd()));
  wake.Drain();  // one drain for any number of notifications
  EXPECT_FALSE(Readable(wake.Fd()));
}

TEST(WakePipe, ANotifyFromAnotherThreadWakesAPoll) {
  const events::WakePipe wake;
  std::thread other([&wake] { wake.Notify(); });
  pollfd p{wake.Fd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, -1), 1);
  other.join();
}

TEST(WakePipe, NotifyNeverBlocksWhenThePipeIsFull) {
  const events::WakePipe wake;
  for (int i = 0; i < 1 << 17; ++i) wake.Notify();  // past any pipe's capacity
  wake.Drain();
  EXPECT_FALSE(Readable(wake.Fd()));
}

constexpr long long Period = 2000000;  // 2 ms

TEST(Pacer, TurnsComeNoSoonerThanAPeriodApart) {
  const long long start = events::NowNs();  // before the pacer's own start
  events::Pacer pacer(Period);
  for (int turn = 1; turn <= 5; ++turn) {
    pacer.Wait();
    EXPECT_GE(events::NowNs() - start, turn * Period) << "turn " << turn;
  }
}

// After a stall the pacer does not make up for the turns missed: the first
// turn comes at once, and the next a whole period after it.
TEST(Pacer, AfterAStallTheNextTurnIsAPeriodFromNow) {
  events::Pacer pacer(Period);
  events::SleepUntilNs(events::NowNs() + 10 * Period);
  const long long resumed = events::NowNs();
  pacer.Wait();
  pacer.Wait();  // were the missed turns made up for, both would come at once
  EXPECT_GE(events::NowNs() - resumed, Period);
}

void Ignore(int) {}

TEST(SleepUntil, ASignalDoesNotCutItShort) {
  struct sigaction interrupt {};
  interrupt.sa_handler = Ignore;  // no SA_RESTART: the sleep sees EINTR
  struct sigaction before {};
  sigaction(SIGUSR1, &interrupt, &before);
  const pthread_t sleeper = pthread_self();
  const long long deadline = events::NowNs() + 50 * Period;
  std::thread signaller([&] {
    for (int i = 0; i < 5; ++i) {
      pthread_kill(sleeper, SIGUSR1);
      usleep(1000);
    }
  });
  events::SleepUntilNs(deadline);
  EXPECT_GE(events::NowNs(), deadline);
  signaller.join();
  sigaction(SIGUSR1, &before, nullptr);
}

// What the parent sees of a child that caught `sig` and ended by it.
int StatusAfterCaught(int sig) {
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction end {};
    end.sa_handler = [](int caught) { events::EndBySignal(caught); };
    sigemptyset(&end.sa_mask);
    sigaction(sig, &end, nullptr);
    raise(sig);
    _exit(0);  // not reached when the signal ends it
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(EndBySignal, TheParentSeesTheSignalsOwnStatus) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1}) {
    const int status = StatusAfterCaught(sig);
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
    EXPECT_EQ(WTERMSIG(status), sig) << strsignal(sig);
  }
}

}  // namespace
