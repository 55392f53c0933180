// The quick-control bases on the headless window side: the paint root's list and
// composition (exact pixels of small trees), invalidation through the root,
// transparent painting, scaling, hit tests, capture, the context-menu rule,
// wheel routing and fades.
#include "controls/QuickControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

using TLog = std::vector<std::string>;

// A windowless quick control that fills what it is asked to paint with one colour.
class TBox : public TQuickGraphicControl {
 public:
  TBox(TComponent* owner, const std::string& name, uint32_t colour, TLog* log)
      : TQuickGraphicControl(owner), Colour(colour), Log(log) {
    SetName(name);
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    TQuickControlCanvasEx* c = QuickCanvas();
    if (Log) Log->push_back(Name());
    SawSurface = c->Surface() != nullptr;
    SawHandle = c->Handle();
    if (TDIB* s = c->Surface()) {
      const TRect clip = s->GetClipRect();
      SeenBehind = s->ReadPixel(clip.Left, clip.Top);
      s->FillRect(clip, Colour);
    }
  }
  bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint at) override {
    if (Log) Log->push_back(Name() + " wheel " + std::to_string(delta));
    return TQuickGraphicControl::DoMouseWheel(shift, delta, at) || TakesWheel;
  }
  void DoContextPopup(TPoint, bool& handled) override {
    if (Log) Log->push_back(Name() + " menu");
    handled = true;
  }
  uint32_t Colour;
  TLog* Log;
  uint32_t SeenBehind = 0;
  bool SawSurface = false;
  void* SawHandle = nullptr;
  bool TakesWheel = true;
};

// A windowed quick control that fills its clip with one colour; a paint root when asked.
class TPane : public TQuickCustomControl {
 public:
  TPane(TComponent* owner, const std::string& name, uint32_t colour, TLog* log, bool root)
      : TQuickCustomControl(owner), Colour(colour), Log(log) {
    SetName(name);
    if (root) SetPaintRoot(true);
  }
  void Paint() override {
    if (Log) Log->push_back(Name() + (QuickCanvas()->FrontPass() ? " front" : ""));
    if (TDIB* s = QuickCanvas()->Surface())
      if (!QuickCanvas()->FrontPass()) s->FillRect(s->GetClipRect(), Colour);
  }
  uint32_t Colour;
  TLog* Log;
};

constexpr uint32_t kRootColour = 0xFFC08040;
constexpr uint32_t kBoxColour = 0xFF2040E0;

class QuickTree : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(100, 100, 400, 300));
    Root = new TPane(nullptr, "root", kRootColour, &Log, true);
    Root->SetBounds(0, 0, 40, 20);
    Root->SetParentWindow(Host);
    Pump();
    Log.clear();
  }
  void TearDown() override {
    Free(Root);
    Sys->DestroyForeignWindow(Host);
    Pump();
  }
  TBox* Box(const std::string& name, TRect b, TWinControl* parent = nullptr) {
    auto* box = new TBox(Root, name, kBoxColour, &Log);
    box->SetBoundsRect(b);
    box->SetParent(parent ? parent : Root);
    return box;
  }
  std::unique_ptr<TDIB> Compose() {
    auto s = std::make_unique<TDIB>(Root->Width(), Root->Height(), 32);
    PaintControlTo(*Root, *s, 0, 0);
    return s;
  }
  const TQuickPaintList& List() {
    TQuickPaintList& list = Root->QuickCanvas()->PaintList();
    if (!list.Built()) BuildPaintList(*Root);
    return list;
  }
  // The pixels the root's window waits to repaint, after everything was painted.
  int64_t InvalidArea() { return Sys->InvalidRegion(Root->Handle()).Area(); }
  void Pump() { Application().ProcessMessages(); }

  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TPane* Root = nullptr;
  TLog Log;
};

// --- composition ----------------------------------------------------------------------

// What a windowless child over the opaque root shows, and whether the root's own
// layer still paints under it.
TEST_F(QuickTree, ChildOpacityDecidesWhatShowsAndWhatIsCulled) {
  struct TCase {
    const char* name;
    int32_t alpha;
    bool transparent;
    uint32_t pixel;  // at the child's centre
    bool childPainted;
    bool rootUnderneath;  // the root's entry still covers the child's centre
  } cases[] = {
      {"opaque", 256, false, kBoxColour, true, false},
      // Cross-fade of the root's 0xC08040 and the child's 0x2040E0, byte by byte.
      {"alpha 128", 128, false, 0xFF706090, true, true},
      {"alpha 0", 0, false, kRootColour, false, true},
      {"transparent", 256, true, kBoxColour, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBox* box = Box("box", Bounds(10, 4, 8, 8));
    box->SetTransparent(c.transparent);
    box->SetPaintAlpha(c.alpha);
    Log.clear();
    const auto s = Compose();
    EXPECT_EQ(s->ReadPixel(14, 8), c.pixel);
    EXPECT_EQ(s->ReadPixel(30, 8), kRootColour);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "box") > 0, c.childPainted);
    const TQuickPaintList& list = List();
    ASSERT_NE(list.Find(box), nullptr);  // listed even when it paints nothing
    const TQuickPaintList::TEntry* root = list.Find(Root);
    ASSERT_NE(root, nullptr);
    const bool under = root->Region ? root->Region->Contains({14, 8}) : true;
    EXPECT_EQ(under, c.rootUnderneath);
    Free(box);
  }
}

TEST_F(QuickTree, ListHoldsLayersTopmostFirstWithTheirKinds) {
  Root->SetPaintFlags(Root->PaintFlags() | qfFrontEntry);
  TBox* low = Box("low", Bounds(2, 2, 6, 6));
  TBox* high = Box("high", Bounds(4, 4, 6, 6));
  auto* pane = new TPane(Root, "pane", 0xFF00FF00, &Log, false);
  pane->SetBounds(20, 2, 10, 10);
  pane->SetParent(Root);
  TBox* inner = Box("inner", Bounds(1, 1, 3, 3), pane);
  const TQuickPaintList& list = List();
  ASSERT_EQ(list.Count(), 6);
  const TControl* order[] = {Root, pane, inner, high, low, Root};
  const uint8_t kinds[] = {pkDirect | pkFront | pkSeeThrough, pkWindowed, 0, 0, 0, pkDirect};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(list.Entries(i).Control, order[i]) << i;
    EXPECT_EQ(list.Entries(i).Kind, kinds[i]) << i;
  }
  // The lower box lies partly under the upper one: only its visible part, as a region.
  const TQuickPaintList::TEntry& l = list.Entries(4);
  ASSERT_NE(l.Region, nullptr);
  EXPECT_EQ(l.Region->Area(), 36 - 16);
  EXPECT_EQ(l.Rect, Bounds(2, 2, 6, 6));
  EXPECT_EQ(list.Entries(2).OffsetX, 21);
  // The windowed child is painted by the root, its own child inside it, the front layer last.
  Log.clear();
  const auto s = Compose();
  EXPECT_EQ(s->ReadPixel(25, 10), 0xFF00FF00u);
  EXPECT_EQ(s->ReadPixel(22, 3), kBoxColour);
  ASSERT_FALSE(Log.empty());
  EXPECT_EQ(Log.back(), "root front");
}

TEST_F(QuickTree, HiddenAndUnlistedControlsHaveNoEntry) {
  TBox* hidden = Box("hidden", Bounds(2, 2, 4, 4));
  hidden->SetVisible(false);
  TBox* unlisted = Box("unlisted", Bounds(8, 2, 4, 4));
  unlisted->SetPaintFlags(unlisted->PaintFlags() | qfUnlisted);
  TBox* shown = Box("shown", Bounds(14, 2, 4, 4));
  const TQuickPaintList& list = List();
  EXPECT_EQ(list.Find(hidden), nullptr);
  EXPECT_EQ(list.Find(unlisted), nullptr);
  EXPECT_NE(list.Find(shown), nullptr);
  // Showing it again makes the list stale: it is back after the rebuild.
  hidden->SetVisible(true);
  EXPECT_NE(List().Find(hidden), nullptr);
}

// --- invalidation -----------------------------------------------------------------------

TEST_F(QuickTree, InvalidationCoversOnlyTheVisiblePartOfAControl) {
  struct TCase {
    const char* name;
    TRect cover;  // an opaque sibling above the control at (10, 4, 8 x 8)
    int64_t area;
  } cases[] = {
      {"wholly under an opaque sibling", Bounds(8, 2, 12, 12), 0},
      {"half under", Bounds(14, 0, 10, 20), 32},
      {"free", Bounds(30, 0, 4, 4), 64},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBox* target = Box("target", Bounds(10, 4, 8, 8));
    TBox* cover = Box("cover", c.cover);
    Pump();
    ASSERT_EQ(InvalidArea(), 0);
    target->Invalidate();
    EXPECT_EQ(InvalidArea(), c.area);
    Free(cover);
    Free(target);
    Pump();
  }
}

TEST_F(QuickTree, RootRepaintsOnlyTheInvalidatedLayers) {
  Box("a", Bounds(2, 2, 6, 6));
  TBox* b = Box("b", Bounds(20, 2, 6, 6));
  Pump();
  Log.clear();
  b->Invalidate();
  EXPECT_EQ(Sys->InvalidRect(Root->Handle()), Bounds(20, 2, 6, 6));
  Pump();
  // The root's layer is culled under the opaque box: only the box is painted.
  EXPECT_EQ(Log, TLog{"b"});
  EXPECT_EQ(InvalidArea(), 0);
}

// Every change of layout reaches the root's list before the next lookup.
TEST_F(QuickTree, ListFollowsChangesOfTheTree) {
  TBox* a = Box("a", Bounds(2, 2, 6, 6));
  TBox* b = Box("b", Bounds(4, 4, 6, 6));
  const auto rootCovers = [&](TPoint p) {
    const TQuickPaintList::TEntry* r = List().Find(Root);
    return r && (!r->Region || r->Region->Contains(p));
  };
  (void)List();
  a->SetLeft(20);
  EXPECT_EQ(List().Find(a)->Rect, Bounds(20, 2, 6, 6));
  EXPECT_TRUE(rootCovers({3, 3}));
  a->SetLeft(2);
  EXPECT_EQ(List().Entries(0).Control, b);
  a->BringToFront();
  EXPECT_EQ(List().Entries(0).Control, a);
  a->SetPaintAlpha(100);
  EXPECT_TRUE(rootCovers({3, 3}));
  a->SetPaintAlpha(256);
  EXPECT_FALSE(rootCovers({3, 3}));
  a->SetVisible(false);
  EXPECT_EQ(List().Find(a), nullptr);
  Free(b);
  EXPECT_EQ(List().Find(b), nullptr);
}

// --- painting without a root ------------------------------------------------------------

TEST_F(QuickTree, TransparentControlWithoutSurfaceShowsItsParentsPicture) {
  // A windowed parent that is no paint root and paints without buffering.
  auto* pane = new TPane(nullptr, "pane", 0xFF336699, &Log, false);
  pane->SetBounds(0, 0, 30, 20);
  pane->SetParentWindow(Host);
  auto* box = new TBox(pane, "box", kBoxColour, &Log);
  box->SetBounds(5, 5, 10, 10);
  box->SetTransparent(true);
  box->SetParent(pane);
  Pump();
  EXPECT_TRUE(box->SawSurface);
  EXPECT_EQ(box->SeenBehind, 0xFF336699u);
  // Without qfNoFlicker it paints straight to the device context.
  box->SetNoFlicker(false);
  pane->Invalidate();
  Pump();
  EXPECT_FALSE(box->SawSurface);
  EXPECT_NE(box->SawHandle, nullptr);
  Free(pane);
}

// --- scaling ----------------------------------------------------------------------------

TEST_F(QuickTree, ScalingClampsQuickFontHeights) {
  struct TCase {
    int32_t m, d;
    double height;
    float expected;
  } cases[] = {{2, 1, 600, 1000}, {1, 1000, 0.5, 1}, {3, 2, 20, 30}, {1, 2, 15, 7.5f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.d));
    TBox* box = Box("box", Bounds(4, 4, 10, 10));
    box->QuickFont()->SetHeight(c.height);
    ASSERT_FALSE(box->ParentFont());
    box->ChangeScale(c.m, c.d);
    EXPECT_FLOAT_EQ(box->QuickFont()->Height(), c.expected);
    Free(box);
  }
}

TEST_F(QuickTree, ScalingMovesSizesAndKeepsHotMarginsDistance) {
  TBox* box = Box("box", Bounds(3, 4, 10, 6));
  box->SetMargins({2, 1, 4, 3});
  box->SetPaintFlags(box->PaintFlags() | qfHotMargins);
  EXPECT_EQ(box->HotRect(), Rect(-2, -1, 14, 9));
  Root->ScaleBy(2, 1);
  EXPECT_EQ(Root->Width(), 80);
  EXPECT_EQ(box->BoundsRect(), Bounds(6, 8, 20, 12));
  EXPECT_EQ(box->HotRect(), Rect(-4, -2, 28, 18));
}

TEST_F(QuickTree, DisplayMetricsScaleATreeOnce) {
  test::DispMetricsStartUpAt(192);
  TBox* box = Box("box", Bounds(3, 4, 10, 6));
  ApplyDispMetrics(Root);
  EXPECT_EQ(box->QuickCanvas()->DispMetrics(), CurrentDispMetrics());
  EXPECT_EQ(CurrentDispMetrics()->PPI(), 192);
  EXPECT_EQ(box->BoundsRect(), Bounds(6, 8, 20, 12));
  EXPECT_FALSE(Root->QuickCanvas()->PaintList().Locked());
  ApplyDispMetrics(Root);  // already holds them: nothing more
  EXPECT_EQ(box->BoundsRect(), Bounds(6, 8, 20, 12));
  DispMetricsShutDown();
}

// --- input ------------------------------------------------------------------------------

TEST_F(QuickTree, HitTestsFollowTheFlags) {
  TBox* box = Box("box", Bounds(0, 0, 8, 8));
  struct TCase {
    uint32_t flags;
    int32_t y;
    intptr_t hit, design;
  } cases[] = {
      {qfSolid, 1, HTCLIENT, 0},
      {0, 1, HTNOWHERE, 0},
      {qfSolid | qfDesignHitLower, 1, HTCLIENT, 0},
      {qfSolid | qfDesignHitLower, 2, HTCLIENT, 1},
  };
  for (const TCase& c : cases) {
    box->SetPaintFlags(c.flags);
    const intptr_t at = PointToLParam({1, c.y});
    EXPECT_EQ(box->Perform(CM_HITTEST, 0, at), c.hit) << c.flags;
    EXPECT_EQ(box->Perform(CM_DESIGNHITTEST, 0, at), c.design) << c.flags << " y " << c.y;
  }
  EXPECT_EQ(Root->Perform(WM_NCHITTEST), HTCLIENT);
  Root->SetPaintFlags(Root->PaintFlags() & ~qfSolid);
  EXPECT_EQ(Root->Perform(WM_NCHITTEST), HTTRANSPARENT);
  // A non-solid control lets the click through to what lies below.
  box->SetPaintFlags(0);
  EXPECT_EQ(Root->ControlAtPos({2, 2}, false), nullptr);
}

TEST_F(QuickTree, ContextMenuOnlyForTheRightClickedControl) {
  TBox* a = Box("a", Bounds(2, 2, 8, 8));
  TBox* b = Box("b", Bounds(20, 2, 8, 8));
  Sys->MoveMouse({104, 104});
  Sys->PressButton(mbRight);
  Sys->ReleaseButton(mbRight);
  Pump();
  EXPECT_EQ(RightClickedControl(), a);
  Log.clear();
  EXPECT_EQ(Root->Perform(WM_CONTEXTMENU, 0, PointToLParam({124, 104})), 1);
  EXPECT_EQ(b->Perform(WM_CONTEXTMENU, 0, PointToLParam({124, 104})), 1);
  EXPECT_TRUE(Log.empty());
  Root->Perform(WM_CONTEXTMENU, 0, PointToLParam({104, 104}));
  EXPECT_EQ(Log, TLog{"a menu"});
}

TEST_F(QuickTree, CaptureControlIsReleasedOnlyByItsHolder) {
  TBox* a = Box("a", Bounds(2, 2, 8, 8));
  TBox* b = Box("b", Bounds(20, 2, 8, 8));
  SetCaptureControl(a);
  EXPECT_EQ(Application().CaptureControl(), a);
  ReleaseCaptureControl(b);
  EXPECT_EQ(Application().CaptureControl(), a);
  ReleaseCaptureControl(a);
  EXPECT_EQ(Application().CaptureControl(), nullptr);
  EXPECT_EQ(CapturedControl(), nullptr);
}

TEST_F(QuickTree, LostCaptureEndsAPressOfAWindowedControl) {
  struct TUpLog : TPane {
    using TPane::TPane;
    void MouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
      Log->push_back("up " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," +
                     std::to_string(y));
    }
  };
  auto* pane = new TUpLog(Root, "pane", 0xFF000000, &Log, false);
  pane->SetBounds(2, 2, 10, 10);
  pane->SetParent(Root);
  Log.clear();
  pane->Perform(WM_CAPTURECHANGED, 0, reinterpret_cast<intptr_t>(Host));
  EXPECT_EQ(Log, TLog{"up 0 0 -1,-1"});
  // The framework's own captured control hears nothing.
  Log.clear();
  SetCaptureControl(pane);
  pane->Perform(WM_CAPTURECHANGED, 0, reinterpret_cast<intptr_t>(Host));
  EXPECT_TRUE(Log.empty());
  ReleaseCaptureControl(pane);
}

TEST_F(QuickTree, WheelGoesToTheControlUnderThePointer) {
  TBox* a = Box("a", Bounds(2, 2, 8, 8));
  Box("b", Bounds(20, 2, 8, 8));
  struct TCase {
    TPoint at;
    bool notification;
    TLog log;
    intptr_t result;
  } cases[] = {
      {{104, 104}, false, {"a wheel 120"}, 1},
      {{124, 104}, true, {"b wheel 120"}, 1},
      {{135, 115}, false, {}, 0},  // the form itself: nothing
  };
  for (const TCase& c : cases) {
    Log.clear();
    TMessage m{WM_MOUSEWHEEL, uintptr_t(120) << 16, PointToLParam(c.at), 0};
    RouteMouseWheel(*Root, m, c.notification);
    EXPECT_EQ(Log, c.log);
    EXPECT_EQ(m.Result, c.result);
  }
  // A handler that does not take the wheel leaves the message unhandled.
  a->TakesWheel = false;
  TMessage m{WM_MOUSEWHEEL, uintptr_t(120) << 16, PointToLParam({104, 104}), 0};
  RouteMouseWheel(*Root, m, false);
  EXPECT_EQ(m.Result, 0);
}

// --- fades and scrolling ------------------------------------------------------------------

TEST_F(QuickTree, FadeOfAHiddenControlJumpsAndAVisibleOneApproaches) {
  auto* loose = new TBox(nullptr, "loose", kBoxColour, nullptr);
  loose->SetShowDisabled(true);
  EXPECT_EQ(loose->PaintAlpha(), 100);
  loose->SetShowDisabled(false);
  EXPECT_EQ(loose->PaintAlpha(), 256);
  Free(loose);
  // Frame by frame (without a clock each step counts as one frame period):
  // towards 100, falling all the way, and ending there.
  TBox* box = Box("box", Bounds(2, 2, 8, 8));
  int32_t last = box->PaintAlpha(), frames = 0;
  while (box->PaintAlpha() != 100 && frames < 100) {
    box->StepFade();
    EXPECT_LE(box->PaintAlpha(), last);
    last = box->PaintAlpha();
    ++frames;
  }
  EXPECT_EQ(box->PaintAlpha(), 100);
  EXPECT_GT(frames, 20);
  EXPECT_LT(frames, 60);
}

TEST_F(QuickTree, ScrollChildrenMovesOnlyScrollableOnes) {
  TBox* free = Box("free", Bounds(2, 2, 4, 4));
  TBox* pinned = Box("pinned", Bounds(10, 2, 4, 4));
  pinned->SetNoScroll(true);
  auto* pane = new TPane(Root, "pane", 0xFF000000, nullptr, false);
  pane->SetBounds(20, 2, 6, 6);
  pane->SetParent(Root);
  (void)List();
  ScrollChildren(*Root, 3, 1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(free->BoundsRect(), Bounds(5, 3, 4, 4));
  EXPECT_EQ(pinned->BoundsRect(), Bounds(10, 2, 4, 4));
  EXPECT_EQ(pane->BoundsRect(), Bounds(23, 3, 6, 6));
  EXPECT_EQ(pane->Site()->Bounds(), Bounds(23, 3, 6, 6));
  EXPECT_FALSE(Root->QuickCanvas()->PaintList().Built());
  // The extents skip what does not scroll and include the margins.
  EXPECT_EQ(Root->GetControlExtents(), Rect(2, 0, 32, 12));
}

TEST_F(QuickTree, ScrollInRootMergesWithThePendingUpdate) {
  Pump();
  Root->InvalidateRect(Bounds(0, 0, 4, 4));
  ScrollInRoot(*Root, Bounds(0, 0, 20, 20), 5, 0, srMergeUpdate);
  // The pending part moved with the pixels; the strip uncovered on the left is new.
  TRegion expected(Bounds(5, 0, 4, 4));
  expected.Unite(Bounds(0, 0, 5, 20));
  EXPECT_TRUE(Sys->InvalidRegion(Root->Handle()) == expected);
  EXPECT_EQ(Sys->ScrollCount(Root->Handle()), 1);
  // Wholly inside what is pending anyway: no scroll.
  ScrollInRoot(*Root, Bounds(0, 0, 4, 4), 1, 0, srMergeUpdate);
  EXPECT_EQ(Sys->ScrollCount(Root->Handle()), 1);
}

TEST_F(QuickTree, PaintRootWindowPaintsItsChildrenAndLosesClipChildren) {
  auto* pane = new TPane(Root, "pane", 0xFF000000, nullptr, false);
  pane->SetBounds(2, 2, 6, 6);
  pane->SetParent(Root);
  EXPECT_EQ(Sys->WindowStyle(Root->Handle()) & WS_CLIPCHILDREN, 0u);
  EXPECT_NE(Sys->WindowStyle(pane->Handle()) & WS_CLIPCHILDREN, 0u);
  // The child's own window paint leaves the work to the root.
  pane->InvalidateRect(Bounds(0, 0, 6, 6));
  EXPECT_EQ(Sys->InvalidRect(Root->Handle()), Bounds(2, 2, 6, 6));
  EXPECT_TRUE(pane->PaintedByRoot());
}

}  // namespace
}  // namespace vb
