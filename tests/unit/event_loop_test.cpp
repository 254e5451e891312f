// The event loop: descriptors called back when readable, timers in deadline
// order, Stop, and a signal handed over through its descriptor. Time is only
// bounded from below: a loaded machine makes waits longer, never shorter.
#include "events/event_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "events/clock.h"
#include "events/signal_source.h"
#include "events/wake_pipe.h"

namespace {

constexpr long long Ms = 1000000;

TEST(EventLoop, CallsBackOnlyTheDescriptorsThatAreReadable) {
  const events::WakePipe quiet, woken;
  events::EventLoop loop;
  std::vector<std::string> called;
  loop.Watch(quiet.Fd(), [&] { called.push_back("quiet"); });
  loop.Watch(woken.Fd(), [&] {
    called.push_back("woken");
    woken.Drain();
    loop.Stop();
  });
  woken.Notify();
  loop.Run();
  EXPECT_EQ(called, std::vector<std::string>{"woken"});
}

TEST(EventLoop, ReadableDescriptorsAreCalledInTheOrderWatched) {
  const events::WakePipe first, second;
  events::EventLoop loop;
  std::vector<std::string> called;
  loop.Watch(first.Fd(), [&] {
    called.push_back("first");
    first.Drain();
  });
  loop.Watch(second.Fd(), [&] {
    called.push_back("second");
    second.Drain();
    loop.Stop();
  });
  second.Notify();
  first.Notify();
  loop.Run();
  EXPECT_EQ(called, (std::vector<std::string>{"first", "second"}));
}

TEST(EventLoop, AnUnwatchedDescriptorIsNotCalledBack) {
  const events::WakePipe gone, stopper;
  events::EventLoop loop;
  bool called = false;
  loop.Watch(gone.Fd(), [&] { called = true; });
  loop.Watch(stopper.Fd(), [&] { loop.Stop(); });
  loop.Unwatch(gone.Fd());
  gone.Notify();
  stopper.Notify();
  loop.Run();
  EXPECT_FALSE(called);
}

// Timers set out of order run in the order of their deadlines, equal ones in
// the order they were set; a cancelled one never runs.
struct TimerCase {
  const char* name;
  std::vector<int> after_ms;  // each timer's deadline, from the start
  int cancelled;              // the index of the one cancelled, or -1
  std::vector<int> order;     // the indexes in the order they ran
};

class Timers : public testing::TestWithParam<TimerCase> {};

TEST_P(Timers, RunInDeadlineOrder) {
  const TimerCase& c = GetParam();
  events::EventLoop loop;
  std::vector<int> ran;
  std::vector<events::EventLoop::TimerId> ids;
  const long long start = events::NowNs();
  for (int i = 0; i < static_cast<int>(c.after_ms.size()); ++i)
    ids.push_back(loop.At(start + c.after_ms[i] * Ms, [&ran, i] { ran.push_back(i); }));
  if (c.cancelled >= 0) loop.Cancel(ids[c.cancelled]);
  loop.At(start + 50 * Ms, [&loop] { loop.Stop(); });  // after every other
  loop.Run();
  EXPECT_EQ(ran, c.order);
}

INSTANTIATE_TEST_SUITE_P(EventLoop, Timers,
                         testing::Values(TimerCase{"InOrderSet", {1, 2, 3}, -1, {0, 1, 2}},
                                         TimerCase{"OutOfOrder", {30, 10, 20}, -1, {1, 2, 0}},
                                         TimerCase{"EqualDeadlinesAsSet", {20, 10, 20, 10}, -1, {1, 3, 0, 2}},
                                         TimerCase{"AlreadyDue", {0, -5, 10}, -1, {1, 0, 2}},
                                         TimerCase{"OneCancelled", {10, 20, 30}, 1, {0, 2}}),
                         [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

TEST(EventLoop, ATimerRunsNoSoonerThanItsDeadline) {
  events::EventLoop loop;
  const long long deadline = events::NowNs() + 20 * Ms;
  long long ran_at = 0;
  loop.At(deadline, [&] {
    ran_at = events::NowNs();
    loop.Stop();
  });
  loop.Run();
  EXPECT_GE(ran_at, deadline);
}

TEST(EventLoop, StopEndsRunBeforeTheRestOfItsTurn) {
  const events::WakePipe stopper, later;
  events::EventLoop loop;
  bool later_called = false;
  loop.Watch(stopper.Fd(), [&] { loop.Stop(); });
  loop.Watch(later.Fd(), [&] { later_called = true; });
  stopper.Notify();
  later.Notify();
  loop.Run();
  EXPECT_TRUE(loop.Stopped());
  EXPECT_FALSE(later_called);
}

TEST(EventLoop, RunReturnsAtOnceOnceStopped) {
  events::EventLoop loop;
  bool called = false;
  loop.At(events::NowNs(), [&] { called = true; });
  loop.Stop();
  loop.Run();
  EXPECT_FALSE(called);
}

void HandOver(int sig) { events::SignalSource::Deliver(sig); }

// SIGUSR1 stands in for an ending signal: its handler hands it to the source,
// and the loop finds it on the source's descriptor.
TEST(SignalSource, ASignalReachesTheLoopThroughItsDescriptor) {
  struct sigaction hand_over {};
  hand_over.sa_handler = HandOver;
  struct sigaction before {};
  sigaction(SIGUSR1, &hand_over, &before);
  events::SignalSource signals;
  ASSERT_GE(signals.Fd(), 0);
  events::EventLoop loop;
  int taken = 0;
  loop.Watch(signals.Fd(), [&] {
    taken = signals.Taken();
    loop.Stop();
  });
  raise(SIGUSR1);
  loop.Run();
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(taken, SIGUSR1);
}

// A second signal is not handed over: its handler is told to end the process at once.
TEST(SignalSource, OnlyTheFirstSignalIsHandedOver) {
  events::SignalSource signals;
  EXPECT_EQ(signals.Taken(), 0);
  EXPECT_TRUE(events::SignalSource::Deliver(SIGTERM));
  EXPECT_FALSE(events::SignalSource::Deliver(SIGINT));
  EXPECT_EQ(signals.Taken(), SIGTERM);
}

TEST(SignalSource, NothingIsHandedOverWhenNoSourceListens) {
  { events::SignalSource gone; }
  EXPECT_FALSE(events::SignalSource::Deliver(SIGTERM));
}

}  // namespace
