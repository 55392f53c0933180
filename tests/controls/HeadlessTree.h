#pragma once
// A paint root in a host window of the headless window side, with input fed
// through the headless pointer and an animation clock whose frames the test
// runs by hand: the set-up the selector and knob tests share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/HiddenCursorDrag.h"
#include "controls/QuickControls.h"
#include "forms/AnimationClock.h"
#include "graphics/fonts/AnimClock.h"
#include "tests/controls/RoutingRoot.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb::test {

using TLog = std::vector<std::string>;

// Frames when the test says so, each a given number of milliseconds after the last.
struct TManualFrames : font::TFrameSource {
  double Now = 1000;
  double NowMs() override { return Now; }
  void Start(double, void (*)(void*), void*) override {}
  void Stop() override {}
};

struct TManualClockProvider : IAnimTimerProvider {
  font::TAnimTimerObject* Timer = nullptr;
  font::TAnimTimerObject* Acquire(const TAnimCallback&) override { return Timer; }
  void Released() noexcept override {}
};

class HeadlessTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Provider.Timer = &Timer;
    SetAnimTimerProvider(&Provider);
    SetCursorDragSystem(&HeadlessCursorDragSystem());
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(100, 100, 400, 300));
    Root = new TRootPane(nullptr);
    Root->SetBounds(0, 0, 200, 120);
    Root->SetParentWindow(Host);
    Pump();
  }
  void TearDown() override {
    Free(Root);
    Sys->DestroyForeignWindow(Host);
    Pump();
    ReleaseAnimationClock();
    SetAnimTimerProvider(nullptr);
    SetCursorDragSystem(nullptr);
  }
  void Pump() { Application().ProcessMessages(); }
  // The screen point of a control's client point.
  TPoint At(const TControl& c, int32_t x, int32_t y) const { return c.ClientToScreen({x, y}); }
  void MoveTo(TPoint p) {
    Sys->MoveMouse(p);
    Pump();
  }
  void Press(TMouseButton b = mbLeft, bool dbl = false) {
    Sys->PressButton(b, dbl);
    Pump();
  }
  void Release(TMouseButton b = mbLeft) {
    Sys->ReleaseButton(b);
    Pump();
  }
  void Click(TPoint p, TMouseButton b = mbLeft) {
    MoveTo(p);
    Press(b);
    Release(b);
  }
  void Wheel(int32_t delta) {
    Sys->Wheel(delta);
    Pump();
  }
  // One display frame, ms after the previous one.
  void Frame(double ms = 16) {
    Frames.Now += ms;
    Clock.Tick();
  }
  [[nodiscard]] size_t Animations() const { return Clock.Count(); }

  TManualFrames Frames;
  font::TAnimClock Clock{&Frames};
  font::TAnimTimerOver Timer{Clock};
  TManualClockProvider Provider;
  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TRootPane* Root = nullptr;
};

}  // namespace vb::test
