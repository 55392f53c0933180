// The timers' decisions on the headless tick source: the clock moves only when
// a test says so, so counts, order and missed ticks are exact.

#include "forms/QuickTimers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "forms/HeadlessTimers.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

struct Timers : ::testing::Test {
  THeadlessTimerSystem sys;
  Timers() { SetTimerSystem(&sys); }
  ~Timers() override {
    FinalizeQuickTimers();
    SetTimerSystem(nullptr);
  }
};

// Records every call of the timer's handler: the missed count, the time and
// the ticks queued while it ran; `during` runs inside the handler.
struct TRecorder : TObject {
  THeadlessTimerSystem* Sys = nullptr;
  std::vector<int32_t> Missed;
  std::vector<int64_t> At;
  std::function<void(TQuickBaseTimer&)> During;
  void Tick(TObject* sender) {
    auto& timer = *static_cast<TQuickBaseTimer*>(sender);
    Missed.push_back(timer.DeliveredMissed());
    At.push_back(Sys->Now());
    if (During) During(timer);
  }
  TNotifyEvent Event() { return TNotifyEvent::Bind<TRecorder, &TRecorder::Tick>(this); }
  [[nodiscard]] int32_t Calls() const { return static_cast<int32_t>(Missed.size()); }
};

std::unique_ptr<TQuickTimer> MakeTimer(TRecorder& r, int32_t interval, bool noOverflow) {
  auto t = std::make_unique<TQuickTimer>(nullptr);
  t->SetInterval(interval);
  t->SetNoOverflow(noOverflow);
  t->SetOnTimer(r.Event());
  return t;
}

// Interval 100, a handler that takes 350 ms on its first call.
TEST_F(Timers, SlowHandlerCoalescesOrQueuesEveryTick) {
  struct TCase {
    bool NoOverflow;
    int32_t QueuedDuringHandler;
    std::vector<int32_t> Missed;  // of every call, in order
    std::vector<int64_t> At;
  };
  const TCase cases[] = {
      // Expiries at 200, 300, 400 fall inside the handler: counted, nothing queued;
      // the tick at 500 reports them.
      {true, 0, {0, 3}, {100, 500}},
      // Every expiry is posted and delivered, late, right after the slow call.
      {false, 3, {0, 0, 0, 0, 0}, {100, 450, 450, 450, 500}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NoOverflow ? "NoOverflow" : "every tick");
    TRecorder r;
    r.Sys = &sys;
    int32_t queuedDuring = -1;
    r.During = [&](TQuickBaseTimer& t) {
      if (r.Calls() != 1) return;
      sys.Advance(350);
      queuedDuring = sys.QueuedTicks(&t);
    };
    auto t = MakeTimer(r, 100, c.NoOverflow);
    const int64_t start = sys.Now();
    t->SetEnabled(true);
    ASSERT_TRUE(t->Enabled());
    sys.Advance(100);
    EXPECT_EQ(sys.QueuedTicks(), 1);
    sys.Deliver();
    EXPECT_EQ(queuedDuring, c.QueuedDuringHandler);
    sys.Advance(500 - (sys.Now() - start));
    EXPECT_EQ(sys.QueuedTicks(), 1);
    sys.Deliver();
    EXPECT_EQ(r.Missed, c.Missed);
    for (int64_t& at : r.At) at -= start;
    EXPECT_EQ(r.At, c.At);
    EXPECT_FALSE(t->Pending());
  }
}

TEST_F(Timers, StopPurgesOnlyItsOwnQueuedTicks) {
  for (const bool noOverflow : {false, true}) {
    TRecorder a, b;
    a.Sys = b.Sys = &sys;
    auto ta = MakeTimer(a, 10, noOverflow), tb = MakeTimer(b, 10, noOverflow);
    ta->SetEnabled(true);
    tb->SetEnabled(true);
    sys.Advance(10);
    ASSERT_EQ(sys.QueuedTicks(ta.get()), 1);
    ASSERT_EQ(sys.QueuedTicks(tb.get()), 1);
    ta->SetEnabled(false);
    EXPECT_FALSE(ta->Enabled());
    EXPECT_EQ(sys.QueuedTicks(ta.get()), 0);
    EXPECT_FALSE(ta->Pending());
    EXPECT_EQ(sys.Deliver(), 1);
    EXPECT_EQ(a.Calls(), 0) << "a disabled timer's queued tick is never delivered";
    EXPECT_EQ(b.Calls(), 1);
    // Stopped means stopped: time passing brings nothing.
    sys.Advance(100);
    tb->SetEnabled(false);
    sys.Deliver();
    EXPECT_EQ(a.Calls(), 0);
  }
}

TEST_F(Timers, IntervalChangeRestartsButTheSameValueDoesNot) {
  TRecorder r;
  r.Sys = &sys;
  auto t = MakeTimer(r, 100, true);
  t->SetEnabled(true);
  const int64_t start = sys.Now();
  sys.Advance(60);
  t->SetInterval(100);
  EXPECT_EQ(sys.TimersCreated(), 1);
  sys.Advance(40);
  EXPECT_EQ(sys.QueuedTicks(), 1) << "the first tick still came at 100";
  sys.Deliver();
  sys.Advance(30);
  t->SetInterval(50);
  EXPECT_EQ(sys.TimersCreated(), 2);
  EXPECT_EQ(sys.TimersAlive(), 1);
  EXPECT_TRUE(t->Enabled());
  sys.Advance(49);
  EXPECT_EQ(sys.QueuedTicks(), 0);
  sys.Advance(1);
  sys.Deliver();
  ASSERT_EQ(r.Calls(), 2);
  EXPECT_EQ(r.At[1] - start, 180);
  // Changing the interval of a stopped timer starts nothing.
  t->SetEnabled(false);
  t->SetInterval(20);
  EXPECT_EQ(sys.TimersAlive(), 0);
  EXPECT_FALSE(t->Enabled());
}

TEST_F(Timers, ResolutionRequestsClampedPeriodsAndGivesThemBack) {
  auto t = std::make_unique<TQuickTimer>(nullptr);
  EXPECT_EQ(t->Resolution(), -1);
  EXPECT_EQ(t->Interval(), 100);
  EXPECT_EQ(t->RequestedPeriod(), -1);
  t->SetResolution(0);
  EXPECT_EQ(sys.Recorded.Begun, std::vector<uint32_t>{1}) << "0 asks for the system minimum";
  EXPECT_EQ(t->RequestedPeriod(), 1);
  t->SetResolution(0);
  EXPECT_EQ(sys.Recorded.Begun.size(), 1u) << "the same value changes nothing";
  t->SetResolution(-1);
  EXPECT_EQ(sys.Recorded.Ended, std::vector<uint32_t>{1});
  EXPECT_EQ(t->RequestedPeriod(), -1);
  t->SetResolution(5000000);
  EXPECT_EQ(sys.Recorded.Begun.back(), 1000000u);
  sys.Recorded.RangeKnown = false;
  t->SetResolution(7);
  EXPECT_EQ(sys.Recorded.Ended.back(), 1000000u);
  EXPECT_EQ(sys.Recorded.Begun.back(), 7u) << "unclamped when the range is unknown";
  t.reset();
  EXPECT_EQ(sys.Recorded.Ended.back(), 7u) << "freed with the timer";
  EXPECT_EQ(sys.Recorded.Begun.size(), sys.Recorded.Ended.size());
}

struct TRepeatUser : TObject {
  int32_t Calls = 0;
  void Repeat(TObject*) { ++Calls; }
  TNotifyEvent Event() { return TNotifyEvent::Bind<TRepeatUser, &TRepeatUser::Repeat>(this); }
};

TEST_F(Timers, SharedRepeatTimerIsTakenOverByTheNextUser) {
  TRepeatUser a, b;
  EXPECT_EQ(SharedRepeatTimer(), nullptr);
  EXPECT_FALSE(StopSharedRepeat(a.Event()));
  StartSharedRepeat(240, a.Event());
  ASSERT_NE(SharedRepeatTimer(), nullptr);
  EXPECT_TRUE(SharedRepeatTimer()->NoOverflow());
  sys.Advance(240);
  sys.Deliver();
  EXPECT_EQ(a.Calls, 1);
  // A tick for A is queued when B takes over (same interval, no restart): it reaches B.
  sys.Advance(240);
  StartSharedRepeat(240, b.Event());
  sys.Deliver();
  EXPECT_EQ(a.Calls, 1);
  EXPECT_EQ(b.Calls, 1);
  // B's own interval restarts it.
  StartSharedRepeat(60, b.Event());
  sys.Advance(60);
  sys.Deliver();
  EXPECT_EQ(a.Calls, 1);
  EXPECT_EQ(b.Calls, 2);
  EXPECT_FALSE(StopSharedRepeat(a.Event()));
  EXPECT_FALSE(StopSharedRepeatFor(&a));
  EXPECT_TRUE(SharedRepeatTimer()->Enabled()) << "B keeps it";
  sys.Advance(60);
  sys.Deliver();
  EXPECT_EQ(b.Calls, 3);
  EXPECT_TRUE(StopSharedRepeatFor(&b));
  EXPECT_FALSE(SharedRepeatTimer()->Enabled());
  sys.Advance(600);
  EXPECT_EQ(sys.Deliver(), 0);
  StartSharedRepeat(60, b.Event());
  EXPECT_TRUE(StopSharedRepeat(b.Event()));
  EXPECT_EQ(sys.TimersAlive(), 0);
}

struct TDesignTimer : TQuickTimer {
  TDesignTimer() : TQuickTimer(nullptr) { FComponentState |= csDesigning; }
};

TEST_F(Timers, DesignTimeEnablesWithoutTicks) {
  TRecorder r;
  r.Sys = &sys;
  TDesignTimer t;
  t.SetOnTimer(r.Event());
  t.SetEnabled(true);
  EXPECT_TRUE(t.Enabled());
  EXPECT_EQ(sys.TimersCreated(), 0);
  sys.Advance(1000);
  EXPECT_EQ(sys.Deliver(), 0);
  EXPECT_EQ(r.Calls(), 0);
}

TEST_F(Timers, StopOrFreeFromInsideTheHandlerAndFreeWhileRunning) {
  enum TWhat { StopInside, FreeInside, FreeWithQueuedTicks };
  for (const TWhat what : {StopInside, FreeInside, FreeWithQueuedTicks}) {
    for (const bool noOverflow : {false, true}) {
      SCOPED_TRACE(testing::Message() << what << " noOverflow " << noOverflow);
      TRecorder r;
      r.Sys = &sys;
      auto t = MakeTimer(r, 10, noOverflow);
      r.During = [&](TQuickBaseTimer&) {
        if (what == StopInside) t->SetEnabled(false);
        if (what == FreeInside) t.reset();
      };
      t->SetEnabled(true);
      sys.Advance(30);
      if (what == FreeWithQueuedTicks) {
        t.reset();
        EXPECT_EQ(sys.QueuedTicks(), 0);
      }
      sys.Deliver();
      sys.Advance(100);
      sys.Deliver();
      EXPECT_EQ(r.Calls(), what == FreeWithQueuedTicks ? 0 : 1);
      EXPECT_EQ(sys.TimersAlive(), 0);
      if (t) {
        EXPECT_FALSE(t->Enabled());
      }
    }
  }
}

TEST_F(Timers, WrongStateCallsNeitherCrashNorLeak) {
  TRecorder r;
  r.Sys = &sys;
  auto t = MakeTimer(r, 100, true);
  t->Stop();
  t->Stop();
  t->SetEnabled(false);
  for (const int32_t bad : {0, -1, -100}) {
    t->SetInterval(bad);
    t->SetEnabled(true);
    EXPECT_FALSE(t->Enabled()) << bad;
    EXPECT_FALSE(t->Start()) << bad;
    EXPECT_EQ(sys.TimersAlive(), 0);
  }
  // A running timer given a bad interval stops.
  t->SetInterval(10);
  t->SetEnabled(true);
  ASSERT_TRUE(t->Enabled());
  t->SetInterval(0);
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(sys.TimersAlive(), 0);
  // The system refuses a timer: Enabled stays false, nothing raised.
  t->SetInterval(10);
  sys.SetRefuseTimers(true);
  t->SetEnabled(true);
  EXPECT_FALSE(t->Enabled());
  sys.SetRefuseTimers(false);
  // The hidden window died under a running timer: its ticks cannot be
  // posted, and the pending flag is not left stuck.
  t->SetEnabled(true);
  sys.KillWindow();
  sys.Advance(50);
  EXPECT_FALSE(t->Pending());
  EXPECT_EQ(r.Calls(), 0);
  // Starting again makes a new window; ticks arrive.
  t->SetEnabled(false);
  t->SetEnabled(true);
  EXPECT_NE(t->TimerWindow(), nullptr);
  EXPECT_EQ(t->TimerWindow(), sys.Window());
  sys.Advance(10);
  sys.Deliver();
  EXPECT_EQ(r.Calls(), 1);
  t->Stop();
  t->Stop();
  EXPECT_EQ(sys.TimersAlive(), 0);
}

struct TThrower : TObject {
  int32_t Calls = 0;
  void Tick(TObject*) {
    if (++Calls == 1) throw std::runtime_error("tick failed");
  }
  std::vector<std::string> Seen;
  TObject* Sender = nullptr;
  void OnException(TObject* sender, const std::exception& e) {
    Seen.emplace_back(e.what());
    Sender = sender;
  }
};

TEST_F(Timers, HandlerExceptionReachesTheApplicationAndTheTimerGoesOn) {
  TThrower th;
  TApplication& app = Application();
  const TExceptionEvent saved = app.OnException;
  app.OnException = TExceptionEvent::Bind<TThrower, &TThrower::OnException>(&th);
  TQuickTimer t(nullptr);
  t.SetInterval(10);
  t.SetNoOverflow(true);
  t.SetOnTimer(TNotifyEvent::Bind<TThrower, &TThrower::Tick>(&th));
  t.SetEnabled(true);
  sys.Advance(10);
  sys.Deliver();
  EXPECT_EQ(th.Seen, std::vector<std::string>{"tick failed"});
  EXPECT_EQ(th.Sender, &t);
  EXPECT_FALSE(t.Pending()) << "a failed handler still finishes its tick";
  EXPECT_EQ(t.DeliveredMissed(), 0);
  sys.Advance(10);
  sys.Deliver();
  EXPECT_EQ(th.Calls, 2);
  app.OnException = saved;
}

TEST_F(Timers, FollowersGetTheirOwnCoalescedTicks) {
  TRecorder lead, f1, f2;
  lead.Sys = f1.Sys = f2.Sys = &sys;
  auto leader = MakeTimer(lead, 10, true);
  auto a = MakeTimer(f1, 1000, false), b = MakeTimer(f2, 1000, false);
  leader->AddFollower(a.get());
  leader->AddFollower(b.get());
  leader->AddFollower(a.get());
  EXPECT_EQ(leader->FollowerCount(), 2);
  a->AddFollower(leader.get());
  EXPECT_EQ(a->FollowerCount(), 0) << "no circles";
  leader->SetEnabled(true);
  sys.Advance(10);
  // The leader first, then its followers from the last to the first.
  const auto q = sys.Queue();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].Timer, leader.get());
  EXPECT_EQ(q[1].Timer, b.get());
  EXPECT_EQ(q[2].Timer, a.get());
  sys.Advance(20);  // two more expiries while all three are pending
  EXPECT_EQ(sys.QueuedTicks(), 3);
  sys.Deliver();
  sys.Advance(10);
  sys.Deliver();
  EXPECT_EQ(lead.Missed, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(f1.Missed, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(f2.Missed, (std::vector<int32_t>{0, 2}));
  // A follower freed with a tick queued: purged, and the leader forgets it.
  sys.Advance(10);
  b.reset();
  EXPECT_EQ(leader->FollowerCount(), 1);
  EXPECT_EQ(sys.QueuedTicks(), 2);
  sys.Deliver();
  // A leader freed first: its followers are free again.
  leader.reset();
  EXPECT_EQ(a->Leader(), nullptr);
  EXPECT_EQ(f1.Calls(), 3);
  // A normal timer signals no followers.
  auto plain = MakeTimer(lead, 10, false);
  plain->AddFollower(a.get());
  plain->SetEnabled(true);
  sys.Advance(10);
  EXPECT_EQ(sys.QueuedTicks(a.get()), 0);
  EXPECT_EQ(sys.QueuedTicks(plain.get()), 1);
}

TEST(VideoDueTime, FollowsTheBlankNearestToOneIntervalAhead) {
  struct TCase {
    const char* Name;
    int32_t Interval;
    int64_t VideoInterval;
    bool HasTiming;
    TVideoTiming Timing;  // frequency 1000: counter ticks are milliseconds
    uint32_t Due;
  };
  const TCase cases[] = {
      {"no timing", 16, 16, false, {}, 16},
      {"no refresh period", 16, 16, true, {1000, 100, 103, 0}, 16},
      {"unknown frequency", 16, 16, true, {0, 100, 103, 10}, 16},
      // Blank 3 ms ago, frames of 10: the blank nearest to 16 ms ahead is at +17.
      {"two frames on", 16, 16, true, {1000, 100, 103, 10}, 19},
      {"capped at 1.5 intervals", 10, 40, true, {1000, 100, 103, 10}, 15},
      {"blank already behind", 16, 0, true, {1000, 100, 103, 10}, 1},
      {"blank reported ahead", 16, 0, true, {1000, 133, 103, 10}, 12},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(VideoDueTime(c.Interval, c.VideoInterval, c.HasTiming ? &c.Timing : nullptr), c.Due) << c.Name;
}

TEST_F(Timers, VideoModeAlignsTicksToTheBlanksWhenTheCompositorReports) {
  TRecorder r;
  r.Sys = &sys;
  auto t = MakeTimer(r, 16, false);
  t->SetMode(QT_Video);
  // Without a compositor: the coalescing or normal routine, every 16 ms.
  t->SetEnabled(true);
  EXPECT_FALSE(t->VideoAligned());
  sys.Advance(48);
  sys.Deliver();
  EXPECT_EQ(r.Calls(), 3);
  t->SetEnabled(false);
  sys.SetCompositor(1000.0 / 60);
  t->SetEnabled(true);
  ASSERT_TRUE(t->VideoAligned());
  r.At.clear();
  for (int i = 0; i < 120; ++i) {
    sys.Advance(1);
    sys.Deliver();
  }
  ASSERT_GE(r.At.size(), 5u);
  // From the second tick on, every one lands 2 ms after a blank (less the
  // part of a millisecond the whole-millisecond due time drops), one frame apart.
  const int64_t refresh = (THeadlessTimerSystem::kFrequency + 30) / 60;  // as the compositor rounds it
  for (size_t i = 1; i < r.At.size(); ++i) {
    const int64_t counter = r.At[i] * (THeadlessTimerSystem::kFrequency / 1000);
    const int64_t sinceBlank = counter % refresh;
    EXPECT_GT(sinceBlank, THeadlessTimerSystem::kFrequency / 1000) << i;
    EXPECT_LE(sinceBlank, 2 * THeadlessTimerSystem::kFrequency / 1000) << i;
    if (i >= 2) {
      EXPECT_NEAR(static_cast<double>(r.At[i] - r.At[i - 1]), 1000.0 / 60, 1.0) << i;
    }
  }
  // Video ticks coalesce.
  sys.Advance(100);
  EXPECT_EQ(sys.QueuedTicks(), 1);
  EXPECT_GT(t->MissedTicks(), 0);
}

// The timer thread signals while the user-interface thread delivers and
// clears: no expiry is lost or counted twice.
TEST_F(Timers, TicksFromAnotherThreadAreCountedExactly) {
  TRecorder r;
  r.Sys = &sys;
  auto t = MakeTimer(r, 1, true);
  t->SetEnabled(true);
  constexpr int kExpiries = 20000;
  std::atomic<bool> done{false};
  std::thread timerThread([&] {
    for (int i = 0; i < kExpiries; ++i) sys.Advance(1);
    done = true;
  });
  while (!done) sys.Deliver();
  timerThread.join();
  sys.Deliver();
  int64_t accounted = r.Calls() + t->MissedTicks();
  for (const int32_t m : r.Missed) accounted += m;
  EXPECT_EQ(accounted, kExpiries);
  EXPECT_GT(r.Calls(), 0);
}

}  // namespace
}  // namespace vb
