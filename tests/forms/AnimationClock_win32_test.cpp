// The animation clock against the real system: GlyphCache_x64.dll found through the
// shared-library loader (or missing), frames from its thread timer delivered by this
// thread's message loop, the timer gone when the last routine leaves, the library freed
// when the clock is released, and the display's refresh as the system reports it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "forms/AnimationClock.h"
#include "tests/forms/StepFaults.h"
#include "util/SharedLibrary.h"

namespace vb {
namespace {

bool GlyphCacheLoaded() { return GetModuleHandleW(L"GlyphCache_x64.dll") != nullptr; }

// Points the loader at the built library, or at a folder without it.
class TOneLibraryLocator final : public ILibraryLocator {
 public:
  explicit TOneLibraryLocator(std::string path) : FPath(std::move(path)) {}
  std::string Locate(const std::string&) override { return FPath; }
  std::string LibrariesFolder() override { return ""; }

 private:
  std::string FPath;
};

struct WithLibrary : ::testing::Test {
  TOneLibraryLocator locator{VB_GLYPHCACHE};
  void SetUp() override {
    ASSERT_FALSE(AnimationClockAcquired());
    SetLibraryLocator(&locator);
  }
  void TearDown() override {
    ReleaseAnimationClock();
    SetLibraryLocator(nullptr);
  }
};

struct Counter {
  int calls = 0;
  int maxFrames = 0;
  double elapsed = 0;
  void Step() {
    ++calls;
    maxFrames = std::max(maxFrames, AnimFramesElapsed());
    elapsed += AnimElapsedMs();
  }
  [[nodiscard]] TAnimCallback Callback() { return TAnimCallback::Bind<Counter, &Counter::Step>(this); }
};

// Dispatches this thread's messages until done() or the time is up.
template <class F>
bool PumpUntil(F done, ULONGLONG ms = 5000) {
  const ULONGLONG end = GetTickCount64() + ms;
  MSG m;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

bool TimerMessageWaiting() {
  MSG m;
  return PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) != 0;
}

TEST_F(WithLibrary, FramesFromTheLibrarysClockUntilTheLastRoutineLeaves) {
  Counter a, b;
  ASSERT_TRUE(StartAnimation(a.Callback(), false));
  EXPECT_TRUE(GlyphCacheLoaded());  // the clock came from the library
  ASSERT_TRUE(StartAnimation(b.Callback(), false));
  ASSERT_TRUE(PumpUntil([&] { return a.calls >= 5; }));
  EXPECT_GE(b.calls, 4);
  EXPECT_GE(a.maxFrames, 1);
  EXPECT_GT(a.elapsed, 0);
  EXPECT_TRUE(StopAnimation(a.Callback()));
  const int aCalls = a.calls;
  ASSERT_TRUE(PumpUntil([&] { return b.calls >= 10; }));
  EXPECT_EQ(a.calls, aCalls);
  StopAnimationsOf(&b);
  // Idle: no timer is left to wake the thread.
  const int bCalls = b.calls;
  Sleep(100);
  EXPECT_FALSE(TimerMessageWaiting());
  PumpUntil([] { return false; }, 300);  // an idle loop shows no stray frames
  EXPECT_EQ(b.calls, bCalls);
  // Released at the end, the library with it.
  ReleaseAnimationClock();
  EXPECT_FALSE(AnimationClockAcquired());
  EXPECT_FALSE(GlyphCacheLoaded());
}

TEST_F(WithLibrary, AnExceptionInAStepNeverEntersTheLibrary) {
  TReportingHandler handler;
  TThrowingStep thrower;
  Counter counter;
  ASSERT_TRUE(StartAnimation(thrower.Callback(), false));
  ASSERT_TRUE(StartAnimation(counter.Callback(), false));
  ASSERT_TRUE(PumpUntil([&] { return counter.calls >= 3; }));
  EXPECT_GE(thrower.Calls, 3);
  EXPECT_EQ(handler.Messages.size(), static_cast<size_t>(thrower.Calls));
  EXPECT_EQ(handler.Messages.front(), "step failed");
}

TEST(AnimationClockWin32, WithoutTheLibraryTheLinkedInClockRuns) {
  TOneLibraryLocator nowhere("C:\\nowhere\\GlyphCache_x64.dll");
  SetLibraryLocator(&nowhere);
  Counter c;
  ASSERT_TRUE(StartAnimation(c.Callback(), false));
  EXPECT_FALSE(GlyphCacheLoaded());
  EXPECT_TRUE(PumpUntil([&] { return c.calls >= 5; }));
  ReleaseAnimationClock();
  Sleep(50);
  EXPECT_FALSE(TimerMessageWaiting());
  SetLibraryLocator(nullptr);
}

// What Wine (or Windows) says about the display, and the period the rule makes of it.
TEST(AnimationClockWin32, InitialFramePeriodFromTheSystemsDisplay) {
  const TDisplayRefresh r = DisplayRefreshFromSystem();
  std::printf("compositor %s %u/%u, display mode %u Hz\n", r.CompositorAnswered ? "answers" : "silent",
              r.RateNumerator, r.RateDenominator, r.ModeFrequency);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(r.ModeFrequency, mode.dmDisplayFrequency);
  const TInitialFramePeriod p = InitialFramePeriod(r);
  EXPECT_GE(p.Ms, 8);
  EXPECT_LE(p.Ms, 20);
  SetInitialFramePeriod();
  EXPECT_EQ(FramePeriod(), p.Ms);
  SetFramePeriod(16);
}

}  // namespace
}  // namespace vb
