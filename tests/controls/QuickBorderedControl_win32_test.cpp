// Bordered controls in real windows (Wine with Xvfb here): the client area the system
// gives them through WM_NCCALCSIZE, the border they paint in their non-client area read
// back from the window's pixels, and their hit test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "controls/QuickBorderedControl.h"
#include "graphics/ClassicFrames.h"
#include "tests/support/TestWindows_win32.h"

namespace vb {
namespace {

constexpr uint32_t kParentColour = 0x00A08060;  // toolkit form
constexpr uint32_t kClientColour = 0xFF20C040;  // surface form

// A bordered control whose client area is one colour.
class TFramedPane : public TQuickBorderedControl {
 public:
  explicit TFramedPane(TComponent* owner) : TQuickBorderedControl(owner) {
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), kClientColour);
  }
};

// The parent: a plain windowed quick control in the colour the bevel is made from.
class THolder : public TQuickCustomControl {
 public:
  explicit THolder(TComponent* owner) : TQuickCustomControl(owner) { SetColor(kParentColour); }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), 0xFF000000u | 0x6080A0u);
  }
};

using test::WindowPixels;

HWND Host() {
  static HWND host = test::MakeHostWindow(L"VbBorderedTestHost", 60, 60, 300, 200);
  return host;
}

void ProcessMessages();

void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Where the client area starts inside the window.
TPoint ClientOffset(HWND w) {
  RECT wr{};
  GetWindowRect(w, &wr);
  POINT p{0, 0};
  ClientToScreen(w, &p);
  return {p.x - wr.left, p.y - wr.top};
}

// toolkit/Forms.h (the application's pump) cannot be included beside the border styles,
// whose bsNone and bsSingle the form border styles name too: the system's own pump
// reaches the toolkit's windows all the same.
void ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

class BorderedWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Host());
    Holder = new THolder(nullptr);
    Holder->SetBounds(0, 0, 260, 160);
    Holder->SetParentWindow(Host());
    ASSERT_TRUE(Holder->HandleAllocated());
  }
  void TearDown() override {
    Free(Holder);
    ProcessMessages();
  }
  TFramedPane* NewPane(TWinControl* parent, TQuickBorderStyle style, const TRect& bounds) {
    auto* pane = new TFramedPane(parent);
    pane->SetBorderStyle(style);
    pane->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    pane->SetParent(parent);
    pane->HandleNeeded();
    ShowWindow(static_cast<HWND>(pane->Handle()), SW_SHOWNA);
    return pane;
  }
  THolder* Holder = nullptr;
};

TEST_F(BorderedWindows, DoubleBorderTakesTwoPixelsFromEverySide) {
  TFramedPane* pane = NewPane(Holder, bsDouble, Bounds(10, 10, 60, 40));
  ASSERT_FALSE(pane->PaintedByRoot());
  HWND w = static_cast<HWND>(pane->Handle());
  EXPECT_EQ(test::ClientRectOf(w), Rect(0, 0, 56, 36));
  EXPECT_EQ(ClientOffset(w), (TPoint{2, 2}));
  EXPECT_EQ(pane->GetInnerRect(), Rect(0, 0, 56, 36));
  // The system asks again when the window is sized.
  SetWindowPos(w, nullptr, 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(test::ClientRectOf(w), Rect(0, 0, 76, 46));
  // And when the style changes: one pixel for a single border, none without one.
  pane->SetBorderStyle(bsSingle);
  EXPECT_EQ(test::ClientRectOf(w), Rect(0, 0, 78, 48));
  EXPECT_EQ(ClientOffset(w), (TPoint{1, 1}));
  pane->SetBorderStyle(bsNone);
  EXPECT_EQ(test::ClientRectOf(w), Rect(0, 0, 80, 50));
  EXPECT_EQ(ClientOffset(w), (TPoint{0, 0}));
}

TEST_F(BorderedWindows, PaintedByItsRootTheClientAreaIsTheWindow) {
  Holder->SetPaintRoot(true);
  TFramedPane* pane = NewPane(Holder, bsDouble, Bounds(10, 10, 60, 40));
  ASSERT_TRUE(pane->PaintedByRoot());
  EXPECT_EQ(test::ClientRectOf(static_cast<HWND>(pane->Handle())), Rect(0, 0, 60, 40));
}

TEST_F(BorderedWindows, TheBorderIsPaintedInTheNonClientArea) {
  TFramedPane* pane = NewPane(Holder, bsDouble, Bounds(20, 20, 40, 30));
  HWND w = static_cast<HWND>(pane->Handle());
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PumpFor(100);
  // The border as the surface painter draws it, in the bevel colours of the parent's colour.
  const TBevelColors colors = MakeBevelColors(kParentColour);
  EXPECT_EQ(pane->BevelColors().Dark, colors.Dark);
  TDIB want(40, 30, 32);
  want.FillRect(want.BoundsRect(), kClientColour);
  DrawClassicBorder(bsDouble, want, want.BoundsRect(), colors);
  const std::vector<uint32_t> shown = WindowPixels(w, 40, 30);
  int64_t differing = 0;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const uint32_t expected = want.ReadPixel(x, y) & 0xFFFFFF;
      const uint32_t got = shown[size_t(y * 40 + x)];
      if (got != expected && differing++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    }
  EXPECT_EQ(differing, 0);
  // Without a border the client area is the whole window: no frame anywhere.
  pane->SetBorderStyle(bsNone);
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  PumpFor(100);
  const std::vector<uint32_t> plain = WindowPixels(w, 40, 30);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), kClientColour & 0xFFFFFF), 40 * 30);
}

TEST_F(BorderedWindows, ARepaintOfPartOfTheFrameStaysInsideIt) {
  TFramedPane* pane = NewPane(Holder, bsSingle, Bounds(20, 20, 40, 30));
  HWND w = static_cast<HWND>(pane->Handle());
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  PumpFor(50);
  const std::vector<uint32_t> before = WindowPixels(w, 40, 30);
  // The parent's colour changes; only the left half of the frame is repainted (the
  // region is in client coordinates, the frame one pixel outside them).
  Holder->SetColor(0x00304050);
  HRGN left = CreateRectRgn(-1, -1, 19, 29);
  RedrawWindow(w, nullptr, left, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  DeleteObject(left);
  PumpFor(50);
  const std::vector<uint32_t> after = WindowPixels(w, 40, 30);
  const TBevelColors fresh = MakeBevelColors(0x00304050);
  auto rgb = [](uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  EXPECT_EQ(after[0], rgb(fresh.Dark));         // top-left, repainted in the new colours
  EXPECT_EQ(after[29 * 40], rgb(fresh.Light));  // bottom-left
  EXPECT_EQ(after[39], before[39]);             // top-right, left as it was
  EXPECT_EQ(after[29 * 40 + 39], before[29 * 40 + 39]);
  EXPECT_NE(after[0], before[0]);
}

TEST_F(BorderedWindows, TheWholeWindowAnswersHitTestsAsClient) {
  TFramedPane* pane = NewPane(Holder, bsDouble, Bounds(20, 20, 40, 30));
  pane->SetPaintFlags(pane->PaintFlags() & ~qfSolid);
  HWND w = static_cast<HWND>(pane->Handle());
  RECT wr{};
  GetWindowRect(w, &wr);
  for (const POINT p :
       {POINT{wr.left, wr.top}, POINT{wr.left + 1, wr.top + 15}, POINT{wr.left + 20, wr.top + 15}})
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT) << p.x << ", " << p.y;
}

}  // namespace
}  // namespace vb
