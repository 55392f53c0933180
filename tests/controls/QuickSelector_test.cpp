// The grid selectors on the headless window side: values clamped and wrapped,
// the cells of a grid in both orders, clicks, toggles, sliding, the wheel,
// resets, per-cell hints and the highlight fading on the animation clock.
#include "controls/QuickSelector.h"

#include <gtest/gtest.h>

#include <optional>

#include "forms/QuickDispMetrics.h"
#include "tests/controls/HeadlessTree.h"

namespace vb {
namespace {

using test::TLog;

// A grid selector that logs its notifications in order.
class TLoggedSelector : public TPaintBoxSelector {
 public:
  TLoggedSelector(TComponent* owner, TLog* log) : TPaintBoxSelector(owner), Log(log) {
    OnChange = TNotifyEvent::Bind<TLoggedSelector, &TLoggedSelector::Change>(this);
    OnRelease = TNotifyEvent::Bind<TLoggedSelector, &TLoggedSelector::Release>(this);
  }
  void Change(TObject*) { Log->push_back("change " + std::to_string(Value())); }
  void Release(TObject*) { Log->push_back("release " + std::to_string(Value())); }
  TLog* Log;
};

class Selector : public test::HeadlessTree {
 protected:
  TLoggedSelector* Make(TRect bounds, int32_t cols, int32_t rows, TSelectorOptions options = 0) {
    auto* s = new TLoggedSelector(Root, &Log);
    s->SetNumCols(cols);
    s->SetNumRows(rows);
    s->SetOptions(options);
    s->SetBoundsRect(bounds);
    s->SetParent(Root);
    return s;
  }
  TLog Log;
};

TEST_F(Selector, ValuesAreClampedOrWrappedAndCodeSetsAreSilent) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 90), 3, 3, seNoAutoMax);
  s->SetMax(8);
  struct TCase {
    TSelectorOptions options;
    int32_t set, expected;
  } cases[] = {
      {seNoAutoMax, 10, 8},
      {seNoAutoMax, -1, 0},
      {seNoAutoMax | seEndless, 10, 1},
      {seNoAutoMax | seEndless, -1, 8},
      {seNoAutoMax | seEndless, 9 * 5 + 3, 3},
      {seNoAutoMax | seEndless, -9 * 7 - 2, 7},
  };
  for (const TCase& c : cases) {
    s->SetOptions(c.options);
    s->SetValue(4);
    s->SetValue(c.set);
    EXPECT_EQ(s->Value(), c.expected) << c.set << " options " << int(c.options);
  }
  EXPECT_TRUE(Log.empty());
  // A notifying set raises OnChange once, and not when nothing changes.
  s->SetValueEx(5, true);
  s->SetValueEx(5, true);
  EXPECT_EQ(Log, TLog{"change 5"});
}

TEST_F(Selector, GridCellsInBothOrders) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 60), 3, 3);
  EXPECT_EQ(s->Max(), 8);  // 3 x 3 without seNoAutoMax
  EXPECT_EQ(s->CellWidth(), 30);
  EXPECT_EQ(s->CellHeight(), 20);
  struct TCase {
    TSelectorOptions options;
    int32_t value;
    TRect rect;
  } cases[] = {
      {0, 1, {30, 0, 60, 20}},           {0, 5, {60, 20, 90, 40}},
      {seAltOrder, 1, {0, 20, 30, 40}},  // column by column: value 1 is column 0, row 1
      {seAltOrder, 5, {30, 40, 60, 60}}, {seAltOrder | seCacheCellRect, 7, {60, 20, 90, 40}},
  };
  for (const TCase& c : cases) {
    s->SetOptions(c.options);
    EXPECT_EQ(s->CellRect(c.value), c.rect) << c.value << " options " << int(c.options);
    // The cell under the rectangle's middle is the same value, with or without a cache.
    EXPECT_EQ(s->CellAt((c.rect.Left + c.rect.Right) / 2, (c.rect.Top + c.rect.Bottom) / 2), c.value);
  }
  // Cells that divide the control exactly.
  s->SetOptions(seMustFit);
  s->SetBounds(0, 0, 100, 50);
  EXPECT_EQ(s->CellRect(1), (TRect{33, 0, 67, 17}));
  EXPECT_EQ(s->CellRect(8), (TRect{67, 33, 100, 50}));
  EXPECT_EQ(s->CellAt(66, 16), 1);
  EXPECT_EQ(s->CellAt(67, 17), 5);
}

TEST_F(Selector, ClicksSelectTwoValuesToggleAndTheMiddleButtonResets) {
  TLoggedSelector* grid = Make(Bounds(0, 0, 90, 90), 3, 3);
  Click(At(*grid, 45, 75));  // column 1, row 2
  EXPECT_EQ(grid->Value(), 7);
  EXPECT_EQ(Log, TLog{"change 7"});
  // The middle button without a default value is a plain click.
  Log.clear();
  Click(At(*grid, 5, 5), mbMiddle);
  EXPECT_EQ(grid->Value(), 0);
  EXPECT_EQ(Log, TLog{"change 0"});
  EXPECT_EQ(Application().CaptureControl(), nullptr);
  // With a default value it resets, then releases.
  grid->SetDefaultValue(4);
  Log.clear();
  Click(At(*grid, 85, 85), mbMiddle);
  EXPECT_EQ(Log, (TLog{"change 4", "release 4"}));
  EXPECT_EQ(Application().CaptureControl(), nullptr);
  // Two values without seCanSlide toggle wherever they are clicked.
  TLoggedSelector* toggle = Make(Bounds(100, 0, 40, 20), 2, 1);
  ASSERT_EQ(toggle->Max(), 1);
  Log.clear();
  Click(At(*toggle, 5, 5));   // on cell 0, which is selected: still toggles
  Click(At(*toggle, 5, 5));   // and back
  Click(At(*toggle, 35, 5));  // on cell 1
  EXPECT_EQ(Log, (TLog{"change 1", "change 0", "change 1"}));
  // With seCanSlide the cell clicked is the one selected.
  toggle->SetOptions(seCanSlide);
  Log.clear();
  Click(At(*toggle, 35, 5));
  Click(At(*toggle, 5, 5));
  EXPECT_EQ(Log, TLog{"change 0"});
}

TEST_F(Selector, SlidingSelectsWhileTheButtonIsHeld) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 30), 3, 1, seCanSlide);
  MoveTo(At(*s, 5, 5));
  Press();
  MoveTo(At(*s, 45, 5));
  MoveTo(At(*s, 200, 5));  // beyond the control: the last cell
  Release();
  MoveTo(At(*s, 5, 5));  // hovering selects nothing
  EXPECT_EQ(Log, (TLog{"change 1", "change 2"}));
  EXPECT_EQ(s->Value(), 2);
}

TEST_F(Selector, WheelForwardSelectsThePreviousCellThenReleases) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 90), 3, 3);
  struct TCase {
    TShiftState keys;
    int32_t delta, expected;
  } cases[] = {{0, 120, 3}, {ssShift, 120, 2}, {0, -120, 5}, {ssShift, -120, 6}};
  for (const TCase& c : cases) {
    s->SetValue(4);
    Log.clear();
    MoveTo(At(*s, 45, 45));
    Sys->SetKeyboardShiftState(c.keys);
    Wheel(c.delta);
    Sys->SetKeyboardShiftState(0);
    EXPECT_EQ(Log, (TLog{"change " + std::to_string(c.expected), "release " + std::to_string(c.expected)}))
        << c.delta << " keys " << c.keys;
  }
}

TEST_F(Selector, HoveringAnnouncesTheCellsHintAndLeavesTheStoredOne) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 30), 3, 1);
  s->Hints() = {"low", "middle|mid", "high"};
  s->SetHint("Range|Band");
  TLog heard;
  struct TListener {
    TLog* Heard;
    void Hint(TObject*) { Heard->push_back(Application().Hint()); }
  } listener{&heard};
  Application().SetHint("before");
  Application().OnHint = TNotifyEvent::Bind<TListener, &TListener::Hint>(&listener);
  MoveTo(At(*s, 45, 5));
  // The long part of "Range|Band" + ": " + "middle|mid".
  EXPECT_EQ(heard, TLog{"Band: middle|mid"});
  EXPECT_EQ(Application().Hint(), "before");
  Application().OnHint = {};
}

TEST_F(Selector, AnimatedHighlightFadesOnTheClock) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 30), 3, 1, seAnimate);
  ASSERT_EQ(s->CellCache().size(), 3u);
  EXPECT_EQ(s->CellHighlight(0), 1.0f);
  s->SetValueEx(2, true);
  // The first step runs at once; the new cell rises, the old one decays.
  EXPECT_GT(s->CellHighlight(2), 0.0f);
  EXPECT_LT(s->CellHighlight(2), 1.0f);
  EXPECT_LT(s->CellHighlight(0), 1.0f);
  EXPECT_EQ(Animations(), 1u);
  int frames = 0;
  while (Animations() > 0 && frames < 500) {
    const float rising = s->CellHighlight(2), falling = s->CellHighlight(0);
    Frame(16);
    EXPECT_GE(s->CellHighlight(2), rising);
    EXPECT_LE(s->CellHighlight(0), falling);
    ++frames;
  }
  EXPECT_EQ(s->CellHighlight(2), 1.0f);
  EXPECT_EQ(s->CellHighlight(0), 0.0f);
  // 99.95 % of the rise takes about 1.65 x 150 ms; 99.95 % of the decay about 1.65 x 450 ms.
  EXPECT_GT(frames, 40);
  EXPECT_LT(frames, 60);
  // Without animation the highlight jumps.
  s->SetOptions(seCacheCellRect);
  s->SetValueEx(1, true);
  EXPECT_EQ(s->CellHighlight(1), 1.0f);
  EXPECT_EQ(s->CellHighlight(2), 0.0f);
  EXPECT_EQ(Animations(), 0u);
}

TEST_F(Selector, DestroyedWhileAnimatingLeavesNothingOnTheClock) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 30), 3, 1, seAnimate);
  s->SetValueEx(2, true);
  ASSERT_EQ(Animations(), 1u);
  Free(s);
  EXPECT_EQ(Animations(), 0u);
  Frame(16);
}

TEST_F(Selector, PaintBoxPaintsTheSelectedCellLast) {
  TLoggedSelector* s = Make(Bounds(0, 0, 90, 30), 3, 1);
  s->SetValue(1);
  TLog painted;
  struct TPainter {
    TLog* Painted;
    void Background(TObject*) { Painted->push_back("background"); }
    void Cell(TObject*, int32_t n, float h, const TRect& r) {
      Painted->push_back(std::to_string(n) + ":" + std::to_string(int(h)) + "@" + std::to_string(r.Left));
    }
  } painter{&painted};
  s->OnPaint = TNotifyEvent::Bind<TPainter, &TPainter::Background>(&painter);
  s->OnPaintCell = TOnPaintCell_PaintBoxSelector::Bind<TPainter, &TPainter::Cell>(&painter);
  TDIB surface(Root->Width(), Root->Height(), 32);
  PaintControlTo(*Root, surface, 0, 0);
  EXPECT_EQ(painted, (TLog{"background", "0:0@0", "2:0@60", "1:1@30"}));
}

TEST(HighVisibility, ReadFromTheSharedSettings) {
  struct TSettings : ISettingsSource {
    std::optional<int> Value;
    std::optional<int> ReadInteger(const char* name) override {
      return std::string(name) == "High Visibility" ? Value : std::nullopt;
    }
  } settings;
  EXPECT_FALSE(HighVisibilitySetting());
  ReadHighVisibilitySetting(settings);  // absent: the default stays
  EXPECT_FALSE(HighVisibilitySetting());
  settings.Value = 3;
  ReadHighVisibilitySetting(settings);
  EXPECT_TRUE(HighVisibilitySetting());
  settings.Value = 0;
  ReadHighVisibilitySetting(settings);
  EXPECT_FALSE(HighVisibilitySetting());
}

}  // namespace
}  // namespace vb
