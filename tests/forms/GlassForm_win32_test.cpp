// The vector and glass forms on real windows under Wine with real input (SendInput through
// Xvfb): sizing from the border with its cursor and a move where the width is fixed, the
// drag threshold, the Shift rule that squares the window, the animations stopped on hiding
// and restarted on showing, two-finger taps, the modal form cancelled by a right press on
// another window's caption, and a layered glass form's picture at half opacity.
//
// The forms drag and size themselves (no system sizing loop runs inside the press), so the
// input can come from the test's own thread; the modal loop does run on it, so that test
// types from a second thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "controls/GlassForm.h"
#include "forms/AnimationClock.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

using test::AppPumpUntil;
void PumpFor(int ms) { test::AppPumpFor(ms); }

HWND H(TWinControl& c) { return static_cast<HWND>(c.Handle()); }

// No channel more than 2 apart.
bool AlikeColors(uint32_t a, uint32_t b) {
  for (int i = 0; i < 32; i += 8)
    if (std::abs(int((a >> i) & 0xFF) - int((b >> i) & 0xFF)) > 2) return false;
  return true;
}

HCURSOR SystemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }
// The cursor this thread set (the form sets it when the system asks over its window); the
// desktop-wide cursor can be another process's while the whole suite runs.
HCURSOR CurrentCursor() { return GetCursor(); }

// The pointer moved there and the messages of the move handled.
void MoveTo(int x, int y) {
  EXPECT_TRUE(test::MoveMouseTo(x, y)) << x << "," << y;
  PumpFor(40);
}

class VectorForms : public ::testing::Test {
 protected:
  void SetUp() override {
    test::DispMetricsStartUpAt(96);
    vec::InstallVectorRenderer();
    test::MoveMouseTo(5, 5);
  }
  void TearDown() override {
    test::Release(test::TButton::Left);
    test::SendKey(VK_SHIFT, false);
    test::MoveMouseTo(5, 5);
    for (auto it = Owned.rbegin(); it != Owned.rend(); ++it) Free(*it);
    Owned.clear();
    Application().ProcessMessages();
    glasssys::SetGestureReader(nullptr);
    DispMetricsShutDown();
  }
  template <class T>
  T* Make() {
    T* c = CreateComponent<T>(nullptr);
    Owned.push_back(c);
    return c;
  }
  template <class T = TVectorForm>
  T* TopForm(TRect bounds, TRect border) {
    auto* f = Make<T>();
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetWindowBorder(border);
    f->SetBoundsRect(bounds);
    f->Show();
    PumpFor(40);
    return f;
  }
  std::vector<TComponent*> Owned;
};

TEST_F(VectorForms, APressNearTheRightEdgeSizesWithTheResizeCursorUnlessTheWidthIsFixed) {
  TVectorForm* f = TopForm(Bounds(300, 200, 200, 120), {4, 4, 4, 4});
  MoveTo(300 + 200 - 3, 260);
  // The cursor is set when the system asks for it; a loaded machine may take a while to ask.
  const auto sizingCursor = [] { return CurrentCursor() == SystemCursor(IDC_SIZEWE); };
  EXPECT_TRUE(AppPumpUntil(sizingCursor, 2000));  // over the zone, before any press
  ASSERT_TRUE(test::Press());
  PumpFor(40);
  EXPECT_EQ(f->DragState(), szRight);
  EXPECT_TRUE(AppPumpUntil(sizingCursor, 2000));
  EXPECT_TRUE(f->GlowTarget());
  MoveTo(300 + 200 - 3 + 10, 262);
  EXPECT_EQ(f->BoundsRect(), Bounds(300, 200, 210, 120));
  // The border glows from the dragged edge: the glow colour there, the plain border colour
  // far from it.
  ASSERT_TRUE(AppPumpUntil([&] { return f->GlowLevel() == 1.0f; }));
  const uint32_t glow = 0xFF000000u | ((f->GlowColor() & 0xFF) << 16) | (f->GlowColor() & 0xFF00) |
                        ((f->GlowColor() >> 16) & 0xFF);
  const uint32_t base = BorderBaseColor(f->GetBackColor() | 0xFF000000u);
  const auto ring = [&](int32_t x, int32_t y) {
    TDIB s(f->Width(), f->Height(), 32);
    PaintControlTo(*f, s, 0, 0);
    return s.ReadPixel(x, y);
  };
  EXPECT_PRED2(AlikeColors, ring(209, 60), glow);  // the gradient's centre is on the edge
  EXPECT_EQ(ring(0, 60), base);
  ASSERT_TRUE(test::Release());
  PumpFor(40);
  EXPECT_EQ(f->DragState(), -2);
  EXPECT_FALSE(f->GlowTarget());
  ASSERT_TRUE(AppPumpUntil([&] { return f->GlowLevel() == 0.0f; }));
  EXPECT_EQ(ring(209, 60), BorderBaseColor(f->GetBackColor() | 0xFF000000u));
  RECT r{};
  GetWindowRect(H(*f), &r);
  EXPECT_EQ(r.right - r.left, 210);

  // The width fixed: the same press moves the form instead.
  TVectorForm* g = TopForm(Bounds(300, 400, 200, 120), {4, 4, 4, 4});
  g->SetDirectMinMax({192, 0, 192, 8192});
  MoveTo(300 + 200 - 3, 460);
  EXPECT_NE(CurrentCursor(), SystemCursor(IDC_SIZEWE));
  ASSERT_TRUE(test::Press());
  PumpFor(40);
  EXPECT_EQ(g->DragState(), 0);
  EXPECT_NE(CurrentCursor(), SystemCursor(IDC_SIZEWE));
  MoveTo(300 + 200 - 3 + 10, 460);
  EXPECT_EQ(g->BoundsRect(), Bounds(310, 400, 200, 120));
  ASSERT_TRUE(test::Release());
  PumpFor(40);
  // Not movable either: nothing happens, and the capture goes.
  g->SetOptions(g->Options() & ~wpMovable);
  MoveTo(310 + 200 - 3, 460);
  ASSERT_TRUE(test::Press());
  PumpFor(40);
  EXPECT_EQ(g->DragState(), -2);
  EXPECT_EQ(GetCapture(), nullptr);
  MoveTo(310 + 200 + 7, 460);
  ASSERT_TRUE(test::Release());
  PumpFor(40);
  EXPECT_EQ(g->BoundsRect(), Bounds(310, 400, 200, 120));
}

TEST_F(VectorForms, AMoveStartsAtTheDragThreshold) {
  TVectorForm* f = TopForm(Bounds(300, 200, 200, 120), {4, 4, 4, 4});
  MoveTo(400, 260);
  ASSERT_TRUE(test::Press());
  PumpFor(40);
  EXPECT_EQ(f->DragState(), 0);
  MoveTo(401, 260);  // 1 px: below the threshold of 2
  EXPECT_EQ(f->BoundsRect(), Bounds(300, 200, 200, 120));
  EXPECT_EQ(f->DragState(), 0);
  MoveTo(401, 261);
  EXPECT_EQ(f->BoundsRect(), Bounds(300, 200, 200, 120));
  MoveTo(402, 261);  // 2 px: the form moves with the pointer from now on
  EXPECT_EQ(f->BoundsRect(), Bounds(302, 201, 200, 120));
  EXPECT_EQ(f->DragState(), -1);
  MoveTo(403, 261);
  EXPECT_EQ(f->BoundsRect(), Bounds(303, 201, 200, 120));
  ASSERT_TRUE(test::Release());
  PumpFor(40);
  EXPECT_EQ(f->DragState(), -2);
}

TEST_F(VectorForms, ShiftOnTheBottomRightCornerMakesTheWindowSquare) {
  const struct {
    bool Shift;
    TRect Want;
  } cases[] = {{false, Bounds(300, 200, 230, 125)}, {true, Bounds(300, 200, 230, 230)}};
  for (const auto& c : cases) {
    TVectorForm* f = TopForm(Bounds(300, 200, 200, 120), {4, 4, 4, 4});
    MoveTo(300 + 200 - 2, 200 + 120 - 2);
    EXPECT_EQ(CurrentCursor(), SystemCursor(IDC_SIZENWSE));
    if (c.Shift) {
      ASSERT_TRUE(test::SendKey(VK_SHIFT, true));
    }
    ASSERT_TRUE(test::Press());
    PumpFor(40);
    EXPECT_EQ(f->DragState(), szBottomRight);
    MoveTo(300 + 230 - 2, 200 + 125 - 2);
    EXPECT_EQ(f->BoundsRect(), c.Want) << c.Shift;
    ASSERT_TRUE(test::Release());
    if (c.Shift) test::SendKey(VK_SHIFT, false);
    PumpFor(40);
    f->Hide();
  }
}

// The focus levels a form goes through, as OnFocusFX sees them.
struct TFocusTrace {
  TVectorForm* Form = nullptr;
  std::vector<float> Levels;
  void FocusFX(TObject*) { Levels.push_back(Form->FocusLevel()); }
};

TEST_F(VectorForms, HidingStopsTheAnimationsAndShowingStartsThemAgainFromFocusZero) {
  ApplyAnimationLevel(3);
  TVectorForm* f = TopForm(Bounds(300, 200, 200, 120), {4, 4, 4, 4});
  TFocusTrace trace{f, {}};
  f->OnFocusFX = TNotifyEvent::Bind<TFocusTrace, &TFocusTrace::FocusFX>(&trace);
  EXPECT_TRUE(f->Animating());
  EXPECT_LT(f->ShowProgress(), 1.0f);  // the flash of level 3
  ASSERT_TRUE(AppPumpUntil([&] { return f->FocusLevel() > 0.3f && f->ShowProgress() > 0.3f; }));
  ASSERT_TRUE(f->Animating());
  f->Hide();
  EXPECT_FALSE(f->Animating());
  EXPECT_EQ(f->FocusLevel(), 0.0f);
  EXPECT_EQ(f->GlowLevel(), 0.0f);
  EXPECT_EQ(f->ShowProgress(), 1.0f);
  trace.Levels.clear();
  PumpFor(100);  // nothing moves while hidden
  EXPECT_TRUE(trace.Levels.empty());
  EXPECT_EQ(f->FocusLevel(), 0.0f);
  EXPECT_EQ(f->ShowProgress(), 1.0f);
  f->Show();
  // At most the one frame the clock runs when a form becomes visible.
  EXPECT_LT(f->FocusLevel(), 0.25f);
  EXPECT_LT(f->ShowProgress(), 0.25f);
  EXPECT_TRUE(f->Animating());
  // Settled: active, the flash over, the routine off the clock; the focus rose from 0.
  EXPECT_TRUE(AppPumpUntil([&] { return !f->Animating(); }, 5000));
  EXPECT_EQ(f->FocusLevel(), 1.0f);
  EXPECT_EQ(f->ShowProgress(), 1.0f);
  ASSERT_GE(trace.Levels.size(), 3u);
  EXPECT_LT(trace.Levels.front(), 0.25f);
  EXPECT_TRUE(std::is_sorted(trace.Levels.begin(), trace.Levels.end()));
  EXPECT_EQ(trace.Levels.back(), 1.0f);
  // Below level 3 a form shows without the flash.
  ApplyAnimationLevel(2);
  f->Hide();
  f->Show();
  EXPECT_EQ(f->ShowProgress(), 1.0f);
  EXPECT_LT(f->FocusLevel(), 0.25f);
  EXPECT_TRUE(AppPumpUntil([&] { return !f->Animating(); }, 5000));
  f->OnFocusFX = {};
}

// Gestures come as WM_GESTURE with a handle the system reads; Wine has no gesture input,
// so the messages are posted to the real window and the handle names one of these.
std::vector<TGestureInfo> gGestures;
bool FedGesture(intptr_t handle, TGestureInfo& out) {
  if (handle < 1 || size_t(handle) > gGestures.size()) return false;
  out = gGestures[size_t(handle) - 1];
  return true;
}
void PostGesture(TWinControl& form, const TGestureInfo& g) {
  gGestures.push_back(g);
  ASSERT_TRUE(PostMessageW(H(form), WM_GESTURE, g.Id, LPARAM(gGestures.size())));
  PumpFor(60);
}
TGestureInfo Tap(int distance, TPoint at) {
  TGestureInfo g;
  g.Id = gidTwoFingerTap;
  g.Location = at;
  g.Arguments = uint64_t(distance);
  return g;
}

TEST_F(VectorForms, TwoFingerTapsMaximiseLargeFormsAndCloseOnAWideTap) {
  glasssys::SetGestureReader(&FedGesture);
  // Allowed to grow to 8192: a short tap maximises and restores.
  TVectorForm* large = TopForm(Bounds(300, 200, 200, 120), {4, 4, 4, 4});
  PostGesture(*large, Tap(40, {400, 260}));
  EXPECT_TRUE(large->Maximized());
  PostGesture(*large, Tap(40, {400, 260}));
  EXPECT_FALSE(large->Maximized());
  EXPECT_TRUE(large->Visible());
  PostGesture(*large, Tap(200, {400, 260}));  // wide: closes
  EXPECT_FALSE(large->Visible());
  // Limited to smaller sizes: a short tap does nothing, a wide one closes.
  TVectorForm* limited = TopForm(Bounds(300, 200, 200, 120), {4, 4, 4, 4});
  limited->SetMinMax({0, 0, 640, 480});
  PostGesture(*limited, Tap(40, {400, 260}));
  EXPECT_FALSE(limited->Maximized());
  EXPECT_TRUE(limited->Visible());
  EXPECT_EQ(limited->BoundsRect(), Bounds(300, 200, 200, 120));
  PostGesture(*limited, Tap(200, {400, 260}));
  EXPECT_FALSE(limited->Visible());
}

TEST_F(VectorForms, APanNearTheLeftEdgeSizesAndInTheMiddleMoves) {
  glasssys::SetGestureReader(&FedGesture);
  TVectorForm* f = TopForm(Bounds(300, 200, 300, 120), {4, 4, 4, 4});
  const auto pan = [&](uint32_t flags, TPoint at) {
    TGestureInfo g;
    g.Id = gidPan;
    g.Flags = flags;
    g.Location = at;
    PostGesture(*f, g);
  };
  pan(gfBegin, {450, 260});  // the middle: a move at once (touch has no threshold)
  EXPECT_EQ(f->DragState(), -1);
  pan(0, {451, 262});
  EXPECT_EQ(f->BoundsRect(), Bounds(301, 202, 300, 120));
  pan(gfEnd, {451, 262});
  EXPECT_EQ(f->DragState(), -2);
  pan(gfBegin, {301 + 20, 262});  // within 96 px of the left edge: zone 4
  EXPECT_EQ(f->DragState(), szTopLeft);
  pan(0, {301 + 10, 262 - 5});
  EXPECT_EQ(f->BoundsRect(), (TRect{291, 197, 601, 322}));
  pan(gfEnd, {301 + 10, 262 - 5});
  EXPECT_EQ(f->DragState(), -2);
}

TEST_F(VectorForms, AModalFormIsCancelledByARightPressOnAnotherWindowsFrame) {
  // Another window of the thread with a non-client frame (a self-framed form: under Wine
  // without a window manager, windows with a system caption take no pointer input).
  auto* other = Make<TCustomWPForm>();
  other->SetBorderStyle(TFormBorderStyle::bsNone);
  other->SetWindowBorder({8, 8, 8, 8});
  other->SetBoundsRect(Bounds(40, 420, 320, 160));
  other->Show();
  PumpFor(60);
  const POINT frame{200, 424};  // on its top border
  ASSERT_EQ(SendMessageW(H(*other), WM_NCHITTEST, 0, MAKELPARAM(frame.x, frame.y)), HTTOP);
  const struct {
    uint16_t Options;
    int32_t Want;
  } cases[] = {{1, mrCancel}, {0, mrNone}};
  for (const auto& c : cases) {
    auto* m = Make<TUnpaintedWPForm>();
    m->SetBorderStyle(TFormBorderStyle::bsNone);
    m->SetBoundsRect(Bounds(420, 120, 200, 100));
    m->SetFormOptions(c.Options);
    m->HandleNeeded();
    const HWND modal = H(*m);
    std::atomic<bool> done{false};
    // The modal loop runs on this thread: the input comes from another one; whatever
    // happens, the form is closed after a while so that the loop ends.
    std::thread typist([&] {
      for (int i = 0; i < 300 && !(IsWindowVisible(modal) && GetForegroundWindow() == modal); ++i) Sleep(10);
      Sleep(100);
      test::MoveMouseTo(frame.x, frame.y);
      Sleep(60);
      test::Press(test::TButton::Right);
      Sleep(30);
      test::Release(test::TButton::Right);
      for (int i = 0; i < 80 && !done; ++i) Sleep(10);
      if (!done) PostMessageW(modal, WM_CLOSE, 0, 0);
    });
    const int32_t result = m->ShowModal();
    done = true;
    typist.join();
    EXPECT_EQ(result, c.Want) << c.Options;
    EXPECT_FALSE(m->Visible());
    EXPECT_FALSE(glasssys::MouseHookInstalled());  // only while the modal form is active
    EXPECT_EQ(Application().ModalLevel(), 0);
    PumpFor(60);
  }
}

// The content: a block of colour on a white form.
struct TContent {
  TBaseGlassForm* Form = nullptr;
  void Paint(TObject*) {
    if (TDIB* s = Form->QuickCanvas()->Surface()) s->FillRect({10, 10, 30, 20}, 0xFFFF8040u);
  }
};

// A black window to show a translucent one over.
HWND MakeBackdrop(int x, int y, int w, int h) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"VbGlassFormTestBackdrop";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(WS_EX_NOACTIVATE, L"VbGlassFormTestBackdrop", L"", WS_POPUP | WS_VISIBLE, x, y, w, h,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST_F(VectorForms, ALayeredGlassFormAtOpacity128ShowsItsContentHalved) {
  const HWND backdrop = MakeBackdrop(580, 280, 80, 70);
  ASSERT_NE(backdrop, nullptr);
  struct TDestroy {
    HWND W;
    ~TDestroy() { DestroyWindow(W); }
  } destroy{backdrop};
  PumpFor(60);
  auto* g = Make<TBaseGlassForm>();
  TContent content{g};
  g->OnPaint = TNotifyEvent::Bind<TContent, &TContent::Paint>(&content);
  g->SetBorderStyle(TFormBorderStyle::bsNone);
  g->SetColor(0x00FFFFFF);
  g->SetOptions(g->Options() | wpNoFocusAnim);
  g->SetBoundsRect(Bounds(600, 300, 40, 30));
  g->SetOpacity(128);
  g->Show();
  PumpFor(80);
  ASSERT_TRUE(g->Layered());
  EXPECT_TRUE(GetWindowLongPtrW(H(*g), GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(g->FocusLevel() == 1.0f || AppPumpUntil([&] { return g->FocusLevel() == 1.0f; }));
  PumpFor(80);                    // the picture after the focus change
  ASSERT_TRUE(g->UpdateLayer());  // the system takes the picture
  const TDIB* layer = g->LayerSurface();
  ASSERT_NE(layer, nullptr);
  // Premultiplied: colour and alpha halved alike.
  EXPECT_EQ(layer->ReadPixel(15, 15), 0x80804020u);
  EXPECT_EQ(layer->ReadPixel(2, 2), 0x80808080u);
  // And on the screen, over the black backdrop: the premultiplied colours as they are.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 600 + 15, 300 + 15), RGB(0x80, 0x40, 0x20));
  EXPECT_EQ(GetPixel(screen, 600 + 2, 300 + 2), RGB(0x80, 0x80, 0x80));
  ReleaseDC(nullptr, screen);
  g->SetOpacity(255);
  PumpFor(80);
  EXPECT_EQ(layer->ReadPixel(15, 15), 0xFFFF8040u);
}

}  // namespace
}  // namespace vb
