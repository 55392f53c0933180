// A button and a scroller in a real window (Wine with Xvfb here) under real input sent
// with SendInput: a click on a stay-down button, a drag of the scroller's knob flung
// at the end (the inertia carries the position on after the release), and an arrow
// held down that repeats first after 240 ms, then every 30 ms.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "controls/MyTransBtn.h"
#include "controls/Numb.h"
#include "tests/controls/RoutingRoot.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestWindows_win32.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

using TLog = std::vector<std::string>;

using TRootPane = test::TPaintRootPane;

class TClickCounter : public TObject {
 public:
  void Clicked(TObject*) { ++Clicks; }
  void Changed(TObject*) { Times.push_back(std::chrono::steady_clock::now()); }
  int Clicks = 0;
  std::vector<std::chrono::steady_clock::time_point> Times;
};

HWND SharedHost() {
  static HWND host = test::MakeHostWindow(L"VbButtonTestHost", 100, 100, 360, 200);
  return host;
}

// Short waits: the repeat's times are read to a few milliseconds.
bool AppPumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  return test::AppPumpUntil(done, timeoutMs, 5);
}

class ButtonWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SharedHost());
    SetForegroundWindow(SharedHost());
    test::MoveMouseTo(5, 5);
    Root = new TRootPane(nullptr);
    Root->SetBounds(10, 10, 320, 150);
    Button = new TQuickBtn(Root);
    Button->SetBounds(20, 20, 80, 24);
    Button->SetStyle(FS_Sober);
    Button->OnClick = TNotifyEvent::Bind<TClickCounter, &TClickCounter::Clicked>(&Counter);
    Button->SetParent(Root);
    Bar = new TNumBar(Root);
    Bar->SetBounds(20, 80, 280, 20);
    Bar->SetOptions(nbSlideKnob);  // arrows shown
    Bar->SetMax(1000);
    Bar->SetInertiaTime(800);
    Bar->OnChange = TNotifyEvent::Bind<TClickCounter, &TClickCounter::Changed>(&Counter);
    Bar->SetParent(Root);
    Root->SetParentWindow(SharedHost());
    ASSERT_TRUE(Root->HandleAllocated());
    UpdateWindow(static_cast<HWND>(Root->Handle()));
    Pump(50);
  }
  void TearDown() override {
    test::Release();
    Free(Root);
    Application().ProcessMessages();
  }
  void Pump(int ms = 40) {
    AppPumpUntil([] { return false; }, ms);
  }
  bool MoveTo(TPoint p, int pumpMs = 20) {
    const bool ok = test::MoveMouseTo(p.X, p.Y);
    Pump(pumpMs);
    return ok;
  }
  // The screen point of a coordinate along the scroller, in its middle.
  TPoint OnBar(int32_t c) const { return Bar->ClientToScreen({c, Bar->Height() / 2}); }

  TRootPane* Root = nullptr;
  TQuickBtn* Button = nullptr;
  TNumBar* Bar = nullptr;
  TClickCounter Counter;
};

TEST_F(ButtonWindow, AClickOnAStayDownButtonClicksOnceAndToggles) {
  ASSERT_TRUE(MoveTo(Button->ClientToScreen({40, 12})));
  ASSERT_TRUE(test::Press());
  AppPumpUntil([&] { return Button->ShownDown(); }, 1000);
  EXPECT_TRUE(Button->ShownDown());
  EXPECT_EQ(Counter.Clicks, 0);
  ASSERT_TRUE(test::Release());
  AppPumpUntil([&] { return Counter.Clicks > 0; }, 1000);
  Pump();
  EXPECT_EQ(Counter.Clicks, 1);
  EXPECT_TRUE(Button->Down());
  EXPECT_TRUE(Button->Hot());
}

TEST_F(ButtonWindow, AFlungKnobCarriesOnAfterTheRelease) {
  const int32_t grab = Bar->KnobStart() + Bar->KnobLength() / 2;
  ASSERT_TRUE(MoveTo(OnBar(grab)));
  ASSERT_TRUE(test::Press());
  AppPumpUntil([&] { return Bar->DragState() == sdKnob; }, 1000);
  ASSERT_EQ(Bar->DragState(), sdKnob);
  // A quick pull to the right, 8 pixels every 30 ms, let go while still moving.
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(MoveTo(OnBar(grab + 8 * i), 30));
  const int32_t dragged = Bar->Position();
  EXPECT_GT(dragged, 0);
  ASSERT_TRUE(test::Release());
  AppPumpUntil([&] { return Bar->DragState() == sdNone; }, 1000);
  EXPECT_GT(Bar->ReleaseVelocity(), 0);
  EXPECT_TRUE(Bar->InertiaRunning());
  const int32_t released = Bar->Position();
  Pump(300);
  EXPECT_GT(Bar->Position(), released);  // it went on without the pointer
  AppPumpUntil([&] { return !Bar->InertiaRunning(); }, 5000);
  EXPECT_FALSE(Bar->InertiaRunning());
}

TEST_F(ButtonWindow, AnArrowHeldDownRepeatsAtItsIntervals) {
  TQuickScrollerBtn* arrow = Bar->Arrow(1);
  ASSERT_NE(arrow, nullptr);
  ASSERT_TRUE(MoveTo(arrow->ClientToScreen({arrow->Width() / 2, arrow->Height() / 2})));
  Counter.Times.clear();
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::Press());
  Pump(700);
  ASSERT_TRUE(test::Release());
  Pump(100);
  const size_t steps = Counter.Times.size();
  EXPECT_EQ(Bar->Position(), int32_t(steps));
  ASSERT_GE(steps, 6u);
  using ms = std::chrono::duration<double, std::milli>;
  // One step at once, the next after 240 ms, then every 30 ms.
  EXPECT_LT(ms(Counter.Times[0] - pressed).count(), 120);
  const double first = ms(Counter.Times[1] - Counter.Times[0]).count();
  EXPECT_GT(first, 200);
  EXPECT_LT(first, 360);
  std::vector<double> gaps;
  for (size_t i = 2; i < steps; ++i) gaps.push_back(ms(Counter.Times[i] - Counter.Times[i - 1]).count());
  std::sort(gaps.begin(), gaps.end());
  const double median = gaps[gaps.size() / 2];
  EXPECT_GT(median, 20);
  EXPECT_LT(median, 50);
  // Nothing more after the release.
  const int32_t after = Bar->Position();
  Pump(150);
  EXPECT_EQ(Bar->Position(), after);
}

}  // namespace
}  // namespace vb
