// The editor panel and the self-framed forms on real windows (Wine with Xvfb
// here): the non-client size and hit tests answered to WM_NCHITTEST, the
// sizing grid answered to WM_SIZING, keep-visible and the border state on
// real SetWindowPos calls, maximising inside a parent and restoring,
// collapsing, the painted frame as it reaches the screen, child forms that
// follow the panel, and the panel shown in a foreign host window and parked
// back, with the keys typed into it (real input) reaching the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/WPControl.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestWindows_win32.h"

namespace vb {
namespace {

using test::AppPumpUntil;
using test::ClientRectOf;
using test::SendKey;
using test::WindowPixels;

void PumpFor(int ms) { test::AppPumpFor(ms); }

// A window of somebody else (the host's), keeping the key messages it receives.
std::vector<MSG> gHostKeys;
// Characters are left out because they are derived from key presses and would mix into the
// sequence of downs and ups that is compared.
LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP && msg != WM_CHAR)
    gHostKeys.push_back(MSG{h, msg, wp, lp, 0, {}});
  return DefWindowProcW(h, msg, wp, lp);
}
HWND MakeHost(int x, int y, int w, int h) {
  return test::MakeHostWindow(L"VbWPFormTestHost", x, y, w, h, HostProc);
}

HWND H(TWinControl& c) { return static_cast<HWND>(c.Handle()); }

// Gives bounds in the coordinates a control uses: screen for a top-level window, the parent's
// client area for a child. The style is checked first because GetParent returns the owner for a
// top-level popup.
TRect WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  if (HWND parent = (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}
// Takes a point counted from the window's outer corner, border included, and turns it into the
// screen coordinates the message expects.
LRESULT HitAt(HWND w, int x, int y) {
  RECT r{};
  GetWindowRect(w, &r);
  return SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
}

class WPWindows : public ::testing::Test {
 protected:
  void TearDown() override {
    // Frees in reverse order of creation, so a child made after its parent goes first. The hosts
    // follow later, because destroying a host would also destroy the panel windows still inside
    // it.
    for (auto it = Owned.rbegin(); it != Owned.rend(); ++it) Free(*it);
    Owned.clear();
    for (HWND h : Hosts) DestroyWindow(h);
    Hosts.clear();
    Application().ProcessMessages();
  }
  template <class T>
  T* Make() {
    T* c = CreateComponent<T>(nullptr);
    Owned.push_back(c);
    return c;
  }
  // A top-level self-framed form without a system frame, shown.
  TCustomWPForm* TopForm(TRect bounds, TRect border) {
    auto* f = Make<TCustomWPForm>();
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetWindowBorder(border);
    // Set after the border, because a border change moves and grows the form; in this order the
    // bounds given are the final outer ones.
    f->SetBoundsRect(bounds);
    f->Show();
    PumpFor(30);
    return f;
  }
  HWND Host(int x, int y, int w, int h) {
    HWND host = MakeHost(x, y, w, h);
    Hosts.push_back(host);
    return host;
  }

  std::vector<TComponent*> Owned;
  std::vector<HWND> Hosts;
};

TEST_F(WPWindows, OwnBorderIsTheNonClientAreaAndAnswersHitTests) {
  TCustomWPForm* f = TopForm(Bounds(200, 200, 100, 30), {4, 4, 4, 4});
  const HWND w = H(*f);
  EXPECT_EQ(WindowRect(w), Bounds(200, 200, 100, 30));
  EXPECT_EQ(ClientRectOf(w), (TRect{0, 0, 92, 22}));
  // A corner reaches a third of the side, at most 13 pixels. For 100 x 30 that is 13 across and 10
  // down, so y 9 on the left border is still the corner and y 10 is plain left.
  struct {
    int X, Y;
    LRESULT Want;
  } cases[] = {{1, 9, HTTOPLEFT},  {1, 10, HTLEFT},    {98, 9, HTTOPRIGHT},     {50, 1, HTTOP},
               {50, 15, HTCLIENT}, {50, 28, HTBOTTOM}, {98, 28, HTBOTTOMRIGHT}, {1, 25, HTBOTTOMLEFT}};
  for (const auto& c : cases) EXPECT_EQ(HitAt(w, c.X, c.Y), c.Want) << c.X << "," << c.Y;
  // Height fixed: the top and bottom borders are client area, the left border has no corner.
  f->SetDirectMinMax({0, 22, 8192, 22});
  EXPECT_EQ(HitAt(w, 50, 1), HTCLIENT);
  EXPECT_EQ(HitAt(w, 50, 28), HTCLIENT);
  // With a free height this point was within the 10 pixels of the corner.
  EXPECT_EQ(HitAt(w, 1, 5), HTLEFT);
}

TEST_F(WPWindows, FixedHeightNeverShowsTheVerticalResizeCursor) {
  TCustomWPForm* f = TopForm(Bounds(200, 200, 100, 30), {4, 4, 4, 4});
  const HCURSOR sizeNS = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENS));
  const auto cursorOnTopBorder = [&] {
    // The pointer starts outside the form, so entering the border makes the system ask for a
    // cursor again after the limits have changed.
    test::MoveMouseTo(5, 5);
    PumpFor(30);
    // One pixel below the form's top edge and halfway along it, away from both corners.
    EXPECT_TRUE(test::MoveMouseTo(250, 201));
    PumpFor(60);
    CURSORINFO ci{};
    // GetCursorInfo fails unless the size is filled in.
    ci.cbSize = sizeof(ci);
    GetCursorInfo(&ci);
    return ci.hCursor;
  };
  // Shows that the sizing cursor can be seen at all; without this the check after fixing the
  // height would prove nothing.
  EXPECT_EQ(cursorOnTopBorder(), sizeNS);  // free height: the border sizes vertically
  f->SetDirectMinMax({0, 22, 8192, 22});
  EXPECT_NE(cursorOnTopBorder(), sizeNS);
  test::MoveMouseTo(5, 5);
}

TEST_F(WPWindows, SizingMessageSnapsTheClientWidthToTheGrid) {
  TCustomWPForm* f = TopForm(Bounds(200, 200, 150, 80), {});
  f->SetMinMax({100, 50, 8192, 8192});
  // Grid steps count from the minimum width of 100, and halves round up: 104 falls back to 100,
  // 105 goes on to 110. A width of 96 is below the minimum and ends at 100.
  f->SetSizingSnap({10, 10});
  struct {
    int Width, Want;
  } cases[] = {{104, 100}, {105, 110}, {96, 100}, {131, 130}};
  for (const auto& c : cases) {
    RECT r{200, 200, 200 + c.Width, 280};
    // TRUE tells the system that the message was handled; the new size comes back in the rectangle
    // itself.
    EXPECT_EQ(SendMessageW(H(*f), WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&r)), TRUE);
    EXPECT_EQ(r.right - r.left, c.Want) << c.Width;
    EXPECT_EQ(r.left, 200);
  }
  // A left-edge drag keeps the right edge.
  RECT r{196, 200, 350, 280};
  SendMessageW(H(*f), WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&r));
  // The proposed width of 154 snaps to 150, and the 4 pixels are taken from the dragged side: 196
  // becomes 200.
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.right, 350);
}

TEST_F(WPWindows, MovedAlmostOffTheWorkAreaAFormComesBack32Pixels) {
  const TRect area = Screen().WorkAreaUnion();
  TCustomWPForm* f = TopForm(Bounds(100, 100, 200, 100), {});
  // Only 10 pixels would stay visible. The bounds are read without pumping, so the correction has
  // to happen within the SetWindowPos call.
  SetWindowPos(H(*f), nullptr, area.Right - 10, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(H(*f)).Left, area.Right - 32);
  EXPECT_EQ(f->Left(), area.Right - 32);
  SetWindowPos(H(*f), nullptr, area.Left - 190, area.Bottom - 4, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The form is 200 wide, so keeping 32 pixels in view puts its left edge 168 pixels outside the
  // area. Vertically a strip of 16 pixels has to stay.
  EXPECT_EQ(WindowRect(H(*f)).Left, area.Left - 200 + 32);
  EXPECT_EQ(WindowRect(H(*f)).Top, area.Bottom - 16);
  // An editor form stays where it is put.
  auto* editor = Make<TPluginSupportForm>();
  editor->SetBounds(100, 100, 200, 100);
  editor->Show();
  PumpFor(30);
  SetWindowPos(H(*editor), nullptr, area.Right - 10, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(H(*editor)).Left, area.Right - 10);
}

TEST_F(WPWindows, BorderChangeKeepsTheClientSizeAndMovesTheWindowUpLeft) {
  TCustomWPForm* f = TopForm(Bounds(100, 100, 200, 100), {});
  EXPECT_EQ(ClientRectOf(H(*f)), (TRect{0, 0, 200, 100}));
  f->SetWindowBorder({4, 4, 4, 4});
  PumpFor(30);
  EXPECT_EQ(WindowRect(H(*f)), Bounds(96, 96, 208, 108));
  EXPECT_EQ(ClientRectOf(H(*f)), (TRect{0, 0, 200, 100}));
  // The control's own bounds have to agree with the real window, or the next change would start
  // from stale numbers.
  EXPECT_EQ(f->BoundsRect(), Bounds(96, 96, 208, 108));
}

TEST_F(WPWindows, MaximisedInItsParentWithoutBorderThenRestored) {
  TCustomWPForm* parent = TopForm(Bounds(100, 100, 400, 300), {});
  auto* child = Make<TCustomWPForm>();
  child->SetBorderStyle(TFormBorderStyle::bsNone);
  child->SetWindowBorder({4, 4, 4, 4});
  child->SetBounds(20, 20, 100, 80);
  // From here on WindowRect reports the form in the parent's client coordinates, which is why 20,
  // 20 is expected after restoring.
  child->SetParent(parent);
  child->Show();
  PumpFor(30);
  const HWND w = H(*child);
  EXPECT_EQ(ClientRectOf(w), (TRect{0, 0, 92, 72}));
  child->SetMaximized(true);
  PumpFor(30);
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_TRUE(child->Maximized());
  EXPECT_EQ(WindowRect(w), (TRect{0, 0, 400, 300}));
  // The border is dropped while maximised, so the client area is the full 400 x 300 instead of 392
  // x 292.
  EXPECT_EQ(ClientRectOf(w), (TRect{0, 0, 400, 300}));
  EXPECT_FALSE(child->BorderActive());
  EXPECT_EQ(child->NCBorder(), (TRect{}));
  EXPECT_EQ(HitAt(w, 1, 1), HTCLIENT);
  child->SetMaximized(false);
  PumpFor(30);
  EXPECT_FALSE(IsZoomed(w));
  // Restoring brings back the outer bounds and the border together; if the border came back as an
  // ordinary border change, the window would grow by 8 each way.
  EXPECT_EQ(WindowRect(w), Bounds(20, 20, 100, 80));
  EXPECT_EQ(ClientRectOf(w), (TRect{0, 0, 92, 72}));
  EXPECT_TRUE(child->BorderActive());
  EXPECT_EQ(child->BoundsRect(), Bounds(20, 20, 100, 80));
}

TEST_F(WPWindows, CollapseAndExpandRestoreTheClientSize) {
  TCustomWPForm* f = TopForm(Bounds(100, 100, 204, 154), {2, 2, 2, 2});
  f->SetMinMax({100, 80, 8192, 8192});
  // Comes after SetMinMax, which would otherwise overwrite it with the minimum of 100 x 80.
  f->SetCaptionSize({100, 20});
  f->SetCaptionized(true);
  PumpFor(30);
  EXPECT_TRUE(f->Captionized());
  EXPECT_EQ(ClientRectOf(H(*f)), (TRect{0, 0, 100, 20}));
  // Resized while collapsed (by a real move and size of the window).
  SetWindowPos(H(*f), nullptr, 120, 120, 150, 24, SWP_NOZORDER | SWP_NOACTIVATE);
  PumpFor(30);
  f->SetCaptionized(false);
  PumpFor(30);
  EXPECT_FALSE(f->Captionized());
  // The size from before collapsing comes back, 204 - 4 by 154 - 4, so the resize in between did
  // not replace it.
  EXPECT_EQ(ClientRectOf(H(*f)), (TRect{0, 0, 200, 150}));
}

TEST_F(WPWindows, PanelBorderIsPaintedAsBlackFrameBevelAndBase) {
  HWND host = Host(100, 100, 300, 200);
  auto* panel = Make<TWPControlForm>();
  panel->SetColor(0x808080);
  panel->SetWindowBorder({3, 3, 3, 3});
  panel->SetBounds(10, 10, 60, 40);
  panel->ShowInWindow(host);
  const HWND w = H(*panel);
  EXPECT_EQ(ClientRectOf(w), (TRect{0, 0, 54, 34}));
  // RDW_FRAME is needed to have the non-client area repainted too, and RDW_UPDATENOW does it
  // before the call returns.
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  PumpFor(50);
  const std::vector<uint32_t> px = WindowPixels(w, 60, 40);
  // Pixels are stored row by row, 60 to a row, counted from the window's outer corner.
  const auto at = [&](int x, int y) { return px[size_t(y) * 60 + size_t(x)]; };
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(59, 39), 0u);
  // The bevel shifts the base grey by 86 * 128 / 256 = 43, which is 0x2B: 0x80 + 0x2B = 0xAB on
  // the light sides and 0x80 - 0x2B = 0x55 on the dark ones.
  EXPECT_EQ(at(1, 1), 0xABABABu);
  EXPECT_EQ(at(30, 1), 0xABABABu);
  EXPECT_EQ(at(30, 38), 0x555555u);
  EXPECT_EQ(at(58, 20), 0x555555u);
  // The innermost of the three border pixels, after the black frame and the bevel, has the panel's
  // own colour.
  EXPECT_EQ(at(2, 20), 0x808080u);
  // A panel without a border has no non-client area.
  auto* plain = Make<TWPControlForm>();
  plain->SetBounds(100, 10, 60, 40);
  plain->ShowInWindow(host);
  EXPECT_EQ(ClientRectOf(H(*plain)), (TRect{0, 0, 60, 40}));
}

TEST_F(WPWindows, ChildFormsFollowThePanelsRightEdge) {
  HWND host = Host(100, 100, 500, 300);
  auto* panel = Make<TWPControlForm>();
  panel->SetOptions(wpSnapChildren);
  panel->SetBounds(0, 0, 300, 200);
  panel->ShowInWindow(host);
  auto* atRight = Make<TCustomWPForm>();
  atRight->SetBorderStyle(TFormBorderStyle::bsNone);
  // Ends exactly at the panel's right edge, 200 + 100 = 300, which is what makes it follow that
  // edge.
  atRight->SetBounds(200, 10, 100, 50);
  atRight->SetParent(panel);
  atRight->Show();
  auto* stretched = Make<TCustomWPForm>();
  stretched->SetBorderStyle(TFormBorderStyle::bsNone);
  // With this option the form is widened instead of moved. It ends at 150, well short of the
  // panel's edge.
  stretched->SetOptions(stretched->Options() | wpSnapHResize);
  stretched->SetBounds(0, 100, 150, 50);
  stretched->SetParent(panel);
  stretched->Show();
  PumpFor(30);
  // The panel grows by 50, so the first form moves from 200 to 250 and the second widens from 150
  // to 200.
  panel->SetBounds(0, 0, 350, 200);
  PumpFor(30);
  EXPECT_EQ(WindowRect(H(*atRight)), Bounds(250, 10, 100, 50));
  EXPECT_EQ(WindowRect(H(*stretched)), Bounds(0, 100, 200, 50));
}

TEST_F(WPWindows, PanelShownInAForeignHostAndParkedBackInItsForm) {
  HWND host = Host(100, 100, 300, 200);
  auto* editor = Make<TPluginSupportForm>();
  // Owned by the editor and therefore not put in the fixture's list, which would free it twice.
  auto* panel = CreateComponent<TWPControlForm>(editor);
  panel->SetBounds(0, 0, 120, 80);
  panel->SetParent(editor);
  panel->ShowInWindow(host);
  const HWND w = H(*panel);
  EXPECT_EQ(GetParent(w), host);
  EXPECT_TRUE(IsWindowVisible(w));
  // The editor may have no window yet, and that counts as not shown too.
  EXPECT_FALSE(editor->HandleAllocated() && IsWindowVisible(H(*editor)));
  panel->ParkInForm(editor);
  // The handle is asked for again instead of using the stored one, so the check does not depend on
  // the panel keeping the same window when its parent changes.
  EXPECT_EQ(GetParent(H(*panel)), H(*editor));
  EXPECT_TRUE(panel->Visible());
  EXPECT_FALSE(IsWindowVisible(H(*editor)));
  panel->ShowInWindow(host);
  EXPECT_EQ(GetParent(H(*panel)), host);
  EXPECT_TRUE(IsWindowVisible(H(*panel)));
  panel->ShowInWindow(nullptr);
  EXPECT_FALSE(panel->Visible());
}

TEST_F(WPWindows, KeysTypedIntoThePanelReachTheHost) {
  HWND host = Host(100, 100, 300, 200);
  auto* panel = Make<TWPControlForm>();
  struct TKeys {
    void Down(TObject*, uint16_t& key, TShiftState) {
      // Only the press is used up. The release of X does not pass through this handler and still
      // reaches the host, so three messages are expected, not two.
      if (key == 'X') key = 0;  // used by the panel
    }
  } keys;
  panel->OnKeyDown = TKeyEvent::Bind<TKeys, &TKeys::Down>(&keys);
  panel->SetBounds(0, 0, 120, 80);
  panel->ShowInWindow(host);
  SetForegroundWindow(host);
  SetFocus(H(*panel));
  PumpFor(30);
  // Typed input goes to the focused window, so without focus the rest of the test would say
  // nothing about the panel.
  ASSERT_EQ(GetFocus(), H(*panel));
  gHostKeys.clear();
  ASSERT_TRUE(SendKey('X', true) && SendKey('X', false));
  ASSERT_TRUE(SendKey('A', true) && SendKey('A', false));
  EXPECT_TRUE(AppPumpUntil([] { return gHostKeys.size() >= 3; }, 2000));
  // Pumps a little longer after the third message, so that an unwanted fourth one would still be
  // caught by the comparison.
  PumpFor(50);
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (const MSG& m : gHostKeys) seen.emplace_back(m.message, m.wParam);
  const std::vector<std::pair<UINT, WPARAM>> want{{WM_KEYUP, 'X'}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}};
  EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace vb
