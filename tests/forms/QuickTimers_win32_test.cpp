// The timers against the real system: timer-queue timers, the hidden
// message-only window and its queue, timeBeginPeriod. The system side is the
// platform's, seen through a counting wrapper. Timings on a loaded machine
// vary, so the checks are on counts and order with generous windows.

#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/QuickTimers.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

// Checks the quick timers against the real platform by counting calls, waiting tick messages and
// period requests. TCountingSystem sits between the timers and the platform: it passes each call
// on and counts creations and deletions, while TCountingPeriods logs the period requests. The
// Timers fixture installs that wrapper before a test body and finalizes the timers before taking
// it out again. A test usually gives a timer a TRecorder as its handler and then pumps the
// application's messages, since ticks reach the handler through the queue of the test's own
// thread.
class TCountingPeriods final : public ITimerPeriodSystem {
 public:
  bool Range(uint32_t& minimum, uint32_t& maximum) override { return Real.Range(minimum, maximum); }
  bool Begin(uint32_t period) override {
    // Logged before the call goes on, so a request that the platform refuses is listed as well.
    Begun.push_back(period);
    return Real.Begin(period);
  }
  void End(uint32_t period) override {
    Ended.push_back(period);
    Real.End(period);
  }
  ITimerPeriodSystem& Real = PlatformTimerPeriods();
  std::vector<uint32_t> Begun, Ended;
};

// The platform's timer system, counting what is made and deleted.
class TCountingSystem final : public ITimerSystem {
 public:
  void* EnsureWindow() override { return Real.EnsureWindow(); }
  void ReleaseWindow() override { Real.ReleaseWindow(); }
  void* CreateTimer(TQuickBaseTimer& timer, uint32_t due, uint32_t period) override {
    // Counts attempts, including one for which the platform returns null. Tests that expect
    // Created to equal Deleted rely on each attempt having its deletion.
    ++Created;
    return Real.CreateTimer(timer, due, period);
  }
  void ChangeTimer(void* handle, uint32_t due, uint32_t period) override {
    Real.ChangeTimer(handle, due, period);
  }
  void DeleteTimer(void* handle) override {
    ++Deleted;
    Real.DeleteTimer(handle);
  }
  bool PostTick(void* window, TQuickBaseTimer* timer, int32_t missed) override {
    return Real.PostTick(window, timer, missed);
  }
  void PurgeTicks(void* window, const TQuickBaseTimer* timer) override { Real.PurgeTicks(window, timer); }
  bool VideoTiming(TVideoTiming& timing) override { return Real.VideoTiming(timing); }
  // The one call not passed straight to the platform's timer system: it hands out the logging
  // wrapper, so period requests show up in Begun and Ended.
  ITimerPeriodSystem& Periods() override { return Counted; }

  ITimerSystem& Real = PlatformTimerSystem();
  TCountingPeriods Counted;
  std::atomic<int32_t> Created{0}, Deleted{0};
};

struct Timers : ::testing::Test {
  TCountingSystem sys;
  // sys is a member and therefore fully built before this body installs its address.
  Timers() { SetTimerSystem(&sys); }
  ~Timers() override {
    // Must run while sys is still installed, so that deletions made here go through the wrapper.
    // Timers local to the test body are already destroyed by now, and sys itself goes only after
    // this body.
    FinalizeQuickTimers();
    SetTimerSystem(nullptr);
  }
};

// Runs the application's message loop until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Messages are handled before done() is asked, so even a time limit of 0 gets one full pass.
    Application().ProcessMessages();
    if (done()) return true;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (GetTickCount() - start > ms) return false;
    // Sleeps until a posted message arrives, but at most 5 ms, so done() and the time limit are
    // still checked when the queue stays quiet.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLPOSTMESSAGE);
  }
}
void PumpFor(DWORD ms) {
  // A condition that never holds uses up the whole time. Tests use this to show that no further
  // call arrives.
  PumpUntil([] { return false; }, ms);
}

// The tick messages of a timer waiting in the hidden window's queue; the
// queue is left as it was.
int32_t QueuedTicks(const TQuickBaseTimer& timer) {
  // PeekMessageW sees only messages of the calling thread's windows, so this has to run on the
  // thread that owns the hidden window.
  const auto window = static_cast<HWND>(timer.TimerWindow());
  // Ticks of all timers are collected first and posted back afterwards. Posting inside the peek
  // loop would feed it its own messages and it would not end.
  std::vector<MSG> all;
  MSG m;
  while (PeekMessageW(&m, window, kTimerTickMessage, kTimerTickMessage, PM_REMOVE)) all.push_back(m);
  int32_t n = 0;
  for (const MSG& k : all) {
    // A tick message carries the address of its timer in wParam.
    if (k.wParam == reinterpret_cast<WPARAM>(&timer)) ++n;
    PostMessageW(k.hwnd, k.message, k.wParam, k.lParam);
  }
  return n;
}

// Holds one entry in Missed per call, so its size is the number of calls and Missed[0] belongs to
// the first.
struct TRecorder : TObject {
  std::vector<int32_t> Missed;
  std::function<void(TQuickBaseTimer&)> During;
  void Tick(TObject* sender) {
    auto& timer = *static_cast<TQuickBaseTimer*>(sender);
    // Recorded before During runs, so a During callback already finds its own call counted:
    // Calls() is 1 inside the first one.
    Missed.push_back(timer.DeliveredMissed());
    // During may destroy the timer, so the reference must not be used after this call.
    if (During) During(timer);
  }
  // Binds a bare this, so the recorder has to outlive the timer. The tests declare the recorder
  // first, which destroys the timer first.
  TNotifyEvent Event() { return TNotifyEvent::Bind<TRecorder, &TRecorder::Tick>(this); }
  [[nodiscard]] int32_t Calls() const { return static_cast<int32_t>(Missed.size()); }
};

std::unique_ptr<TQuickTimer> MakeTimer(TRecorder& r, int32_t interval, bool noOverflow) {
  // Made without an owner, so the unique_ptr alone frees it. Enabling is left to the test.
  auto t = std::make_unique<TQuickTimer>(nullptr);
  t->SetInterval(interval);
  t->SetNoOverflow(noOverflow);
  t->SetOnTimer(r.Event());
  return t;
}

TEST_F(Timers, TicksComeThroughAHiddenMessageOnlyWindow) {
  TRecorder r;
  auto t = MakeTimer(r, 20, false);
  t->SetEnabled(true);
  ASSERT_TRUE(t->Enabled());
  ASSERT_NE(t->SystemTimer(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 3; }));
  const auto hidden = static_cast<HWND>(t->TimerWindow());
  // Message-only windows are children of HWND_MESSAGE and are not found by a search among
  // top-level windows.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"TTimerWindow", nullptr), hidden);
  // Starts non-empty, so the comparison with an empty title also shows that the buffer was
  // written.
  wchar_t title[8] = L"x";
  GetWindowTextW(hidden, title, 8);
  EXPECT_STREQ(title, L"");
  EXPECT_EQ(SendMessageW(hidden, kTimerTickMessage, 0, 0), 0)
      << "a tick for no timer is answered and dropped";
}

// Interval 100, a handler that takes 350 ms on its first call.
TEST_F(Timers, SlowHandlerWithNoOverflowReportsMissedTicksWithoutBacklog) {
  TRecorder r;
  int32_t queuedDuring = -1;
  r.During = [&](TQuickBaseTimer& t) {
    if (r.Calls() != 1) return;
    // With the first tick near 100 ms the handler runs until about 450, so the expiries near 200,
    // 300 and 400 fall inside it.
    Sleep(350);
    queuedDuring = QueuedTicks(t);
  };
  auto t = MakeTimer(r, 100, true);
  t->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 2; }));
  t->SetEnabled(false);
  EXPECT_EQ(queuedDuring, 0) << "expiries during the handler are only counted";
  ASSERT_GE(r.Missed.size(), 2u);
  EXPECT_EQ(r.Missed[0], 0);
  // Three come due in 350 ms; a loaded machine may shift one either way.
  RecordProperty("missed", r.Missed[1]);
  EXPECT_GE(r.Missed[1], 2);
  EXPECT_LE(r.Missed[1], 5);
}

TEST_F(Timers, SlowHandlerWithoutNoOverflowGetsEveryTickLate) {
  TRecorder r;
  int32_t queuedDuring = -1;
  r.During = [&](TQuickBaseTimer& t) {
    if (r.Calls() != 1) return;
    Sleep(350);
    queuedDuring = QueuedTicks(t);
  };
  auto t = MakeTimer(r, 100, false);
  t->SetEnabled(true);
  // queuedDuring stays -1 until the first handler has slept and counted, so the second condition
  // guarantees a real count.
  ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 1 && queuedDuring >= 0; }));
  // Each queued tick is delivered, one call per expiry, none reporting missed.
  ASSERT_GE(queuedDuring, 2);
  // The first call plus one for each waiting tick: with 3 waiting, 4 calls are needed.
  ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 1 + queuedDuring; }));
  t->SetEnabled(false);
  for (const int32_t m : r.Missed) EXPECT_EQ(m, 0);
}

TEST_F(Timers, DisablingWithAQueuedTickMeansNoCall) {
  for (const bool noOverflow : {false, true}) {
    TRecorder r;
    auto t = MakeTimer(r, 10, noOverflow);
    t->SetEnabled(true);
    // Not pumping: the ticks wait in the queue.
    for (int i = 0; i < 100 && QueuedTicks(*t) == 0; ++i) Sleep(10);
    ASSERT_GT(QueuedTicks(*t), 0);
    t->SetEnabled(false);
    EXPECT_EQ(QueuedTicks(*t), 0);
    // Ten intervals of pumping would bring out a tick that was still on its way when the timer was
    // disabled.
    PumpFor(100);
    EXPECT_EQ(r.Calls(), 0) << noOverflow;
  }
}

TEST_F(Timers, PurgeKeepsOtherTicksAndAQuitMessage) {
  TRecorder a, b;
  auto ta = MakeTimer(a, 10, true), tb = MakeTimer(b, 10, true);
  ta->SetEnabled(true);
  tb->SetEnabled(true);
  for (int i = 0; i < 100 && (QueuedTicks(*ta) == 0 || QueuedTicks(*tb) == 0); ++i) Sleep(10);
  // Posted before the timers are stopped, so the purges run with a quit request pending and would
  // be caught swallowing it.
  PostQuitMessage(7);
  ta->SetEnabled(false);
  tb->Stop();
  // Stopping b purged b's tick too; a stopped timer's ticks are gone, the quit request stays.
  EXPECT_EQ(QueuedTicks(*ta), 0);
  MSG m;
  // Also takes the quit request out of the queue, so the message pumping further down does not
  // meet it.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  // b's tick survives a's purge.
  TRecorder c;
  auto tc = MakeTimer(c, 10, true);
  tc->SetEnabled(true);
  ta->SetEnabled(true);
  for (int i = 0; i < 100 && (QueuedTicks(*ta) == 0 || QueuedTicks(*tc) == 0); ++i) Sleep(10);
  ta->SetEnabled(false);
  // With NoOverflow at most one tick waits at a time, so the count is exactly 1 however long the
  // loop slept.
  EXPECT_EQ(QueuedTicks(*tc), 1);
  EXPECT_TRUE(PumpUntil([&] { return c.Calls() >= 1; }));
  // a was disabled before the first pumping each time, so none of its ticks could be delivered.
  EXPECT_EQ(a.Calls(), 0);
}

TEST_F(Timers, SameIntervalDoesNotRestart) {
  TRecorder r;
  auto t = MakeTimer(r, 50, true);
  t->SetEnabled(true);
  EXPECT_EQ(sys.Created, 1);
  t->SetInterval(50);
  EXPECT_EQ(sys.Created, 1);
  EXPECT_EQ(sys.Deleted, 0);
  // A different interval replaces the system timer: one more creation, and one deletion for the
  // old timer.
  t->SetInterval(30);
  EXPECT_EQ(sys.Created, 2);
  EXPECT_EQ(sys.Deleted, 1);
  EXPECT_TRUE(PumpUntil([&] { return r.Calls() >= 2; }));
}

TEST_F(Timers, ResolutionZeroRequestsTheSystemMinimumAndMinusOneGivesItBack) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), MMSYSERR_NOERROR);
  TQuickTimer t(nullptr);
  EXPECT_EQ(t.Resolution(), -1);
  t.SetResolution(0);
  EXPECT_EQ(sys.Counted.Begun, std::vector<uint32_t>{caps.wPeriodMin});
  EXPECT_EQ(t.RequestedPeriod(), static_cast<int32_t>(caps.wPeriodMin));
  t.SetResolution(-1);
  EXPECT_EQ(sys.Counted.Ended, std::vector<uint32_t>{caps.wPeriodMin});
  EXPECT_EQ(t.RequestedPeriod(), -1);
  {
    // The inner scope ends with the request still held, so the destructor has to give the 4 back.
    TQuickTimer held(nullptr);
    held.SetResolution(4);
  }
  EXPECT_EQ(sys.Counted.Ended.back(), 4u) << "given back when the timer goes";
}

struct TRepeatUser : TObject {
  std::atomic<int32_t> Calls{0};
  void Repeat(TObject*) { ++Calls; }
  TNotifyEvent Event() { return TNotifyEvent::Bind<TRepeatUser, &TRepeatUser::Repeat>(this); }
};

TEST_F(Timers, SharedRepeatTakeOver) {
  TRepeatUser a, b;
  StartSharedRepeat(20, a.Event());
  ASSERT_TRUE(PumpUntil([&] { return a.Calls >= 1; }));
  StartSharedRepeat(20, b.Event());
  // Sampled after the takeover with no pumping in between, so a tick of A delivered later would
  // raise the count.
  const int32_t aCalls = a.Calls;
  ASSERT_TRUE(PumpUntil([&] { return b.Calls >= 3; }));
  EXPECT_EQ(a.Calls, aCalls) << "A lost it";
  // Only the current holder can stop the repeat. A's attempt answers false and must leave B
  // running, which the next wait confirms.
  EXPECT_FALSE(StopSharedRepeat(a.Event()));
  const int32_t bCalls = b.Calls;
  EXPECT_TRUE(PumpUntil([&] { return b.Calls >= bCalls + 2; })) << "B still runs";
  EXPECT_TRUE(StopSharedRepeat(b.Event()));
  // Lets about one interval pass before the count is sampled, so a call already under way does not
  // count against the stop.
  PumpFor(20);
  const int32_t stopped = b.Calls;
  PumpFor(100);
  EXPECT_EQ(b.Calls, stopped);
}

struct TDesignTimer : TQuickTimer {
  // The design flag is set during construction, before a test can enable the timer. Enabled() then
  // still reads true, but no system timer is created.
  TDesignTimer() : TQuickTimer(nullptr) { FComponentState |= csDesigning; }
};

TEST_F(Timers, DesignTimeProducesNoTicks) {
  TRecorder r;
  TDesignTimer t;
  t.SetInterval(10);
  t.SetOnTimer(r.Event());
  t.SetEnabled(true);
  EXPECT_TRUE(t.Enabled());
  EXPECT_EQ(sys.Created, 0);
  PumpFor(150);
  EXPECT_EQ(r.Calls(), 0);
}

TEST_F(Timers, StopInsideTheHandlerAndFreeingRunningTimersAreSafe) {
  {
    TRecorder r;
    auto t = MakeTimer(r, 10, false);
    r.During = [&](TQuickBaseTimer&) { t->SetEnabled(false); };
    t->SetEnabled(true);
    Sleep(80);  // several ticks queued behind the first
    ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 1; }));
    PumpFor(100);
    EXPECT_EQ(r.Calls(), 1);
  }
  {
    TRecorder r;
    auto t = MakeTimer(r, 10, false);
    // Destroys the timer inside its own tick while more ticks carrying its address wait in the
    // queue. The recorder lives outside the timer, so the callback can still return through it.
    r.During = [&](TQuickBaseTimer&) { t.reset(); };
    t->SetEnabled(true);
    Sleep(80);
    ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 1; }));
    PumpFor(100);
    EXPECT_EQ(r.Calls(), 1);
    EXPECT_EQ(sys.Created, sys.Deleted);
  }
  {
    TRecorder r;
    auto t = MakeTimer(r, 5, false);
    t->SetEnabled(true);
    Sleep(80);
    // Freed before any pumping: a message left behind would name a destroyed timer.
    t.reset();
    PumpFor(100);
    EXPECT_EQ(r.Calls(), 0);
  }
}

TEST_F(Timers, WrongStateAndTheHiddenWindowDying) {
  TRecorder r;
  auto t = MakeTimer(r, 0, true);
  t->Stop();
  t->Stop();
  // Neither 0 nor a negative interval can run: enabling leaves Enabled() false and creates no
  // system timer.
  for (const int32_t bad : {0, -1}) {
    t->SetInterval(bad);
    t->SetEnabled(true);
    EXPECT_FALSE(t->Enabled()) << bad;
  }
  EXPECT_EQ(sys.Created, 0);
  t->SetInterval(15);
  t->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return r.Calls() >= 1; }));
  t->SetEnabled(false);
  // The hidden window dies (a host tearing down windows): the next start makes another.
  const auto old = static_cast<HWND>(t->TimerWindow());
  // DestroyWindow works only on the thread that created the window, so this relies on the hidden
  // window belonging to the test's thread.
  ASSERT_TRUE(DestroyWindow(old));
  t->SetEnabled(true);
  ASSERT_TRUE(t->Enabled());
  EXPECT_TRUE(IsWindow(static_cast<HWND>(t->TimerWindow())));
  const int32_t before = r.Calls();
  EXPECT_TRUE(PumpUntil([&] { return r.Calls() >= before + 2; }));
  t->Stop();
  t->Stop();
  EXPECT_EQ(sys.Created, sys.Deleted);
}

// Hands everything to the default procedure, so a timer window using it would drop each tick and
// the test's wait would time out.
LRESULT CALLBACK ForeignProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

TEST_F(Timers, AClassLeftWithAnotherProcedureIsReplaced) {
  // Clears away what the timers registered, because RegisterClassW fails for a name the module
  // already holds.
  FinalizeQuickTimers();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ForeignProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TTimerWindow";
  ASSERT_NE(RegisterClassW(&wc), 0);
  TRecorder r;
  auto t = MakeTimer(r, 15, true);
  t->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return r.Calls() >= 2; }));
}

struct TThrower : TObject {
  std::atomic<int32_t> Calls{0};
  void Tick(TObject*) {
    // The count rises before the throw, so only the first call fails and later ones show that the
    // timer kept going.
    if (++Calls == 1) throw std::runtime_error("tick failed");
  }
  std::vector<std::string> Seen;
  void OnException(TObject*, const std::exception& e) { Seen.emplace_back(e.what()); }
};

TEST_F(Timers, AnExceptionInOnTimerReachesTheApplicationHandler) {
  TThrower th;
  TApplication& app = Application();
  const TExceptionEvent saved = app.OnException;
  app.OnException = TExceptionEvent::Bind<TThrower, &TThrower::OnException>(&th);
  TQuickTimer t(nullptr);
  t.SetInterval(15);
  t.SetNoOverflow(true);
  t.SetOnTimer(TNotifyEvent::Bind<TThrower, &TThrower::Tick>(&th));
  t.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return th.Calls >= 3; })) << "the timer goes on";
  t.SetEnabled(false);
  // Put back before th goes out of scope, as the application would otherwise keep a handler bound
  // to a destroyed object. The check above is an EXPECT, so a failure still reaches this line.
  app.OnException = saved;
  EXPECT_EQ(th.Seen, std::vector<std::string>{"tick failed"});
}

TEST_F(Timers, VideoModeFallsBackWithoutComposition) {
  TRecorder r;
  auto t = MakeTimer(r, 16, true);
  t->SetMode(QT_Video);
  t->SetEnabled(true);
  TVideoTiming timing;
  // The expectation comes from the same system the timer asks, so the test holds with and without
  // composition. Ticks must arrive either way.
  const bool composed = sys.VideoTiming(timing) && timing.RefreshPeriod > 0;
  EXPECT_EQ(t->VideoAligned(), composed);
  EXPECT_TRUE(PumpUntil([&] { return r.Calls() >= 3; }));
}

TEST_F(Timers, FollowersTickWithTheirLeader) {
  TRecorder lead, follow;
  auto leader = MakeTimer(lead, 15, true);
  // The follower is never enabled here, so its calls can come only through the leader.
  auto follower = MakeTimer(follow, 1000, false);
  leader->AddFollower(follower.get());
  leader->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return follow.Calls() >= 3; }));
  // The leader was given a plain pointer, so destroying the follower must take it off the list
  // before the leader ticks again.
  follower.reset();
  EXPECT_EQ(leader->FollowerCount(), 0);
  const int32_t before = lead.Calls();
  EXPECT_TRUE(PumpUntil([&] { return lead.Calls() >= before + 2; }));
}

}  // namespace
}  // namespace vb
