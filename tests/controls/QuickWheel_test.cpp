// The rotary knob's interaction on the headless window side: the drag maths
// with the hidden pointer (speeds, fine motion, pauses and their dead zone),
// wheel steps, resets, click-to-set, repeat stepping, delayed change, display
// smoothing and the highlight on the animation clock.
#include "controls/QuickWheel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HiddenCursorDrag.h"
#include "forms/HeadlessTimers.h"
#include "forms/TouchTools.h"
#include "tests/controls/FedTouch.h"
#include "tests/controls/HeadlessTree.h"
#include "tests/controls/TestWheel.h"

namespace vb {
namespace {

using test::TLog;

using test::TTestWheel;

class Knob : public test::HeadlessTree {
 protected:
  // Min -128..128, default 0, MoveSpeed 8, SlowMotionDiv 4 (the balance knob).
  TTestWheel* Make(TWheelOptions options = WheelBit(wwPause)) {
    auto* w = new TTestWheel(Root, &Log);
    w->SetMin(-128);
    w->SetMax(128);
    w->SetDefaultValue(0);
    w->SetMoveSpeed(8);
    w->SetSlowMotionDiv(4);
    w->SetOptions(options);
    w->SetBounds(20, 20, 56, 56);
    w->SetParent(Root);
    return w;
  }
  // Presses on the knob's centre with keys held and moves the pointer by each of the
  // offsets (from the press point) in turn; the values after each move.
  std::vector<int32_t> Drag(TTestWheel* w, TShiftState keys, const std::vector<TPoint>& offsets,
                            bool release = true) {
    const TPoint start = At(*w, 28, 28);
    MoveTo(start);
    Sys->SetKeyboardShiftState(keys);
    Press();
    std::vector<int32_t> values;
    for (TPoint d : offsets) {
      MoveTo({start.X + d.X, start.Y + d.Y});
      values.push_back(w->Value());
    }
    if (release) Release();
    Sys->SetKeyboardShiftState(0);
    return values;
  }
  static std::vector<TPoint> Up(const std::vector<int32_t>& pixels) {
    std::vector<TPoint> out;
    for (int32_t p : pixels) out.push_back({0, -p});
    return out;
  }
  TLog Log;
};

TEST_F(Knob, DragMathsInPositionUnits) {
  TTestWheel* w = Make();
  EXPECT_EQ(w->PositionOf(-128), 0);
  EXPECT_EQ(w->PositionOf(0), 128 * 4 * 16);
  EXPECT_EQ(w->DeadZone(), 8 * 20 * 4);  // 20 pixels at MoveSpeed 8
  struct TCase {
    const char* name;
    int32_t start;
    TShiftState keys;
    std::vector<int32_t> upPixels;  // pointer travel from the press point, up positive
    std::vector<int32_t> values;
  } cases[] = {
      {"16 px up move 8 values", -60, 0, {16}, {-52}},
      {"with Ctrl 2", -60, ssCtrl, {16}, {-58}},
      {"Ctrl, 64 px", -60, ssCtrl, {64}, {-52}},
      {"down", 60, 0, {-16}, {52}},
      // The pause at 0 holds for 20 pixels once the value gets there (after 20 from -10).
      {"pause holds", -10, 0, {10, 20, 30, 39, 40, 42, 44}, {-5, 0, 0, 0, 0, 1, 2}},
      {"pause from above", 10, 0, {-20, -30, -40, -42}, {0, 0, 0, -1}},
      // Starting on the pause leaves it at once, either way.
      {"leaves down", 0, 0, {-2}, {-1}},
      {"leaves up", 0, 0, {2}, {1}},
      // Shift ignores the pause.
      {"Shift passes", -10, ssShift, {20, 22}, {0, 1}},
      // Beyond the ends nothing is banked: turning back moves at once.
      {"clamped", 120, 0, {40, 38}, {128, 127}},
  };
  for (const TCase& c : cases) {
    w->SetValue(c.start);
    std::vector<TPoint> offsets;
    for (int32_t p : c.upPixels) offsets.push_back({0, -p});
    EXPECT_EQ(Drag(w, c.keys, offsets), c.values) << c.name;
    EXPECT_EQ(w->DragState(), kDragIdle) << c.name;
  }
}

TEST_F(Knob, OtherButtonHeldIsFineMotionAndHorizontalKnobsFollowX) {
  TTestWheel* w = Make(0);
  w->SetValue(-60);
  const TPoint start = At(*w, 28, 28);
  MoveTo(start);
  Press();
  Sys->PressButton(mbRight);  // the other button joins the drag: fine motion
  MoveTo({start.X, start.Y - 16});
  EXPECT_EQ(w->Value(), -58);
  Sys->ReleaseButton(mbRight);
  Release();
  // A horizontal knob moves with the pointer's x: right is up.
  w->SetVertical(false);
  w->SetValue(-60);
  EXPECT_EQ(Drag(w, 0, {{16, 0}, {16, -30}}), (std::vector<int32_t>{-52, -52}));
}

TEST_F(Knob, PointerIsHiddenDuringTheDragAndReturnsWhereItStarted) {
  TTestWheel* w = Make(0);
  const TPoint start = At(*w, 28, 28);
  Drag(w, 0, {{0, -16}, {40, -300}}, false);
  EXPECT_TRUE(HiddenCursorDrag().Active());
  EXPECT_EQ(HiddenCursorDrag().StartPoint(), start);
  EXPECT_TRUE(w->Pressed());
  Release();
  EXPECT_FALSE(HiddenCursorDrag().Active());
  EXPECT_FALSE(w->Pressed());
  EXPECT_EQ(Sys->CursorPos(), start);
}

TEST_F(Knob, PointerWrapsAtTheMonitorEdgeWithoutLosingMotion) {
  TTestWheel* w = Make(0);
  w->SetValue(-128);
  const TPoint start = At(*w, 28, 28);
  MoveTo(start);
  Press();
  // The headless monitor is 1280 x 1024; the wrap rectangle lies 32 inside it.
  ASSERT_EQ(HiddenCursorDrag().WrapRect(), (TRect{32, 32, 1248, 992}));
  MoveTo({start.X, 30});  // 2 beyond the top: wrapped to the bottom
  EXPECT_EQ(Sys->CursorPos(), (TPoint{start.X, 990}));
  const int32_t before = w->Value();
  EXPECT_EQ(before, -128 + (start.Y - 30) / 2);
  MoveTo({start.X, 970});  // 20 more pixels up from the wrapped point
  EXPECT_EQ(w->Value(), before + 10);
  Release();
  EXPECT_EQ(Sys->CursorPos(), start);
}

TEST_F(Knob, DragNotifiesEachChangeAndReleasesOnceWhenTheValueMoved) {
  TTestWheel* w = Make(0);
  w->SetValue(-60);
  Drag(w, 0, Up({2, 4}));
  EXPECT_EQ(Log, (TLog{"change -59", "change -58", "release -58"}));
  // No change, no release; with wwNeedRelease a release all the same.
  Log.clear();
  Drag(w, 0, Up({0}));
  EXPECT_TRUE(Log.empty());
  w->SetOptions(WheelBit(wwNeedRelease));
  Drag(w, 0, Up({0}));
  EXPECT_EQ(Log, TLog{"release -58"});
}

TEST_F(Knob, WheelStepsAndStopsOnPauses) {
  TTestWheel* w = Make();
  w->SetMoveSpeed(10);
  struct TCase {
    const char* name;
    int32_t start;
    TShiftState keys;
    int32_t delta, expected;
  } cases[] = {
      {"one notch on MoveSpeed 10", -60, 0, 120, -55},
      {"backwards", -60, 0, -120, -65},
      {"Ctrl halves", -60, ssCtrl, 120, -58},
      {"Shift doubles", -60, ssShift, 120, -50},
      {"rolling across the pause stops on it", -3, 0, 120, 0},
      {"and from above", 2, 0, -120, 0},
      {"from the pause it moves on", 0, 0, 120, 5},
      {"Alt jumps to the next pause", -60, ssAlt, 120, 0},
      {"without one to the end", 10, ssAlt, 120, 128},
      {"and down to the start", -10, ssAlt, -120, -128},
      {"clamped", 126, 0, 120, 128},
  };
  MoveTo(At(*w, 28, 28));
  for (const TCase& c : cases) {
    w->SetValue(c.start);
    Log.clear();
    Sys->SetKeyboardShiftState(c.keys);
    Wheel(c.delta);
    Sys->SetKeyboardShiftState(0);
    EXPECT_EQ(w->Value(), c.expected) << c.name;
    // OnChange first, then OnRelease, one each.
    EXPECT_EQ(Log, (TLog{"change " + std::to_string(c.expected), "release " + std::to_string(c.expected)}))
        << c.name;
  }
  // A horizontal knob turns the other way.
  w->SetVertical(false);
  w->SetValue(-60);
  Wheel(120);
  EXPECT_EQ(w->Value(), -65);
}

TEST_F(Knob, WheelIsConsumedWithoutEffectWhileDragging) {
  TTestWheel* w = Make(0);
  w->SetValue(-60);
  Drag(w, 0, Up({2}), false);
  Log.clear();
  Wheel(120);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(w->Value(), -59);
  Release();
}

TEST_F(Knob, ResetsByAltClickMiddleClickAndDoubleTap) {
  TTestWheel* w = Make();
  struct TCase {
    const char* name;
    bool hasDefault;
    TMouseButton button;
    TShiftState keys;
    TLog log;
    int32_t dragState;  // while the button is still held
  } cases[] = {
      {"Alt-click", true, mbLeft, ssAlt, {"change 0", "release 0"}, kDragIdle},
      {"middle click", true, mbMiddle, 0, {"change 0", "release 0"}, kDragIdle},
      {"Alt-click without default drags", false, mbLeft, ssAlt, {}, kDragMouse},
      {"middle click without default does nothing", false, mbMiddle, 0, {}, kDragIdle},
  };
  for (const TCase& c : cases) {
    w->SetDefaultValue(c.hasDefault ? 0 : kNoDefaultValue);
    w->SetValue(50);
    Log.clear();
    MoveTo(At(*w, 28, 28));
    Sys->SetKeyboardShiftState(c.keys);
    Press(c.button);
    EXPECT_EQ(w->DragState(), c.dragState) << c.name;
    EXPECT_EQ(w->Pressed(), c.dragState != kDragIdle) << c.name;
    Release(c.button);
    Sys->SetKeyboardShiftState(0);
    EXPECT_EQ(Log, c.log) << c.name;
    EXPECT_EQ(Application().CaptureControl(), nullptr) << c.name;
    EXPECT_FALSE(HiddenCursorDrag().Active()) << c.name;
  }
}

TEST_F(Knob, RightClickSetsTheValueUnderThePointer) {
  TTestWheel* w = Make(0);
  w->SetsByClick = true;
  w->SetValue(0);
  MoveTo(At(*w, 30, 10));
  Press(mbRight);
  EXPECT_EQ(Log, (TLog{"change -98", "release -98"}));
  EXPECT_EQ(w->DragState(), kDragIdle);
  Release(mbRight);
  EXPECT_EQ(Application().CaptureControl(), nullptr);
}

TEST_F(Knob, JumpsStepsAndEndlessWrapping) {
  TTestWheel* w = Make(WheelBit(wwEndless));
  w->SetPauses({-64, 0, 64});
  struct TCase {
    int32_t start, direction, expected;
  } jumps[] = {{10, 1, 64}, {64, 1, -64}, {-64, -1, 64}, {-10, -1, -64}};
  for (const TCase& c : jumps) {
    w->SetValue(c.start);
    w->JumpToPause(c.direction);
    EXPECT_EQ(w->Value(), c.expected) << c.start << " " << c.direction;
  }
  // Endless values wrap over the 257 values of the range.
  w->SetValue(129);
  EXPECT_EQ(w->Value(), -128);
  w->SetValue(-130);
  EXPECT_EQ(w->Value(), 127);
  // An endless drag goes round: 20 px up from 120 passes 128 into the bottom of the range.
  w->SetPauses({});
  w->SetValue(120);
  EXPECT_EQ(Drag(w, 0, Up({20})), std::vector<int32_t>{-127});
  // Without pauses an endless jump does nothing.
  w->SetValue(5);
  w->JumpToPause(1);
  EXPECT_EQ(w->Value(), 5);
}

TEST_F(Knob, LoadingWithALargeRangeTurnsSmoothingOn) {
  struct TCase {
    int32_t min, max;
    bool smoothing;
  } cases[] = {{-128, 128, true}, {0, 33, true}, {0, 32, false}, {5, 10, false}};
  for (const TCase& c : cases) {
    TTestWheel w(nullptr, &Log);
    w.SetOptions(0);
    w.SetMin(c.min);
    w.SetMax(c.max);
    w.Loaded();
    EXPECT_EQ(w.HasOption(wwSmoothing), c.smoothing) << c.min << ".." << c.max;
  }
}

TEST_F(Knob, DisplaySmoothsValuesSetFromCodeButFollowsDragsAtOnce) {
  TTestWheel* w = Make(WheelBit(wwSmoothing));
  w->SetValue(0);
  while (Animations()) Frame();
  ASSERT_DOUBLE_EQ(w->DisplayPos(), 0.5);
  Log.clear();
  w->SetValue(128);
  EXPECT_EQ(w->DisplayPos(), 0.5);  // starts with the next frame
  EXPECT_EQ(Animations(), 1u);
  // Each frame covers the factor F of what is left.
  const double f = SmoothingFactor();
  Frame();
  EXPECT_NEAR(w->DisplayPos(), 0.5 + 0.5 * f, 1e-12);
  int frames = 1;
  while (Animations() && frames < 1000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(w->DisplayPos(), 1.0);
  EXPECT_GT(frames, 5);
  EXPECT_TRUE(Log.empty());  // code sets are silent, smoothed or not
  // A drag shows its value at once.
  w->SetValue(-60);
  while (Animations()) Frame();
  Drag(w, 0, Up({16}), false);
  EXPECT_DOUBLE_EQ(w->DisplayPos(), (-52 + 128) / 256.0);
  EXPECT_FALSE(w->SmoothingAnimating());
  Release();
  // With wwUpdateOnSmooth every smoothed step raises OnChange.
  w->SetOptions(WheelBit(wwSmoothing) | WheelBit(wwUpdateOnSmooth));
  Log.clear();
  w->SetValue(0);
  Frame();
  Frame();
  EXPECT_EQ(Log, (TLog{"change 0", "change 0"}));
}

TEST_F(Knob, HighlightFollowsPressAndHoverOnTheClock) {
  TTestWheel* w = Make(0);
  // FX_OnPress: pressing raises it, releasing lets it fall.
  MoveTo(At(*w, 28, 28));
  Press();
  EXPECT_TRUE(w->FXTarget());
  int rise = 0;
  while (w->FXLevel() < 1.0f && rise < 500) {
    Frame();
    ++rise;
  }
  EXPECT_EQ(w->FXLevel(), 1.0f);
  Release();
  EXPECT_FALSE(w->FXTarget());
  int fall = 0;
  while (w->FXLevel() > 0.0f && fall < 500) {
    Frame();
    ++fall;
  }
  EXPECT_EQ(w->FXLevel(), 0.0f);
  // 0.01^(t / 300) reaches 1 - 1/2048 after about 1.65 x 300 ms, the fall 1.65 x 900 ms.
  EXPECT_NEAR(rise * 16, 1.65 * 300, 40);
  EXPECT_NEAR(fall * 16, 1.65 * 900, 40);
  EXPECT_EQ(Animations(), 0u);
  // FX_OnOver: entering the knob is enough; leaving ends it.
  w->SetFXWhen(FX_OnOver);
  MoveTo(At(*Root, 5, 5));
  MoveTo(At(*w, 28, 28));
  EXPECT_TRUE(w->Hovering());
  EXPECT_TRUE(w->FXTarget());
  MoveTo(At(*Root, 5, 5));
  EXPECT_FALSE(w->FXTarget());
  // wwShowDisabled: no highlight at all.
  w->SetOptions(WheelBit(wwShowDisabled));
  MoveTo(At(*w, 28, 28));
  EXPECT_FALSE(w->FXTarget());
}

TEST_F(Knob, DestroyedMidDragEndsItAndLeavesNothingOnTheClock) {
  TTestWheel* w = Make(WheelBit(wwSmoothing));
  w->SetValue(100);  // smoothing runs
  const TPoint start = At(*w, 28, 28);
  Drag(w, 0, Up({4}), false);  // the highlight runs, the drag is active
  ASSERT_GE(Animations(), 1u);
  ASSERT_TRUE(HiddenCursorDrag().Active());
  Log.clear();
  Free(w);
  EXPECT_FALSE(HiddenCursorDrag().Active());
  EXPECT_EQ(Sys->CursorPos(), start);
  EXPECT_EQ(Animations(), 0u);
  Frame();
  Release();
}

TEST_F(Knob, ShiftDragHidesThePauseMarksUntilTheRelease) {
  TTestWheel* w = Make();
  EXPECT_EQ(w->PauseMarkState(), 2);
  w->SetValue(-10);
  Drag(w, ssShift, Up({4}), false);
  EXPECT_TRUE(w->IgnoringPauses());
  EXPECT_EQ(w->PauseMarkState(), 1);
  Release();
  EXPECT_EQ(w->PauseMarkState(), 2);
  w->SetPauses({});
  EXPECT_EQ(w->PauseMarkState(), 0);
}

class KnobTouch : public test::TFedTouchFixture<Knob> {};

TEST_F(KnobTouch, TouchDragMovesTwiceAsFarPerPixelAndReleasesAtTheEnd) {
  TTestWheel* w = Make(0);
  w->SetValue(-60);
  Touch(*w, kTouchDown | kTouchPrimary, 28, 28);
  EXPECT_EQ(w->DragState(), kDragTouch);
  EXPECT_TRUE(w->Pressed());
  Touch(*w, kTouchMove | kTouchPrimary, 28, 20);  // 8 pixels up: 16 drag pixels
  EXPECT_EQ(w->Value(), -52);
  Touch(*w, kTouchUp | kTouchPrimary, 28, 20);
  EXPECT_EQ(w->DragState(), kDragIdle);
  EXPECT_FALSE(w->Pressed());
  EXPECT_EQ(Log, (TLog{"change -52", "release -52"}));
  EXPECT_FALSE(HiddenCursorDrag().Active());
}

// Timers whose ticks the test delivers.
class KnobTimed : public Knob {
 protected:
  void SetUp() override {
    SetTimerSystem(&Timers);
    Knob::SetUp();
  }
  void TearDown() override {
    Knob::TearDown();
    FinalizeQuickTimers();
    SetTimerSystem(nullptr);
  }
  void Advance(int64_t ms) {
    Timers.Advance(ms);
    Timers.Deliver();
  }
  THeadlessTimerSystem Timers;
};

TEST_F(KnobTimed, DelayedChangeReleasesSixtyMillisecondsAfterTheLastMove) {
  TTestWheel* w = Make(WheelBit(wwDelayedChange));
  w->SetValue(-60);
  Drag(w, 0, Up({2}), false);
  Log.clear();
  Advance(40);
  MoveTo(At(*w, 28, 28 - 4));  // moves again: the 60 ms start over
  Advance(40);
  EXPECT_EQ(Log, TLog{"change -58"});
  Advance(30);
  EXPECT_EQ(Log, (TLog{"change -58", "release -58"}));
  Advance(200);  // once only
  EXPECT_EQ(Log.size(), 2u);
  Release();
}

TEST_F(KnobTimed, IncrementZonesRepeatOnTheSharedTimer) {
  TTestWheel* w = Make(WheelBit(wwIncMode));
  w->SetMin(0);
  w->SetMax(20);  // a small range: 240 ms first, then 60 ms
  w->SetMoveSpeed(16);
  w->SetValue(10);
  // 56 high: zones of 18 pixels, margins of 7; the middle has none.
  const struct {
    int32_t y, speed;
  } zones[] = {{0, 7}, {6, 1}, {17, 0}, {28, 0}, {38, 0}, {48, 0}, {49, -1}, {55, -7}};
  for (const auto& z : zones) {
    MoveTo(At(*w, 28, z.y));
    EXPECT_EQ(w->StepSpeed(), z.speed) << z.y;
  }
  MoveTo(At(*w, 28, 6));
  ASSERT_EQ(w->StepSpeed(), 1);
  Log.clear();
  Press();
  EXPECT_EQ(w->DragState(), kDragSteppingHidden);
  EXPECT_EQ(w->Value(), 11);  // one step at once
  Advance(239);
  EXPECT_EQ(w->Value(), 11);
  Advance(1);
  EXPECT_EQ(w->Value(), 12);
  Advance(60);
  EXPECT_EQ(w->Value(), 13);
  Release();
  EXPECT_EQ(Log, (TLog{"change 11", "change 12", "change 13", "release 13"}));
  Advance(500);
  EXPECT_EQ(w->Value(), 13);
}

}  // namespace
}  // namespace vb
