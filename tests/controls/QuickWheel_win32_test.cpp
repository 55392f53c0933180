// The rotary knob in a real window (Wine with Xvfb here) under real input sent
// with SendInput: a drag with the pointer hidden and put back where it started,
// a fine (Ctrl) drag, a wheel notch and an Alt-click reset.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HiddenCursorDrag.h"
#include "controls/QuickWheel.h"
#include "tests/controls/RoutingRoot.h"
#include "tests/controls/TestWheel.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestWindows_win32.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

using TLog = std::vector<std::string>;
using test::AppPumpUntil;
using test::SendKey;
using test::TRootPane;
using test::TTestWheel;

// Created on first use and kept for the whole run, so every test shares one host window. A null
// result is kept too, and then each SetUp stops at its first assertion.
HWND SharedHost() {
  static HWND host = test::MakeHostWindow(L"VbKnobTestHost", 100, 100, 300, 200);
  return host;
}

bool CursorShowing() {
  CURSORINFO ci{};
  // GetCursorInfo fails unless cbSize is filled in first, and a failed call reads as a hidden
  // pointer here. The drag test therefore asserts that the pointer shows before it expects it
  // hidden.
  ci.cbSize = sizeof(ci);
  return GetCursorInfo(&ci) && (ci.flags & CURSOR_SHOWING) != 0;
}

POINT CursorNow() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

// Each test gets a fresh root and knob inside the shared host. The helpers send real input, then
// pump messages so that the knob has handled it before a test reads its state.
class KnobWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SharedHost());
    SetForegroundWindow(SharedHost());
    // Parks the pointer outside the host, whose corner is at 100,100, so no test starts with it
    // over the knob.
    test::MoveMouseTo(5, 5);
    Root = new TRootPane(nullptr);
    Root->SetBounds(10, 10, 200, 120);
    // The knob keeps a pointer to Log, a fixture member that outlasts TearDown.
    Wheel = new TTestWheel(Root, &Log);
    Wheel->SetMin(-128);
    Wheel->SetMax(128);
    Wheel->SetDefaultValue(0);
    Wheel->SetMoveSpeed(8);
    Wheel->SetSlowMotionDiv(4);
    Wheel->SetOptions(WheelBit(wwPause));
    Wheel->SetBounds(20, 20, 56, 56);
    Wheel->SetParent(Root);
    Root->SetParentWindow(SharedHost());
    ASSERT_TRUE(Root->HandleAllocated());
    UpdateWindow(static_cast<HWND>(Root->Handle()));
    Pump(50);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early with keys or button still down. That state is
    // system-wide and would spill into the next test.
    SendKey(VK_CONTROL, false);
    SendKey(VK_MENU, false);
    test::Release();
    Free(Root);
    Application().ProcessMessages();
  }
  // The condition never holds, so this pumps for the full time.
  void Pump(int ms = 60) {
    AppPumpUntil([] { return false; }, ms);
  }
  TPoint Centre() const { return Wheel->ClientToScreen({28, 28}); }
  bool MoveTo(int x, int y) {
    const bool ok = test::MoveMouseTo(x, y);
    Pump();
    return ok;
  }
  // The result only tells whether the input was sent. The wait also ends on a log entry, since a
  // press may change the value without starting a drag.
  bool Press() {
    const bool ok = test::Press();
    AppPumpUntil([&] { return Wheel->DragState() != kDragIdle || !Log.empty(); }, 1000);
    return ok;
  }
  bool Release() {
    const bool ok = test::Release();
    AppPumpUntil([&] { return Wheel->DragState() == kDragIdle; }, 1000);
    Pump();
    return ok;
  }

  TRootPane* Root = nullptr;
  TTestWheel* Wheel = nullptr;
  TLog Log;
};

TEST_F(KnobWindow, DragHidesThePointerAndPutsItBackWhereItStarted) {
  Wheel->SetValue(-60);
  const TPoint c = Centre();
  ASSERT_TRUE(MoveTo(c.X, c.Y));
  ASSERT_TRUE(CursorShowing());
  ASSERT_TRUE(Press());
  ASSERT_EQ(Wheel->DragState(), kDragMouse);
  EXPECT_FALSE(CursorShowing());
  ASSERT_TRUE(MoveTo(c.X, c.Y - 16));
  EXPECT_EQ(Wheel->Value(), -52);  // 16 pixels at MoveSpeed 8: 8 values
  // Far away and back down: the pointer is still hidden.
  ASSERT_TRUE(MoveTo(c.X + 150, c.Y - 30));
  // Counted from the press: 30 pixels up at 2 pixels a value is 15, and -60 + 15 = -45. The 150
  // pixels sideways add nothing.
  EXPECT_EQ(Wheel->Value(), -45);
  EXPECT_FALSE(CursorShowing());
  ASSERT_TRUE(Release());
  EXPECT_TRUE(CursorShowing());
  const POINT back = CursorNow();
  EXPECT_EQ(back.x, c.X);
  EXPECT_EQ(back.y, c.Y);
  ASSERT_FALSE(Log.empty());
  EXPECT_EQ(Log.back(), "release -45");
}

TEST_F(KnobWindow, CtrlDragIsFineAndPassesThePause) {
  Wheel->SetValue(-1);
  const TPoint c = Centre();
  ASSERT_TRUE(MoveTo(c.X, c.Y));
  ASSERT_TRUE(SendKey(VK_CONTROL, true));
  Pump();
  ASSERT_TRUE(Press());
  ASSERT_TRUE(Wheel->IgnoringPauses());
  ASSERT_TRUE(MoveTo(c.X, c.Y - 16));
  EXPECT_EQ(Wheel->Value(), 1);  // 16 fine pixels: 2 values, straight over the pause at 0
  ASSERT_TRUE(Release());
  ASSERT_TRUE(SendKey(VK_CONTROL, false));
  Pump();
  // One move jumps from -1 to 1, so there is a single change entry and none for 0.
  EXPECT_EQ(Log, (TLog{"change 1", "release 1"}));
}

TEST_F(KnobWindow, OneWheelNotchStepsAndReleases) {
  Wheel->SetValue(-60);
  // Windows sends wheel messages to the focused window. The root then routes them to the control
  // under the pointer, so both focus and position matter.
  Root->SetFocus();
  ASSERT_TRUE(AppPumpUntil([&] { return Root->Focused(); }));
  const TPoint c = Centre();
  ASSERT_TRUE(MoveTo(c.X, c.Y));
  ASSERT_TRUE(test::Wheel(120));
  AppPumpUntil([&] { return Log.size() >= 2; });
  EXPECT_EQ(Wheel->Value(), -56);  // MoveSpeed 8: 4 values a notch
  EXPECT_EQ(Log, (TLog{"change -56", "release -56"}));
}

TEST_F(KnobWindow, AltClickResetsToTheDefault) {
  Wheel->SetValue(77);
  const TPoint c = Centre();
  ASSERT_TRUE(MoveTo(c.X, c.Y));
  ASSERT_TRUE(SendKey(VK_MENU, true));
  Pump();
  ASSERT_TRUE(test::Press());
  // Both entries are awaited while the button is still down: the reset comes from the press, not
  // from letting go.
  AppPumpUntil([&] { return Log.size() >= 2; });
  ASSERT_TRUE(test::Release());
  ASSERT_TRUE(SendKey(VK_MENU, false));
  Pump();
  EXPECT_EQ(Wheel->Value(), 0);
  EXPECT_EQ(Log, (TLog{"change 0", "release 0"}));
  EXPECT_EQ(Wheel->DragState(), kDragIdle);
  EXPECT_TRUE(CursorShowing());
}

}  // namespace
}  // namespace vb
