// The paint root in a real window (Wine with Xvfb here): what reaches the
// screen after an invalidation, and real input sent with SendInput: enter,
// leave and capture of windowless quick controls, the wheel routed to the
// control under the pointer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/QuickControls.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestWindows_win32.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

using TLog = std::vector<std::string>;

uint32_t gGeneration = 1;
// The colour of a control in the current generation (surface form, opaque).
uint32_t ColourOf(uint32_t base) { return 0xFF000000u | ((base + gGeneration * 0x101010u) & 0xFFFFFF); }

class TBox : public TQuickGraphicControl {
 public:
  TBox(TComponent* owner, const std::string& name, uint32_t base, TLog* log)
      : TQuickGraphicControl(owner), Base(base), Log(log) {
    SetName(name);
    SetPaintFlags(PaintFlags() | qfNoFlicker | qfKeepHandle);
  }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), ColourOf(Base));
  }
  bool DoMouseWheel(TShiftState, int32_t delta, TPoint) override {
    Log->push_back(Name() + " wheel " + std::to_string(delta));
    return true;
  }
  static const TMessageMap& ClassMessages() {
    static const TMessageEntry e[] = {On<&TBox::CMMouseEnter>(CM_MOUSEENTER),
                                      On<&TBox::CMMouseLeave>(CM_MOUSELEAVE)};
    static const TMessageMap m{&TQuickGraphicControl::ClassMessages(), e, std::size(e)};
    return m;
  }
  const TMessageMap& Messages() const override { return ClassMessages(); }
  uint32_t Base;
  TLog* Log;

 protected:
  void MouseDown(TMouseButton, TShiftState, int32_t x, int32_t y) override {
    Log->push_back(Name() + " down " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseMove(TShiftState, int32_t x, int32_t y) override {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) Log->push_back(Name() + " move outside");
  }
  void MouseUp(TMouseButton, TShiftState, int32_t x, int32_t y) override {
    Log->push_back(Name() + " up " + std::to_string(x) + "," + std::to_string(y));
  }
  void CMMouseEnter(TMessage& m) {
    Log->push_back(Name() + " enter");
    Inherited(ClassMessages(), m);
  }
  void CMMouseLeave(TMessage& m) {
    Log->push_back(Name() + " leave");
    Inherited(ClassMessages(), m);
  }
};

// A paint root that counts its window paints and hands wheels to what is under the pointer.
class TRootPane : public TQuickCustomControl {
 public:
  explicit TRootPane(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s) return;
    if (QuickCanvas()->FrontPass())
      s->FillRect(kFrontBar, ColourOf(0x008040));
    else
      s->FillRect(s->GetClipRect(), ColourOf(0x400000));
  }
  // The front layer (with qfFrontEntry): a bar across the root.
  static constexpr TRect kFrontBar{0, 56, 120, 64};
  int32_t Paints = 0;

 protected:
  void MouseWheelHandler(TMessage& m) override {
    RouteMouseWheel(*this, m, false);
    if (!m.Result) TQuickCustomControl::MouseWheelHandler(m);
  }
  static const TMessageMap& ClassMessages() {
    static const TMessageEntry e[] = {On<&TRootPane::WMPaintCounted>(WM_PAINT)};
    static const TMessageMap m{&TQuickCustomControl::ClassMessages(), e, std::size(e)};
    return m;
  }
  const TMessageMap& Messages() const override { return ClassMessages(); }
  void WMPaintCounted(TMessage& m) {
    if (!m.WParam) ++Paints;
    Inherited(ClassMessages(), m);
  }
};

// A windowed child of the root; the root paints it, its own window paints nothing.
class TChildPane : public TQuickCustomControl {
 public:
  // Buffered: were it to paint its own window, it would copy a full picture there.
  explicit TChildPane(TComponent* owner) : TQuickCustomControl(owner) {
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), ColourOf(0x802080));
  }
};

using test::AppPumpUntil;

HWND SharedHost() {
  static HWND host = test::MakeHostWindow(L"VbQuickTestHost", 100, 100, 400, 300);
  return host;
}

int64_t CountColour(const std::vector<uint32_t>& pixels, uint32_t colour) {
  return std::count(pixels.begin(), pixels.end(), colour & 0xFFFFFF);
}

class QuickWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SharedHost());
    gGeneration = 1;
    test::MoveMouseTo(5, 5);
    Root = new TRootPane(nullptr);
    Root->SetBounds(10, 10, 120, 80);
    A = new TBox(Root, "a", 0x002080, &Log);
    A->SetBounds(10, 10, 30, 20);
    A->SetParent(Root);
    B = new TBox(Root, "b", 0x800020, &Log);
    B->SetBounds(60, 30, 20, 10);
    B->SetParent(Root);
    Root->SetParentWindow(SharedHost());
    ASSERT_TRUE(Root->HandleAllocated());
    UpdateWindow(static_cast<HWND>(Root->Handle()));
    AppPumpUntil([&] { return Root->Paints > 0; });
    test::PumpFor(50);
  }
  void TearDown() override {
    Free(Root);
    Application().ProcessMessages();
  }
  TPoint Screen(const TControl& c, int32_t x, int32_t y) const { return c.ClientToScreen({x, y}); }
  bool MoveTo(TPoint p) {
    const bool ok = test::MoveMouseTo(p.X, p.Y);
    AppPumpUntil([] { return false; }, 100);
    return ok;
  }

  TRootPane* Root = nullptr;
  TBox* A = nullptr;
  TBox* B = nullptr;
  TLog Log;
};

TEST_F(QuickWindows, InvalidatingOneControlRepaintsOnlyItsPixels) {
  HWND w = static_cast<HWND>(Root->Handle());
  const std::vector<uint32_t> before = test::ClientPixels(w, 120, 80);
  ASSERT_EQ(CountColour(before, ColourOf(0x800020)), 200);
  ASSERT_EQ(CountColour(before, ColourOf(0x002080)), 600);
  ASSERT_EQ(CountColour(before, ColourOf(0x400000)), 120 * 80 - 800);
  // Everything would now paint in new colours; only B is invalidated.
  ++gGeneration;
  const int32_t paints = Root->Paints;
  B->Invalidate();
  ASSERT_TRUE(AppPumpUntil([&] { return Root->Paints > paints; }));
  const std::vector<uint32_t> after = test::ClientPixels(w, 120, 80);
  EXPECT_EQ(CountColour(after, ColourOf(0x800020)), 200);
  EXPECT_EQ(CountColour(after, ColourOf(0x002080)), 0);
  EXPECT_EQ(CountColour(after, ColourOf(0x400000)), 0);
  int64_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 200);
}

TEST_F(QuickWindows, WindowedChildIsPaintedByTheRootUnderItsFrontLayer) {
  Root->SetPaintFlags(Root->PaintFlags() | qfFrontEntry);
  auto* child = new TChildPane(Root);
  child->SetBounds(30, 45, 60, 30);
  child->SetParent(Root);
  child->HandleNeeded();
  ASSERT_TRUE(child->PaintedByRoot());
  HWND w = static_cast<HWND>(Root->Handle());
  HWND cw = static_cast<HWND>(child->Handle());
  ASSERT_EQ(GetParent(cw), w);
  ShowWindow(cw, SW_SHOWNA);
  int32_t paints = Root->Paints;
  Root->Invalidate();
  ASSERT_TRUE(AppPumpUntil([&] { return Root->Paints > paints; }));
  test::PumpFor(50);
  // The child's pixels are in the root's window, the root's front bar over them.
  const std::vector<uint32_t> shown = test::ClientPixels(w, 120, 80);
  EXPECT_EQ(CountColour(shown, ColourOf(0x802080)), 60 * 30 - 60 * 8);
  EXPECT_EQ(CountColour(shown, ColourOf(0x008040)), 120 * 8);
  EXPECT_EQ(shown[60 * 120 + 50], ColourOf(0x008040) & 0xFFFFFF);
  EXPECT_EQ(shown[50 * 120 + 50], ColourOf(0x802080) & 0xFFFFFF);
  // The child's own window is invalidated and erased behind the root's back, in new
  // colours: its paint leaves the root's pixels alone.
  ++gGeneration;
  paints = Root->Paints;
  RedrawWindow(cw, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  AppPumpUntil([] { return false; }, 100);
  EXPECT_EQ(GetUpdateRect(cw, nullptr, FALSE), FALSE);
  EXPECT_EQ(test::ClientPixels(w, 120, 80), shown);
  EXPECT_EQ(Root->Paints, paints);
  // Invalidated through the toolkit, the child is repainted by the root, bar and all.
  child->Invalidate();
  ASSERT_TRUE(AppPumpUntil([&] { return Root->Paints > paints; }));
  const std::vector<uint32_t> again = test::ClientPixels(w, 120, 80);
  EXPECT_EQ(CountColour(again, ColourOf(0x802080)), 60 * 30 - 60 * 8);
  EXPECT_EQ(again[60 * 120 + 50], ColourOf(0x008040) & 0xFFFFFF);
}

TEST_F(QuickWindows, RealInputEntersLeavesAndCapturesWindowlessControls) {
  ASSERT_TRUE(MoveTo(Screen(*A, 5, 5)));
  EXPECT_EQ(Log, TLog{"a enter"});
  Log.clear();
  ASSERT_TRUE(test::Press());
  AppPumpUntil([&] { return !Log.empty(); });
  EXPECT_EQ(Log, TLog{"a down 5,5"});
  EXPECT_EQ(Application().CaptureControl(), A);
  // Held: the pointer goes over B and out of the root, A keeps the mouse.
  Log.clear();
  ASSERT_TRUE(MoveTo(Screen(*B, 3, 3)));
  ASSERT_TRUE(MoveTo(Screen(*Root, 200, 100)));
  EXPECT_FALSE(std::count(Log.begin(), Log.end(), "b enter"));
  EXPECT_TRUE(std::count(Log.begin(), Log.end(), "a move outside"));
  Log.clear();
  ASSERT_TRUE(test::Release());
  AppPumpUntil([&] { return Log.size() >= 2; });
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[0], "a up 190,90");
  EXPECT_EQ(Log[1], "a leave");
  EXPECT_EQ(Application().CaptureControl(), nullptr);
}

TEST_F(QuickWindows, WheelGoesToTheControlUnderThePointer) {
  SetForegroundWindow(SharedHost());
  SetActiveWindow(SharedHost());
  Root->SetFocus();
  ASSERT_TRUE(AppPumpUntil([&] { return Root->Focused(); }));
  ASSERT_TRUE(MoveTo(Screen(*B, 4, 4)));
  Log.clear();
  ASSERT_TRUE(test::Wheel(120));
  AppPumpUntil([&] { return !Log.empty(); });
  EXPECT_EQ(Log, TLog{"b wheel 120"});
  ASSERT_TRUE(MoveTo(Screen(*A, 4, 4)));
  Log.clear();
  ASSERT_TRUE(test::Wheel(-120));
  AppPumpUntil([&] { return std::count(Log.begin(), Log.end(), "a wheel -120") > 0; });
  EXPECT_TRUE(std::count(Log.begin(), Log.end(), "a wheel -120"));
  EXPECT_FALSE(std::count(Log.begin(), Log.end(), "b wheel -120"));
}

}  // namespace
}  // namespace vb
