/*
 * Drives the animation clock by hand: a fake frame source supplies the time and notes whether the
 * timer is running, so a test moves its time and calls Tick itself. Recorder routines log the
 * frames and milliseconds the clock reports at each step. The last test reaches the shared timer
 * through its table of function pointers, and pairs each acquire with a release.
 */
#include "graphics/fonts/AnimClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vb::font {
namespace {

struct FakeSource : TFrameSource {
  double now = 1000;
  bool started = false;
  double period = 0;
  double NowMs() override { return now; }
  void Start(double p, void (*)(void*), void*) override { started = true, period = p; }
  void Stop() override { started = false; }
};

struct Recorder {
  TAnimClock* clock;
  std::vector<std::pair<int, double>> calls;  // frames, ms at each call
  int stopAfter = 1000;
  static void Step(void* self) {
    auto* r = static_cast<Recorder*>(self);
    r->calls.emplace_back(r->clock->FramesElapsed(), r->clock->ElapsedMs());
    // Removes the entry from inside its own call, so the clock's list changes while Tick is
    // walking it.
    if (static_cast<int>(r->calls.size()) >= r->stopAfter) r->clock->Remove(&Step, self);
  }
  static void Other(void*) {}
};

TEST(AnimClock, StepsRunOncePerFrameAndCountDroppedFrames) {
  FakeSource src;
  TAnimClock c(&src);
  Recorder a{&c}, b{&c};
  EXPECT_FALSE(src.started);  // idle: no frames
  EXPECT_EQ(c.Add(&Recorder::Step, &a), 1);
  EXPECT_TRUE(src.started);
  EXPECT_EQ(src.period, 16);
  // A repeated add raises the returned count but not the calls: a still runs once per tick, and a
  // single Remove later takes it out.
  EXPECT_EQ(c.Add(&Recorder::Step, &a), 2);
  EXPECT_EQ(c.Add(nullptr, &a), 0);
  EXPECT_EQ(c.Add(&Recorder::Step, &b), 1);
  src.now += 16;
  c.Tick();
  // 50 ms at 16 ms a frame is 3.125, so one call reports 3 frames while ElapsedMs keeps the full
  // 50.
  src.now += 50;  // three frames late
  c.Tick();
  ASSERT_EQ(a.calls.size(), 2u);
  EXPECT_EQ(a.calls[0], std::pair(1, 16.0));
  EXPECT_EQ(a.calls[1], std::pair(3, 50.0));
  EXPECT_EQ(b.calls.size(), 2u);
  c.SetFramePeriod(8);
  EXPECT_EQ(src.period, 8);
  // With the period now 8, the same 16 ms counts as 2 frames.
  src.now += 16;
  c.Tick();
  EXPECT_EQ(a.calls[2].first, 2);
  // Removal by routine, and of every routine of an object.
  EXPECT_TRUE(c.Remove(&Recorder::Step, &a));
  EXPECT_FALSE(c.Remove(&Recorder::Step, &a));
  c.Add(&Recorder::Other, &b);
  // b holds Step and Other here; both go, and the emptied clock stops its source.
  c.RemoveObject(&b);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_FALSE(src.started);
}

TEST(AnimClock, RoutinesMayRemoveThemselvesAndAddOthers) {
  FakeSource src;
  TAnimClock c(&src);
  Recorder a{&c}, late{&c};
  a.stopAfter = 2;
  c.Add(&Recorder::Step, &a);
  struct Adder {
    TAnimClock* c;
    Recorder* r;
    static void Step(void* s) {
      auto* self = static_cast<Adder*>(s);
      self->c->Add(&Recorder::Step, self->r);  // added now, runs from the next frame
      self->c->Remove(&Adder::Step, s);
    }
  } adder{&c, &late};
  c.Add(&Adder::Step, &adder);
  c.Tick();
  EXPECT_EQ(late.calls.size(), 0u);
  c.Tick();
  c.Tick();
  EXPECT_EQ(a.calls.size(), 2u);  // removed itself after two frames
  // Added during the first tick, so it ran in the second and third only.
  EXPECT_EQ(late.calls.size(), 2u);
  EXPECT_EQ(c.Count(), 1u);
  c.VisibleNotification();  // a frame at once
  EXPECT_EQ(late.calls.size(), 3u);
}

TEST(AnimClock, SharedTimerThroughItsTable) {
  TAnimTimerObject* t = AcquireSharedAnimTimer(nullptr, 0);
  TAnimTimerObject* u = AcquireSharedAnimTimer(nullptr, 1);
  ASSERT_EQ(t, u);
  auto add = t->Operations->AddCallback;
  auto remove = t->Operations->RemoveCallback;
  auto visible = t->Operations->VisibleNotification;
  auto release = t->Operations->Release;
  int calls = 0;
  auto step = [](void* n) { ++*static_cast<int*>(n); };
  EXPECT_EQ(add(t, step, &calls), 1);
  EXPECT_EQ(add(t, step, &calls), 2);
  visible(t);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(remove(t, step, &calls), 1);
  EXPECT_EQ(remove(t, step, &calls), 0);
  release(u);
  release(t);
}

}  // namespace
}  // namespace vb::font
