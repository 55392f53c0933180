// The framework's side of the animation clock: routines started and stopped on a clock
// whose frames and time the tests drive, the values derived from the frame period, the
// initial frame period rule, the application exception handler, and the linked-in clock.
#include "forms/AnimationClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "tests/forms/StepFaults.h"

namespace vb {
namespace {

// Frames at the test's command, at a time the test sets.
struct FakeSource : font::TFrameSource {
  double now = 5000;
  bool running = false;
  int starts = 0;
  double period = 0;
  void (*tick)(void*) = nullptr;
  void* ctx = nullptr;
  double NowMs() override { return now; }
  void Start(double p, void (*t)(void*), void* c) override {
    running = true, ++starts, period = p, tick = t, ctx = c;
  }
  void Stop() override { running = false; }
  // One frame, ms after the previous one, as the timer would deliver it.
  void Frame(double ms) {
    now += ms;
    if (running) tick(ctx);
  }
};

struct TestProvider : IAnimTimerProvider {
  font::TAnimTimerObject* timer = nullptr;
  int acquires = 0, released = 0;
  font::TAnimTimerObject* Acquire(const TAnimCallback&) override {
    ++acquires;
    return timer;
  }
  void Released() noexcept override { ++released; }
};

// The clock unit over a clock of the test's own.
struct Clocked : ::testing::Test {
  FakeSource source;
  font::TAnimClock clock{&source};
  font::TAnimTimerOver timer{clock};
  TestProvider provider;
  void SetUp() override {
    provider.timer = &timer;
    SetAnimTimerProvider(&provider);
  }
  void TearDown() override {
    ReleaseAnimationClock();
    SetAnimTimerProvider(nullptr);
    SetFramePeriod(16);
  }
};

// An animated object: counts its steps and records what the clock said during each.
struct Counter {
  int calls = 0;
  std::vector<int> frames;
  std::vector<double> elapsed, decay300;
  void Step() {
    ++calls;
    frames.push_back(AnimFramesElapsed());
    elapsed.push_back(AnimElapsedMs());
    decay300.push_back(Decay(300));
  }
  [[nodiscard]] TAnimCallback Callback() { return TAnimCallback::Bind<Counter, &Counter::Step>(this); }
};

TEST_F(Clocked, DecayAndFramesFollowTheTimeSinceTheRoutinesPreviousCall) {
  Counter c;
  ASSERT_TRUE(StartAnimation(c.Callback(), false));
  source.Frame(300);
  source.Frame(16);
  source.Frame(50);  // two frames dropped
  ASSERT_EQ(c.calls, 3);
  EXPECT_EQ(c.elapsed[0], 300);
  EXPECT_NEAR(c.decay300[0], 0.01, 1e-15);
  EXPECT_NEAR(c.decay300[1], std::pow(0.01, 16.0 / 300), 1e-15);
  EXPECT_EQ(c.frames[1], 1);
  EXPECT_EQ(c.frames[2], 3);
  // Time constants below a millisecond mean "at once": nothing is left of the distance.
  struct Case {
    double t, want;
  } cases[] = {{0.5, 0}, {0, 0}, {-300, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {600, 0.1}};
  struct Probe {
    const Case* c;
    std::vector<double> got;
    void Step() { got.push_back(Decay(c->t)); }
  };
  for (const Case& k : cases) {
    Probe p{&k, {}};
    const auto cb = TAnimCallback::Bind<Probe, &Probe::Step>(&p);
    ASSERT_TRUE(StartAnimation(cb, false));
    source.Frame(300);
    StopAnimation(cb);
    ASSERT_EQ(p.got.size(), 1u);
    EXPECT_NEAR(p.got[0], k.want, 1e-15) << k.t;
  }
}

TEST_F(Clocked, RunNowCallsOnceAndNeverASecondTimeForARegisteredRoutine) {
  SetFramePeriod(12);
  Counter c;
  EXPECT_TRUE(StartAnimation(c.Callback(), true));
  ASSERT_EQ(c.calls, 1);
  // The first step counts as one frame of the frame period, whatever the clock said last.
  EXPECT_EQ(c.frames[0], 1);
  EXPECT_EQ(c.elapsed[0], 12);
  EXPECT_TRUE(StartAnimation(c.Callback(), true));  // already registered: not again
  EXPECT_EQ(c.calls, 1);
  source.Frame(12);
  EXPECT_EQ(c.calls, 2);
  // Started with run-now by a routine during a frame: once at once, not again in that frame.
  Counter late;
  struct Starter {
    Counter* late;
    int calls = 0;
    void Step() {
      if (++calls == 1) StartAnimation(late->Callback(), true);
    }
  } starter{&late};
  StartAnimation(TAnimCallback::Bind<Starter, &Starter::Step>(&starter), false);
  source.Frame(24);
  EXPECT_EQ(late.calls, 1);
  EXPECT_EQ(late.elapsed[0], 12);
  source.Frame(12);
  EXPECT_EQ(late.calls, 2);
  EXPECT_EQ(late.elapsed[1], 12);  // measured from when it was added
}

// Routines that remove themselves or others while the frame runs.
struct Remover {
  int calls = 0;
  int stopAfter = 1 << 30;
  std::vector<TAnimCallback> alsoStop;  // stopped on the first call
  void Step() {
    ++calls;
    if (calls == 1)
      for (const TAnimCallback& c : alsoStop) StopAnimation(c);
    if (calls >= stopAfter) {
      EXPECT_TRUE(StopAnimation(Callback()));
    }
  }
  [[nodiscard]] TAnimCallback Callback() { return TAnimCallback::Bind<Remover, &Remover::Step>(this); }
};

TEST_F(Clocked, RoutinesRemoveThemselvesAndOthersDuringAFrame) {
  Remover before, self, killer, after, untouched;
  self.stopAfter = 2;
  StartAnimation(before.Callback(), false);
  StartAnimation(self.Callback(), false);
  StartAnimation(killer.Callback(), false);
  StartAnimation(after.Callback(), false);
  StartAnimation(untouched.Callback(), false);
  // killer stops one routine that already ran in this frame and one that has yet to run.
  killer.alsoStop = {before.Callback(), after.Callback()};
  for (int i = 0; i < 4; ++i) source.Frame(16);
  EXPECT_EQ(before.calls, 1);
  EXPECT_EQ(self.calls, 2);
  EXPECT_EQ(killer.calls, 4);
  EXPECT_EQ(after.calls, 0);  // stopped before its turn in the first frame
  EXPECT_EQ(untouched.calls, 4);
  EXPECT_EQ(clock.Count(), 2u);
}

// An animated object that, like every control, stops its routines when it is destroyed.
struct Fader {
  explicit Fader(int* counter) : steps(counter) {
    StartAnimation(TAnimCallback::Bind<Fader, &Fader::Fade>(this), false);
    StartAnimation(TAnimCallback::Bind<Fader, &Fader::Glow>(this), false);
  }
  ~Fader() { StopAnimationsOf(this); }
  Fader(const Fader&) = delete;
  Fader& operator=(const Fader&) = delete;
  void Fade() { ++*steps; }
  void Glow() { ++*steps; }
  int* steps;
};

TEST_F(Clocked, StopAnimationsOfInADestructorDuringAFrame) {
  int fadeSteps = 0;
  struct Owner {
    std::unique_ptr<Fader> fader;
    int calls = 0;
    void Step() {
      if (++calls == 2) fader.reset();  // the fader's routines come later in this frame
    }
  } owner;
  StartAnimation(TAnimCallback::Bind<Owner, &Owner::Step>(&owner), false);
  owner.fader = std::make_unique<Fader>(&fadeSteps);
  EXPECT_EQ(clock.Count(), 3u);
  source.Frame(16);
  EXPECT_EQ(fadeSteps, 2);
  source.Frame(16);  // the owner frees the fader; its two routines must not run (ASan)
  source.Frame(16);
  EXPECT_EQ(fadeSteps, 2);
  EXPECT_EQ(clock.Count(), 1u);
  // Outside a frame as well.
  auto f = std::make_unique<Fader>(&fadeSteps);
  f.reset();
  EXPECT_EQ(clock.Count(), 1u);
}

TEST_F(Clocked, AnIdleClockRunsNoTimer) {
  EXPECT_FALSE(source.running);
  Counter a, b;
  StartAnimation(a.Callback(), false);
  EXPECT_TRUE(source.running);
  StartAnimation(b.Callback(), false);
  EXPECT_EQ(source.starts, 1);
  StopAnimation(a.Callback());
  EXPECT_TRUE(source.running);
  StopAnimationsOf(&b);
  EXPECT_FALSE(source.running);  // the last routine left
  // A routine that settles takes the timer with it at the end of its frame.
  Remover settling;
  settling.stopAfter = 3;
  StartAnimation(settling.Callback(), false);
  EXPECT_TRUE(source.running);
  for (int i = 0; i < 5; ++i) source.Frame(16);
  EXPECT_EQ(settling.calls, 3);
  EXPECT_FALSE(source.running);
  EXPECT_EQ(source.starts, 2);
}

TEST_F(Clocked, TheFramePeriodReachesTheClockAndTheSmoothingFactor) {
  // Before the clock exists the period is kept and handed over when it is obtained.
  EXPECT_TRUE(SetFramePeriod(12));
  EXPECT_EQ(FramePeriod(), 12);
  EXPECT_EQ(SmoothingFactor(), SmoothingFactorFor(12, 128));
  EXPECT_EQ(provider.acquires, 0);
  Counter c;
  StartAnimation(c.Callback(), false);
  EXPECT_EQ(source.period, 12);
  EXPECT_TRUE(SetFramePeriod(20));
  EXPECT_EQ(source.period, 20);
  EXPECT_EQ(clock.FramePeriod(), 20);
  // Not a display frame: nothing changes.
  for (double bad : {0.0, -5.0, 0.5, 1001.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(SetFramePeriod(bad)) << bad;
    EXPECT_EQ(FramePeriod(), 20);
    EXPECT_EQ(source.period, 20);
  }
  EXPECT_EQ(SmoothingFactor(), SmoothingFactorFor(20, 128));
}

TEST(AnimationSmoothing, FactorFromFramePeriodAndSetting) {
  struct Case {
    double p;
    int s;
    double want;
  } cases[] = {
      {16, 128, 1 - std::pow(0.01, 16 / 137.5)},
      {12, 64, 1 - std::pow(0.01, 12 / 68.75)},
      {16, 0, 1},  // smoothing off: values jump to their targets
      {16, -3, 1},
      {20, 1, 1 - std::pow(0.01, 20 / 1.07421875)},
  };
  for (const Case& c : cases) EXPECT_NEAR(SmoothingFactorFor(c.p, c.s), c.want, 1e-15) << c.p << " " << c.s;
}

// The display settings' applier recomputes F; later periods use the stored setting.
TEST(AnimationSmoothing, TheSettingsApplierRecomputesTheFactor) {
  struct : IDisplayInfo {
    int ScreenPPI() override { return 96; }
    int DesktopHeight() override { return 1080; }
    bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
    bool DpiAwareOrUnknown() override { return true; }
    int DetectedInputDevice() override { return 0; }
  } display;
  struct : ISettingsSource {
    std::optional<int> ReadInteger(const char* name) override {
      return std::string(name) == "Smoothing factor" ? std::optional<int>(0) : std::nullopt;
    }
  } settings;
  TDispMetricsHooks hooks;
  hooks.SmoothingApplied = &AnimationSmoothingApplied;
  DispMetricsShutDown();
  DispMetricsStartUp(display, settings, hooks);
  EXPECT_EQ(SmoothingFactor(), 1);
  SetFramePeriod(12);
  EXPECT_EQ(SmoothingFactor(), 1);
  ApplySmoothing(200);
  EXPECT_EQ(SmoothingFactor(), SmoothingFactorFor(12, 200));
  DispMetricsShutDown();
  SetFramePeriod(16);
  EXPECT_EQ(SmoothingFactor(), SmoothingFactorFor(16, 128));
}

TEST(InitialFramePeriod, CompositorFirstThenDisplayModeThenSixteen) {
  struct Case {
    const char* what;
    TDisplayRefresh in;
    int32_t ms;
    bool fromCompositor;
  } cases[] = {
      {"compositor 144 Hz: 6 doubled", {true, 144, 1, 60}, 12, true},
      {"compositor 60 Hz", {true, 60, 1, 0}, 16, true},
      {"compositor 59.94 Hz", {true, 60000, 1001, 0}, 16, true},
      {"compositor 240 Hz: 4 doubled twice", {true, 240, 1, 0}, 8, true},
      {"compositor 75 Hz wins over the mode", {true, 75, 1, 144}, 13, true},
      {"compositor 30 Hz: 33 rejected", {true, 30, 1, 60}, 16, false},
      {"compositor 2000 Hz: 0 rejected, not doubled forever", {true, 2000, 1, 75}, 13, false},
      {"compositor without a rate", {true, 0, 0, 100}, 10, false},
      {"compositor not answering", {false, 144, 1, 0}, 16, false},
      {"mode 144 Hz: halved to 72", {false, 0, 0, 144}, 13, false},
      {"mode 240 Hz: halved twice", {false, 0, 0, 240}, 16, false},
      {"mode 119 Hz", {false, 0, 0, 119}, 8, false},
      {"mode 50 Hz", {false, 0, 0, 50}, 20, false},
      {"mode 49 Hz: not used", {false, 0, 0, 49}, 16, false},
      {"mode 1: the hardware's default", {false, 0, 0, 1}, 16, false},
      {"nothing known", {}, 16, false},
  };
  for (const Case& c : cases) {
    const TInitialFramePeriod p = InitialFramePeriod(c.in);
    EXPECT_EQ(p.Ms, c.ms) << c.what;
    EXPECT_EQ(p.FromCompositor, c.fromCompositor) << c.what;
  }
}

TEST_F(Clocked, AnExceptionInAStepReachesTheApplicationAndTheOtherRoutinesRun) {
  TReportingHandler handler;
  Counter before, after;
  TThrowingStep thrower;
  StartAnimation(before.Callback(), false);
  // Thrown in the step that StartAnimation runs at once: reported as well.
  EXPECT_TRUE(StartAnimation(thrower.Callback(), true));
  StartAnimation(after.Callback(), false);
  ASSERT_EQ(handler.Messages.size(), 1u);
  source.Frame(16);
  thrower.Unknown = true;
  source.Frame(16);
  EXPECT_EQ(thrower.Calls, 3);
  EXPECT_EQ(before.calls, 2);
  EXPECT_EQ(after.calls, 2);
  EXPECT_EQ(handler.Messages, (std::vector<std::string>{"step failed", "step failed", "Unknown exception"}));
  EXPECT_EQ(handler.Senders, (std::vector<TObject*>(3, &thrower)));
  EXPECT_TRUE(source.running);
}

TEST_F(Clocked, CallsInTheWrongStateDoNothing) {
  Counter c;
  // Nothing obtains the clock but StartAnimation.
  EXPECT_FALSE(StopAnimation(c.Callback()));
  StopAnimationsOf(&c);
  StopAnimationsOf(nullptr);
  AnimationVisible();
  ReleaseAnimationClock();
  EXPECT_EQ(AnimFramesElapsed(), 1);
  EXPECT_EQ(AnimElapsedMs(), 16);
  EXPECT_EQ(provider.acquires, 0);
  EXPECT_FALSE(AnimationClockAcquired());
  // A callback without code is never registered, and obtains nothing.
  EXPECT_FALSE(StartAnimation(TAnimCallback{}, true));
  EXPECT_EQ(provider.acquires, 0);
  // No clock to be had: not registered, and the next attempt asks again.
  provider.timer = nullptr;
  EXPECT_FALSE(StartAnimation(c.Callback(), true));
  EXPECT_EQ(c.calls, 0);
  EXPECT_FALSE(AnimationClockAcquired());
  provider.timer = &timer;
  EXPECT_TRUE(StartAnimation(c.Callback(), false));
  EXPECT_EQ(provider.acquires, 2);
  // Stop twice, the object's routines twice, release twice.
  EXPECT_TRUE(StopAnimation(c.Callback()));
  EXPECT_FALSE(StopAnimation(c.Callback()));
  StopAnimationsOf(&c);
  StopAnimationsOf(&c);
  ReleaseAnimationClock();
  ReleaseAnimationClock();
  EXPECT_EQ(timer.Releases(), 1);
  EXPECT_EQ(provider.released, 1);
  EXPECT_FALSE(StopAnimation(c.Callback()));
  EXPECT_EQ(provider.acquires, 2);
}

// The process's own clock (natively the linked-in one): released at the end with its
// routines, obtained afresh by the next start. LeakSanitizer checks that nothing stays.
TEST(AnimationClockLinkedIn, ReleasedWithItsRoutinesAndObtainedAgain) {
  SetAnimTimerProvider(nullptr);
  ASSERT_FALSE(AnimationClockAcquired());
  Counter a, b;
  EXPECT_TRUE(StartAnimation(a.Callback(), true));
  EXPECT_TRUE(AnimationClockAcquired());
  AnimationVisible();  // a frame at once
  EXPECT_EQ(a.calls, 2);
  ReleaseAnimationClock();
  EXPECT_FALSE(AnimationClockAcquired());
  AnimationVisible();
  EXPECT_EQ(a.calls, 2);
  EXPECT_TRUE(StartAnimation(b.Callback(), false));
  AnimationVisible();
  EXPECT_EQ(a.calls, 2);  // went with the old clock
  EXPECT_EQ(b.calls, 1);
  ReleaseAnimationClock();
}

}  // namespace
}  // namespace vb
