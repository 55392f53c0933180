// The scroller on the headless window side: the position rule with selections and wrap,
// the knob length, drags of the knob and of the selection's edges, the release samples
// that make a fling, the wheel and key rules, smoothing, the elastic display, the arrows'
// repeat on the shared timer, and the popup menu's scroll-bar knob.
#include "controls/QuickScroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/Numb.h"
#include "forms/AnimationClock.h"
#include "forms/HeadlessTimers.h"
#include "forms/QuickTimers.h"
#include "tests/controls/HeadlessTree.h"

namespace vb {
namespace {

using test::TLog;

constexpr uint16_t kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25,
                   kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D;

// A scroller on a clock the test sets, logging its notifications.
class TTestScroller : public TNumBar {
 public:
  TTestScroller(TComponent* owner, TLog* log) : TNumBar(owner), Log(log) {
    OnChange = TNotifyEvent::Bind<TTestScroller, &TTestScroller::Changed>(this);
    OnRelease = TNotifyEvent::Bind<TTestScroller, &TTestScroller::Released>(this);
  }
  double NowMs() const override { return Now; }
  void Changed(TObject*) { Log->push_back("change " + Text(TQuickScroller::Position())); }
  void Released(TObject*) { Log->push_back("release " + Text(TQuickScroller::Position())); }
  static std::string Text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  double Now = 0;
  TLog* Log;
};

class Scroller : public test::HeadlessTree {
 protected:
  TTestScroller* Make(TNumBarOptions options = nbHideArrows | nbSlideKnob,
                      TRect bounds = Bounds(10, 10, 170, 17)) {
    auto* s = new TTestScroller(Root, &Log);
    s->SetOptions(options);
    s->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    s->SetParent(Root);
    Pump();
    return s;
  }
  // The screen point of a coordinate along a horizontal scroller, in its middle.
  TPoint Along(TQuickScroller& s, int32_t c) { return At(s, c, s.Height() / 2); }
  TLog Log;
};

TEST_F(Scroller, PositionRuleWithASelectionAndWrap) {
  const struct {
    TNumBarOptions options;
    double set, position, length;
  } cases[] = {
      {nbCanSelect | nbEndless, 95, 0, 10},   // beyond Max - SelLength wraps to Min
      {nbCanSelect | nbEndless, -1, 90, 10},  // below Min wraps to the top
      {nbCanSelect, 95, 90, 10},
      {nbCanSelect, -5, 0, 10},
      {0, 95, 95, 0},  // without nbCanSelect the length stays 0
      {nbInteger, 41.6, 42, 0},
  };
  for (const auto& c : cases) {
    TTestScroller* s = Make(c.options);
    s->SetSelLength(10);
    s->TQuickScroller::SetPosition(c.set);
    EXPECT_EQ(s->TQuickScroller::Position(), c.position) << c.options << " " << c.set;
    EXPECT_EQ(s->SelLength(), c.length) << c.options;
    Free(s);
  }
}

TEST_F(Scroller, KnobLengthFollowsTheRangeWithinItsLimits) {
  // 170 wide, no arrows, line width 1: the knob may use w = 170.
  const struct {
    TNumBarOptions options;
    int32_t max;
    int32_t length;
  } cases[] = {
      {0, 100, 22},                // 170 / 101 rounds to 2: at least min(22, 113)
      {0, 4, 34},                  // 170 / 5
      {nb1To1KnobWidth, 100, 70},  // 170 - 100
      {nbSnapKnobWidth, 4, 33},    // in steps of 3
  };
  for (const auto& c : cases) {
    TTestScroller* s = Make(c.options | nbHideArrows);
    s->SetMax(c.max);
    EXPECT_EQ(s->KnobLength(), c.length) << c.options << " " << c.max;
    EXPECT_TRUE(s->KnobShown());
    Free(s);
  }
  // A short track: at most two thirds of it, but never below 11 (and never beyond w).
  const struct { int32_t width, length; } shortTracks[] = {{20, 13}, {15, 11}, {9, 9}};
  for (const auto& t : shortTracks) {
    TTestScroller* s = Make(nbHideArrows, Bounds(10, 10, t.width, 17));
    EXPECT_EQ(s->KnobLength(), t.length) << t.width;
    EXPECT_EQ(s->KnobShown(), t.width >= 11) << t.width;
    Free(s);
  }
  TTestScroller* s = Make();
  s->SetEnabled(false);
  s->PlaceKnob();
  EXPECT_FALSE(s->KnobShown());
}

TEST_F(Scroller, DraggingTheKnobFollowsThePointer) {
  TTestScroller* s = Make();
  const int32_t grabAt = s->KnobStart() + 5;
  MoveTo(Along(*s, grabAt));
  Press();
  EXPECT_EQ(s->DragState(), sdKnob);
  EXPECT_TRUE(s->Knob()->KnobPressed());
  MoveTo(Along(*s, grabAt + 37));  // 37 of the 170 - 22 = 148 pixels of room: a quarter
  EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), 25);
  EXPECT_EQ(s->KnobStart(), 37);
  Release();
  EXPECT_EQ(s->DragState(), sdNone);
  EXPECT_FALSE(s->Knob()->KnobPressed());
  EXPECT_EQ(Log, (TLog{"change 25", "release 25"}));
}

// The release velocity from the drag samples: the displacement since the older sample over
// the effective time E, times the frame period.
TEST_F(Scroller, ReleaseSamplesDecideTheFling) {
  const struct {
    double releaseAt;  // ms after the first sample
    double effective;  // E, 0 for no fling
  } cases[] = {{100, 400}, {40, 40}, {60, 80}, {23, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.releaseAt);
    TTestScroller* s = Make();
    s->SetInertiaTime(500);
    const int32_t grabAt = s->KnobStart() + 5;
    MoveTo(Along(*s, grabAt));
    Press();
    s->Now = 0;
    MoveTo(Along(*s, grabAt + 10));  // the first sample, older and newer
    const double first = s->TQuickScroller::Position();
    s->Now = c.releaseAt < 24 ? 3 : 30;  // sampled 30 ms later; 3 ms is too soon to sample
    MoveTo(Along(*s, grabAt + 40));
    const double last = s->TQuickScroller::Position();
    ASSERT_GT(last, first);
    s->Now = c.releaseAt;
    Release();
    if (c.effective == 0) {
      EXPECT_EQ(s->ReleaseVelocity(), 0);
      EXPECT_FALSE(s->InertiaRunning());
    } else {
      EXPECT_DOUBLE_EQ(s->ReleaseVelocity(), (last - first) / c.effective * FramePeriod());
      EXPECT_TRUE(s->InertiaRunning());
    }
    Free(s);
  }
  EXPECT_DOUBLE_EQ(ReleaseTime(100), 400);
  EXPECT_DOUBLE_EQ(ReleaseTime(50), 50);
}

TEST_F(Scroller, AFlingCarriesOnAfterTheReleaseAndSettles) {
  TTestScroller* s = Make();
  s->SetInertiaTime(300);
  const int32_t grabAt = s->KnobStart() + 5;
  MoveTo(Along(*s, grabAt));
  Press();
  MoveTo(Along(*s, grabAt + 5));
  s->Now = 30;
  MoveTo(Along(*s, grabAt + 35));
  s->Now = 60;
  Release();
  const double v0 = s->ReleaseVelocity();
  ASSERT_GT(v0, 0);
  // The first step ran at once: one frame of decay, one step of travel.
  const double atRelease = s->TQuickScroller::Position();
  Frame(16);
  EXPECT_GT(s->TQuickScroller::Position(), atRelease);
  for (int i = 0; i < 200 && s->InertiaRunning(); ++i) Frame(16);
  EXPECT_FALSE(s->InertiaRunning());
  EXPECT_EQ(Animations(), 0u);
  // A press stops a fling at once.
  MoveTo(Along(*s, s->KnobStart() + 5));
  Press();
  MoveTo(Along(*s, s->KnobStart() - 25));
  s->Now = 90;
  MoveTo(Along(*s, s->KnobStart() - 5));
  s->Now = 120;
  Release();
  ASSERT_TRUE(s->InertiaRunning());
  MoveTo(Along(*s, 160));
  Press();
  EXPECT_FALSE(s->InertiaRunning());
  Release();
}

TEST_F(Scroller, WheelStepsLinesOrOneLinePerEvent) {
  const struct {
    double lineSize;
    int32_t delta;
    double to;
  } cases[] = {
      {1, 120, 47},                 // 120 x 3 lines / 120: three lines, backwards for a positive delta
      {1, -120, 53},  {1, 40, 49},  // a fraction of a notch moves a fraction
      {10, 120, 40},                // 10 >= 100 / 16: one line per event
      {10, -240, 60},
  };
  for (const auto& c : cases) {
    TTestScroller* s = Make();
    s->TQuickScroller::SetLineSize(c.lineSize);
    s->TQuickScroller::SetPosition(50);
    Log.clear();
    MoveTo(Along(*s, 80));
    Wheel(c.delta);
    EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), c.to) << c.lineSize << " " << c.delta;
    EXPECT_EQ(Log.back(), "release " + TTestScroller::Text(c.to));
    Free(s);
  }
}

TEST_F(Scroller, DraggingTheSelectionsStartPastItsEndKeepsSelMinAtTheAnchor) {
  TTestScroller* s = Make(nbCanSelect | nbHideArrows | nbSlideKnob);
  s->SetSelMin(10);
  s->TQuickScroller::SetPosition(40);
  s->SetSelLength(20);
  ASSERT_EQ(s->SelLength(), 20);
  MoveTo(Along(*s, s->KnobStart() + 1));  // the start edge
  Press();
  EXPECT_EQ(s->DragState(), sdSelStart);
  EXPECT_EQ(s->Anchor(), 60);
  MoveTo(Along(*s, 165));  // far past the end
  EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), 50);
  EXPECT_DOUBLE_EQ(s->SelLength(), 10);
  Release();
  // The end edge moves the end against the start.
  MoveTo(Along(*s, s->KnobStart() + s->KnobLength() - 1));
  Press();
  EXPECT_EQ(s->DragState(), sdSelEnd);
  MoveTo(Along(*s, 2));
  EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), 50);
  EXPECT_DOUBLE_EQ(s->SelLength(), 10);
  Release();
}

TEST_F(Scroller, KeysMoveAlongEitherOrientationButUpAndDownDoNot) {
  for (TScrollerOrientation o : {trHorizontal, trVertical}) {
    SCOPED_TRACE(int(o));
    TTestScroller* s =
        Make(nbHideArrows, o == trVertical ? Bounds(10, 10, 17, 100) : Bounds(10, 10, 170, 17));
    s->SetOrientation(o);
    s->TQuickScroller::SetLineSize(2);
    s->TQuickScroller::SetPosition(50);
    const struct {
      uint16_t key;
      bool taken;
      double to;
    } keys[] = {{kVkUp, false, 50},  {kVkDown, false, 50}, {kVkRight, true, 52},
                {kVkLeft, true, 50}, {kVkNext, true, 60},  {kVkPrior, true, 50},
                {kVkEnd, true, 100}, {kVkHome, true, 0},   {kVkInsert, true, 50}};
    for (const auto& k : keys) {
      Log.clear();
      EXPECT_EQ(s->KeyDown(k.key), k.taken) << k.key;
      EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), k.to) << k.key;
      EXPECT_EQ(s->KeyHeld(), k.taken);
      EXPECT_EQ(s->KeyUp(k.key), k.taken);
      if (k.taken) {
        EXPECT_EQ(Log.back(), "release " + TTestScroller::Text(k.to));
      }
    }
    // The same through the window's key messages.
    const int64_t before = s->Position();
    s->Perform(WM_KEYDOWN, kVkDown, 0);
    EXPECT_EQ(s->Position(), before);
    s->Perform(WM_KEYDOWN, kVkRight, 0);
    EXPECT_EQ(s->Position(), before + 2);
    s->Perform(WM_KEYUP, kVkRight, 0);
    EXPECT_FALSE(s->KeyHeld());
    Free(s);
  }
}

TEST_F(Scroller, ElasticPositionsAreShownRubberBanded) {
  EXPECT_NEAR(ElasticDisplay(0, 0, 10, 90, 100), 10 - std::atan(4.0) * 1.25, 1e-12);
  EXPECT_NEAR(ElasticDisplay(0, 0, 10, 90, 100), 8.34, 0.005);
  EXPECT_NEAR(ElasticDisplay(100, 0, 10, 90, 100), 90 + std::atan(4.0) * 1.25, 1e-12);
  EXPECT_EQ(ElasticDisplay(50, 0, 10, 90, 100), 50);
  TTestScroller* s = Make(nbElastic | nbHideArrows);
  s->SetMoveRange(10, 100);
  s->TQuickScroller::SetPosition(0);
  EXPECT_EQ(s->TQuickScroller::Position(), 0);
  EXPECT_NEAR(s->ShownPosition(), 8.3427, 1e-4);
  // The end of a gesture springs back into the move range.
  s->Release();
  EXPECT_EQ(s->TQuickScroller::Position(), 10);
}

TEST_F(Scroller, AutoElasticWidensTheRangeBy300ScaledPixels) {
  TTestScroller* s = Make(nbAutoElastic | nbElastic | nbHideArrows);
  s->TQuickScroller::SetRange(0, 100);
  EXPECT_EQ(s->TQuickScroller::Min(), -300);
  EXPECT_EQ(s->TQuickScroller::Max(), 400);
  EXPECT_EQ(s->TQuickScroller::MoveMin(), 0);
  EXPECT_EQ(s->TQuickScroller::MoveMax(), 100);
  s->TQuickScroller::SetPosition(-50);
  EXPECT_EQ(s->TQuickScroller::Position(), -50);  // can be pulled beyond ...
  s->Release();
  EXPECT_EQ(s->TQuickScroller::Position(), 0);  // ... and springs back
}

TEST_F(Scroller, SmoothedMovesFollowThroughTheDecayFilterAndNotifyPerStep) {
  TTestScroller* s = Make();
  s->SetSmoothingTime(200);
  s->TQuickScroller::SetPosition(10);
  Log.clear();
  s->ScrollTo(60, 0, true, stAnimate);
  EXPECT_EQ(s->TQuickScroller::Position(), 60);
  EXPECT_TRUE(s->Smoothing());
  EXPECT_EQ(s->DisplayPosition(), 10);
  EXPECT_TRUE(Log.empty());  // the smoothing raises the changes
  Frame(16);
  const double one = s->DisplayPosition();
  EXPECT_GT(one, 10);
  EXPECT_LT(one, 60);
  EXPECT_EQ(Log.size(), 1u);
  int frames = 1;
  while (Animations() && frames < 500) {
    Frame(16);
    ++frames;
  }
  EXPECT_FALSE(s->Smoothing());
  EXPECT_EQ(s->DisplayPosition(), 60);
  EXPECT_EQ(int(Log.size()), frames);
  // A move without the animation flag snaps a running smoothing.
  s->ScrollTo(20, 0, true, stAnimate);
  ASSERT_TRUE(s->Smoothing());
  s->ScrollTo(30, 0, false, 0);
  EXPECT_FALSE(s->Smoothing());
  EXPECT_EQ(Animations(), 0u);
}

TEST_F(Scroller, ScrollToFlags) {
  TTestScroller* s = Make();
  s->SetMoveRange(20, 80);
  Log.clear();
  s->ScrollTo(95, 0, true, stMoveRange | stRelease);
  EXPECT_EQ(s->TQuickScroller::Position(), 80);
  EXPECT_EQ(Log, (TLog{"change 80", "release 80"}));
  Log.clear();
  s->ScrollTo(80, 0, true, 0);  // nothing changes: nothing is said
  EXPECT_TRUE(Log.empty());
}

// Timers whose ticks the test delivers.
class ScrollerTimed : public Scroller {
 protected:
  void SetUp() override {
    SetTimerSystem(&Timers);
    Scroller::SetUp();
  }
  void TearDown() override {
    Scroller::TearDown();
    FinalizeQuickTimers();
    SetTimerSystem(nullptr);
  }
  void Advance(int64_t ms) {
    Timers.Advance(ms);
    Timers.Deliver();
  }
  THeadlessTimerSystem Timers;
};

TEST_F(ScrollerTimed, AnArrowHeldDownRepeatsAfter240AndThenEvery30Milliseconds) {
  TTestScroller* s = Make(nbSlideKnob);  // arrows shown
  ASSERT_NE(s->Arrow(1), nullptr);
  EXPECT_EQ(s->Arrow(0)->StepFactor(), -1);
  EXPECT_EQ(s->Arrow(1)->StepFactor(), 1);
  EXPECT_EQ(s->Arrow(1)->Width(), 23);
  s->TQuickScroller::SetPosition(50);
  Log.clear();
  MoveTo(At(*s->Arrow(1), 10, 8));
  Press();
  EXPECT_EQ(s->Position(), 51);  // one step at once
  Advance(239);
  EXPECT_EQ(s->Position(), 51);
  Advance(1);
  EXPECT_EQ(s->Position(), 52);
  Advance(29);
  EXPECT_EQ(s->Position(), 52);
  Advance(1);
  EXPECT_EQ(s->Position(), 53);
  for (int i = 0; i < 3; ++i) Advance(30);
  EXPECT_EQ(s->Position(), 56);
  Release();
  Advance(200);
  EXPECT_EQ(s->Position(), 56);
  EXPECT_EQ(Log.back(), "release 56");
  // The first arrow steps the other way; nbReversed turns both round.
  MoveTo(At(*s->Arrow(0), 10, 8));
  Press();
  Release();
  EXPECT_EQ(s->Position(), 55);
  s->SetOptions(s->Options() | nbReversed);
  Press();
  Release();
  EXPECT_EQ(s->Position(), 56);
}

TEST_F(Scroller, ThePopupMenusScrollBarKnobIsAQuarterOfTheTrackPlusTwo) {
  struct TMenuHandler {
    TNumBar* Bar = nullptr;
    void SetKnobWidth(TObject*, int32_t& width) { width = MenuScrollKnobWidth(Bar->TrackLength()); }
  } handler;
  // The menu window's scroll bar: 171 x 17, arrows 23 wide.
  TTestScroller* s = Make(nbInteger | nbElastic | nbAutoElastic | nbSlideKnob | nbUpdateOnChange |
                              nbPaint_Arrows | nbPaint_Handle,
                          Bounds(0, 50, 171, 17));
  handler.Bar = s;
  s->OnSetKnobWidth = TKnobWidthEvent::Bind<TMenuHandler, &TMenuHandler::SetKnobWidth>(&handler);
  s->SetMax(100);
  s->SetLineSize(50);
  s->SetPageSize(100);
  s->SetMoveRange(0, 5);
  EXPECT_EQ(s->TrackLength(), 171 - 2 * 23 - 2);
  EXPECT_EQ(s->KnobLength(), 123 / 4 + 2);
  s->SetBounds(0, 50, 700, 17);  // a long track: at most 128
  EXPECT_EQ(s->KnobLength(), 128);
  EXPECT_EQ(MenuScrollKnobWidth(400), 102);
  EXPECT_EQ(MenuScrollKnobWidth(600), 128);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST_F(Scroller, APanWithTheRightButtonMovesBothLinkedScrollers) {
  TTestScroller* h = Make(nbHideArrows, Bounds(10, 10, 170, 17));
  TTestScroller* v = Make(nbHideArrows, Bounds(10, 40, 17, 70));
  v->SetOrientation(trVertical);
  h->SetLinkedScroller(v);
  h->TQuickScroller::SetPosition(50);
  v->TQuickScroller::SetPosition(50);
  MoveTo(Along(*h, 100));
  Press(mbRight);
  EXPECT_EQ(h->DragState(), sdPan);
  MoveTo(Along(*h, 90));  // 10 to the left: the own anchor goes back by 10
  const TPoint p = Along(*h, 90);
  MoveTo({p.X, p.Y + 4});  // 4 down: the linked one moves by +4
  EXPECT_DOUBLE_EQ(h->TQuickScroller::Position(), 40);
  EXPECT_DOUBLE_EQ(v->TQuickScroller::Position(), 54);
  Log.clear();
  Release(mbRight);
  EXPECT_EQ(h->DragState(), sdNone);
  EXPECT_EQ(Log, (TLog{"release 54", "release 40"}));  // the linked one first
}

TEST_F(Scroller, APanWithoutALinkZoomsTheSelection) {
  TTestScroller* s = Make(nbCanSelect | nbHideArrows);
  s->SetMoveSpeed(1.0f / 8);
  s->SetSelMin(4);
  s->TQuickScroller::SetPosition(40);
  s->SetSelLength(20);
  MoveTo(Along(*s, 100));
  Press(mbMiddle);
  EXPECT_EQ(s->Anchor(), 50);  // the selection's centre
  const TPoint p = Along(*s, 100);
  MoveTo({p.X, p.Y + 8});  // 8 down: zoom count 8 x 1/8, twice the length about the anchor
  EXPECT_DOUBLE_EQ(s->SelLength(), 40);
  EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), 30);
  MoveTo({p.X, p.Y - 24});  // 32 up (at most 32 a move): an eighth, but never below SelMin
  EXPECT_DOUBLE_EQ(s->SelLength(), 4);
  EXPECT_DOUBLE_EQ(s->TQuickScroller::Position(), 48);
  Release(mbMiddle);
}

TEST_F(Scroller, PagesSnapAtTheEndOfAGesture) {
  TTestScroller* s = Make(nbSnapToPage | nbHideArrows);
  s->TQuickScroller::SetPageSize(25);
  s->TQuickScroller::SetPosition(37);
  s->Release();
  EXPECT_EQ(s->TQuickScroller::Position(), 25);
  s->TQuickScroller::SetPosition(38);
  s->Release();
  EXPECT_EQ(s->TQuickScroller::Position(), 50);
}

TEST_F(Scroller, AReversedDragMovesAgainstThePointerByWholePixels) {
  TTestScroller* s = Make(nbReversed | nbHideArrows | nbSlideKnob);
  s->TQuickScroller::SetPosition(50);
  const int32_t grab = s->KnobStart() + 5;
  MoveTo(Along(*s, grab));
  Press();
  // The count runs from the press coordinate with the grab offset (1 - 5 = -4) in it.
  MoveTo(Along(*s, grab + 7));
  EXPECT_EQ(s->TQuickScroller::Position(), 47);
  MoveTo(Along(*s, grab + 2));
  EXPECT_EQ(s->TQuickScroller::Position(), 52);
  Release();
}

TEST_F(ScrollerTimed, IncrementalScrollHandsATrackPressToTheArrowThatRepeats) {
  TTestScroller* s = Make(nbIncrementalScroll | nbSlideKnob | nbHideArrows);
  s->TQuickScroller::SetPosition(50);
  MoveTo(Along(*s, 160));  // on the track after the knob
  Press();
  EXPECT_EQ(s->DragState(), sdKnob);
  MoveTo(Along(*s, 161));
  EXPECT_EQ(s->DragState(), sdNone);             // handed over
  EXPECT_EQ(s->TQuickScroller::Position(), 51);  // the second arrow's first step
  Advance(240);
  EXPECT_EQ(s->TQuickScroller::Position(), 52);
  Release();
  Advance(100);
  EXPECT_EQ(s->TQuickScroller::Position(), 52);
}

TEST_F(Scroller, ThePointerOverTheScrollerMakesItsKnobHot) {
  TTestScroller* s = Make();
  EXPECT_FALSE(s->Knob()->Hot());
  MoveTo(Along(*s, 100));
  EXPECT_TRUE(s->Knob()->Hot());
  MoveTo(At(*Root, 190, 110));
  EXPECT_FALSE(s->Knob()->Hot());
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST_F(Scroller, OnPaintKnobReplacesTheKnobsDrawing) {
  struct TPainter {
    void PaintKnob(TObject*, TDIB& s, const TRect& r, bool& handled) {
      s.FillRect(r, 0xFFFF0000);
      handled = true;
      ++Calls;
    }
    int Calls = 0;
  } painter;
  TTestScroller* s = Make(nbHideArrows, Bounds(0, 0, 170, 17));
  s->SetStyle(ssSimpleOpaque);
  s->OnPaintKnob = TPaintKnobEvent::Bind<TPainter, &TPainter::PaintKnob>(&painter);
  s->TQuickScroller::SetPosition(50);
  TDIB surface(Root->Width(), Root->Height(), 32);
  PaintControlTo(*Root, surface, 0, 0);
  EXPECT_GE(painter.Calls, 1);
  const TRect k = s->KnobRect();
  EXPECT_EQ(surface.ReadPixel((k.Left + k.Right) / 2, 8), 0xFFFF0000u);
  EXPECT_NE(surface.ReadPixel(k.Left - 3, 8), 0xFFFF0000u);
  EXPECT_EQ(k.Left, s->KnobStart());
  EXPECT_EQ(k.Width(), s->KnobLength());
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST_F(Scroller, ANegativeSmoothingTimeSmoothsTheSelectionLengthToo) {
  TTestScroller* s = Make(nbCanSelect | nbHideArrows);
  s->SetSmoothingTime(-200);
  s->ScrollTo(20, 10, false, 0);
  s->ScrollTo(20, 40, true, stAnimate);  // only the length changes: still smoothed
  EXPECT_TRUE(s->Smoothing());
  EXPECT_EQ(s->DisplaySelLength(), 10);
  Frame(16);
  EXPECT_GT(s->DisplaySelLength(), 10);
  EXPECT_LT(s->DisplaySelLength(), 40);
  for (int i = 0; i < 500 && Animations(); ++i) Frame(16);
  EXPECT_EQ(s->DisplaySelLength(), 40);
  // A positive time smooths the position only: the new length is shown at once.
  s->SetSmoothingTime(200);
  s->ScrollTo(30, 20, true, stAnimate);
  EXPECT_TRUE(s->Smoothing());
  EXPECT_EQ(s->DisplayPosition(), 20);
  EXPECT_EQ(s->DisplaySelLength(), 20);
  // A change of the length alone snaps a running smoothing.
  s->ScrollTo(30, 25, true, stAnimate);
  EXPECT_FALSE(s->Smoothing());
  EXPECT_EQ(s->DisplayPosition(), 30);
}

}  // namespace
}  // namespace vb
