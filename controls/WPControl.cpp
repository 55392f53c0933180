/*
 * Implements wallpapered panels and custom-framed forms that compute their own window borders,
 * size limits, edge snapping and wheel routing. A border set on a window reaches the system
 * through a frame-change request; the non-client handlers then carve the client area out of the
 * proposed rectangle. When a panel is resized, it moves or stretches its child forms before its
 * own new size takes effect, using the same sizing rule that a mouse drag uses. A form keeps two
 * borders and switches between them as it is maximised or minimised, and it remembers its last
 * expanded size so that a collapsed form can be opened again.
 */
#include "controls/WPControl.h"

#include <algorithm>
#include <climits>

#include "forms/TouchTools.h"

namespace vb {

namespace {

#ifndef SWP_FRAMECHANGED
// One test guards both constants: where the system headers define the first, the second is
// expected from them too.
constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr uint32_t SWP_NOSENDCHANGING = 0x0400;
#endif
// Position, size, stacking and activation stay as they are; what remains is the request to work
// out the non-client area again. SWP_NOSENDCHANGING keeps WM_WINDOWPOSCHANGING from being sent, so
// the handlers that move children or correct bounds do not run for a mere border change.
constexpr uint32_t kFrameChanged =
    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING;
// The redraw of a parent after a child form changed its window state: invalidate,
// erase, all children, the frame.
constexpr uint32_t kRedrawAll = 0x485;
// Stands for "leave this coordinate alone" in the client-bounds methods. Zero and negative numbers
// are valid positions, so neither could serve as the mark.
constexpr int32_t kKeep = INT32_MAX;
constexpr uint32_t kWheelRouting = 1u << 24;   // control state: a wheel routing by this control runs
constexpr uint32_t kNoActivateChild = 0x4000;  // paint flag: a shown child form does not take the focus
constexpr uint32_t kExTransparent = 0x00000020;
constexpr int32_t kShowMaximized = 3, kShowNoActivate = 4, kHide = 0;

// Borrowed pointer, set by MakeCurrent and reset by the destructor of the form it points to.
TCustomWPForm* GCurrentForm = nullptr;

// Without an application object the window system's capture alone decides; Current() is tested
// first because Application() needs the object to exist.
bool MouseCaptured() {
  return (TApplication::Current() && Application().CaptureControl()) || WindowSystem().CaptureWindow();
}

// The low word of the wheel message has flags for Shift, Ctrl and the buttons but none for Alt, so
// Alt is read from the keyboard state.
TShiftState WheelKeys(uintptr_t wp) {
  const uint32_t k = uint32_t(wp & 0xFFFF);
  TShiftState s = 0;
  if (k & MK_SHIFT) s |= ssShift;
  if (k & MK_CONTROL) s |= ssCtrl;
  if (k & MK_LBUTTON) s |= ssLeft;
  if (k & MK_RBUTTON) s |= ssRight;
  if (k & MK_MBUTTON) s |= ssMiddle;
  return s | (WindowSystem().KeyboardShiftState() & ssAlt);
}

// The high word is signed: 0x0078 gives 120, while 0xFF88 gives -120. Without the step through
// int16_t a backward turn would come out as 65416.
int32_t WheelDelta(uintptr_t wp) { return int16_t(uint16_t((wp >> 16) & 0xFFFF)); }

// A key notification (CN_KEYDOWN or CN_KEYUP) that nothing handled, offered to the form's
// OnKeyDown or OnKeyUp; a key the handler clears counts as handled.
void OfferKeyNotification(TObject* sender, const TKeyEvent& onKeyDown, const TKeyEvent& onKeyUp,
                          TMessage& m) {
  // The handler receives a local variable it may set to zero; the key code in the message itself
  // stays unchanged.
  uint16_t key = uint16_t(m.WParam);
  if (m.Msg == CN_KEYDOWN)
    onKeyDown(sender, key, WindowSystem().KeyboardShiftState());
  else
    onKeyUp(sender, key, WindowSystem().KeyboardShiftState());
  if (key == 0) m.Result = 1;
}

// Routes the wheel with the control's re-entrancy mark set, so that a wheel the
// control under the pointer hands back up to us is not routed again.
void RouteOnce(TWinControl& self, TMessage& m, bool asNotification) {
  // The mark goes up before routing and comes down in the destructor of the local struct, so it is
  // also cleared when a handler throws. A mark left standing would make PanelWheelNotification
  // ignore later wheel turns.
  self.SetControlState(self.ControlState() | kWheelRouting);
  struct TClear {
    TWinControl& C;
    ~TClear() { C.SetControlState(C.ControlState() & ~kWheelRouting); }
  } clear{self};
  RouteMouseWheel(self, m, asNotification);
}

// The wheel notification of the panels and the editor form: routed, else the control's own
// wheel handling; it always ends handled.
void PanelWheelNotification(TWinControl& self, TMessage& m) {
  // While this control is routing, the message goes back with a zero result; the routing that is
  // under way then sees that nothing here took it.
  if (m.Result || (self.ControlState() & kWheelRouting)) return;
  // During a mouse capture the wheel is swallowed, so a turn in the middle of a drag changes
  // neither this control nor its neighbours.
  if (MouseCaptured()) {
    m.Result = 1;
    return;
  }
  RouteOnce(self, m, true);
  // Own handling is the fallback for a wheel that routing left untouched. The result becomes 1 in
  // either case, which stops the turn from travelling further.
  if (!m.Result) self.DoMouseWheel(WheelKeys(m.WParam), WheelDelta(m.WParam), PointFromLParam(m.LParam));
  m.Result = 1;
}

// The wheel handler of the panels and the editor form: routed, else the control's own wheel
// handling (directly: the notification to itself would route the wheel a second time).
void PanelWheelHandler(TWinControl& self, TMessage& m) {
  if (m.Result) return;
  if (MouseCaptured()) {
    m.Result = 1;
    return;
  }
  RouteOnce(self, m, false);
  if (!m.Result) self.DoMouseWheel(WheelKeys(m.WParam), WheelDelta(m.WParam), PointFromLParam(m.LParam));
  m.Result = 1;
}

// The parent's client area as the sizing rule's area, with the forms to snap to.
TSizingFrame FrameOf(const TCustomWPForm& f) {
  // Takes over the form's own limits and nothing else; SizingRule adds the snap switch, the area
  // and the neighbouring forms when snapping is wanted.
  TSizingFrame s;
  s.NCBorder = f.NCBorder();
  s.MinMax = f.MinMax();
  s.CaptionSize = f.CaptionSize();
  s.Grid = f.SizingSnap();
  s.SnapBuffer = f.SnapBuffer();
  return s;
}

// The product is formed in 64 bits and the division truncates towards zero: 5 scaled by 3/2 gives
// 7, and -5 gives -7. The divisor must not be zero, which both ChangeScale methods check
// beforehand.
TRect ScaleRect(const TRect& r, int32_t m, int32_t d) {
  const auto s = [&](int32_t v) { return int32_t(int64_t(v) * m / d); };
  return {s(r.Left), s(r.Top), s(r.Right), s(r.Bottom)};
}

// A parent control takes precedence over a foreign parent window. Its handle is requested only if
// it has one already; otherwise the answer is null and the caller sends nothing.
void* ParentHandleOf(TWinControl& c) {
  if (c.Parent()) return c.Parent()->HandleAllocated() ? c.Parent()->Handle() : nullptr;
  return c.ParentWindow();
}

}  // namespace

// ---------------------------------------------------------------------------
// TWPControl

TWPControl::TWPControl(TComponent* owner)
    : TExtraQuickCustomControl(owner), FWallPaperBmp(std::make_unique<TDIBmp>()) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
  // The record borrows the bitmap that the control owns. The address stays valid for the control's
  // life because SetWallPaper refills this object instead of replacing it.
  FWallpaper.Bmp = FWallPaperBmp.get();
  FWallpaper.Owner = this;
  FWallPaperBmp->OnChange = TNotifyEvent::Bind<TWPControl, &TWPControl::WallPaperChanged>(this);
  SetParentShowHint(false);
  SetShowHint(true);
}

// The event is unhooked first, so a change raised while the bitmap is torn down cannot call into a
// control that is already being destroyed.
TWPControl::~TWPControl() { FWallPaperBmp->OnChange = {}; }

void TWPControl::WallPaperChanged(TObject*) { Invalidate(); }

// The wallpaper is anchored at the window's outer corner. Client drawing starts further in, so a
// border of 4 on the left and 20 on top gives the offset (-4, -20), and the pattern runs on from
// frame to client without a seam.
void TWPControl::SetWindowBorder(const TRect& r) {
  FWindowBorder = r;
  FWallpaper.Offset = {-r.Left, -r.Top};
  // The system asks for the new non-client size; nothing is repainted here.
  if (TWindowSite* site = Site()) site->PlaceWindow({}, kFrameChanged | SWP_NOREDRAW);
}

void TWPControl::SetWallPaper(const TDIBmp* bmp) {
  // Null empties the bitmap; Paint still runs afterwards with the empty wallpaper.
  if (bmp)
    FWallPaperBmp->Assign(bmp);
  else
    FWallPaperBmp->Clear();
  Invalidate();
}

// Derived from the outer size and the border, not asked of the system, so it also works without a
// window. Width 100 with borders of 4 and 4 gives 92; a width of 6 gives 0 instead of -2.
TRect TWPControl::GetClientRect() const {
  const TRect& b = FWindowBorder;
  return {0, 0, std::max(0, Width() - b.Left - b.Right), std::max(0, Height() - b.Top - b.Bottom)};
}

void TWPControl::CreateParams(TCreateParams& params) {
  TExtraQuickCustomControl::CreateParams(params);
  // With these class styles the system would invalidate the whole window at each size change;
  // without them only the newly uncovered parts need painting.
  params.ClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TWPControl::Paint() {
  // An assigned handler replaces the wallpaper entirely, so it has to cover the background itself.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  const TRect c = GetClientRect();
  // The off-screen surface is preferred and is the path that honours FillAlpha; a plain device
  // context is the fallback.
  if (TDIB* surface = QuickCanvas()->Surface())
    TileWallpaper(FWallpaper, *surface, c.Right, c.Bottom, FillAlpha());
  else if (void* dc = Canvas()->Handle())
    TileWallpaperDC(FWallpaper, dc, c.Right, c.Bottom, true);
}

// With null the control is hidden before it loses its parent. With a window it is made visible
// last, once the new parent window is set, so that it shows up in the right place.
void TWPControl::ShowInWindow(void* window) {
  if (!window) SetVisible(false);
  SetParent(nullptr);
  SetParentWindow(window);
  if (window) SetVisible(true);
}

// Changes the parent window but not the visibility. A null form leaves the control with no parent
// at all.
void TWPControl::ParkInForm(TCustomForm* form) {
  SetParent(nullptr);
  SetParentWindow(form ? form->Handle() : nullptr);
}

void TWPControl::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  // Equal factors need no work and a zero divisor would fault in the divisions below. The
  // inherited scaling is called in both cases.
  if (m != d && d != 0) {
    if (!FWallPaperBmp->Empty())
      if (TDispMetrics* metrics = QuickCanvas()->DispMetrics())
        FWallPaperBmp->SetDesignDPI(metrics->PPI(), 0);
    // The wallpaper's border and offset are pixel values and must grow with the control: at 144/96
    // a border of 10 becomes 15.
    FWallpaper.SetBorder(ScaleRect(FWallpaper.Border, m, d));
    FWallpaper.Offset = {int32_t(int64_t(FWallpaper.Offset.X) * m / d),
                         int32_t(int64_t(FWallpaper.Offset.Y) * m / d)};
  }
  TExtraQuickCustomControl::ChangeScale(m, d, scalePosition);
}

// The map points to the base class's map. Handlers pass their own class's map to Inherited to
// continue with the handling above it, so a derived class must pass its own, not this one.
const TMessageMap& TWPControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TWPControl::WMNCCalcSize>(WM_NCCALCSIZE),
      On<&TWPControl::WMNCPaint>(WM_NCPAINT),
      On<&TWPControl::WMWindowPosChanging>(WM_WINDOWPOSCHANGING),
      On<&TWPControl::WMMove>(WM_MOVE),
      On<&TWPControl::CMMouseWheel>(CM_MOUSEWHEEL),
  };
  static const TMessageMap map{&TExtraQuickCustomControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TWPControl::WMNCCalcSize(TMessage& m) {
  if (!HasWindowBorder()) {
    Inherited(ClassMessages(), m);
    return;
  }
  // Both forms of the message start with the proposed window rectangle.
  auto* r = reinterpret_cast<TRect*>(m.LParam);
  // The rectangle is shrunk in place: what remains on return is the client area, and the strip
  // taken off becomes the frame that WMNCPaint fills.
  ShrinkByBorder(*r, FWindowBorder);
  m.Result = 0;
}

void TWPControl::WMNCPaint(TMessage& m) {
  if (!HasWindowBorder() || !Site()) {
    Inherited(ClassMessages(), m);
    return;
  }
  PaintWindowFrame(*this, m.WParam, FWindowBorder, FWallpaper, FFrameCount);
  m.Result = 0;
}

// Paints the strip between the window's outer edge and its client area, with the wallpaper if
// there is one, else with plain fills derived from the control's colour. Does nothing without a
// window or when no device context can be had.
void PaintWindowFrame(TWinControl& control, uintptr_t wParam, const TRect& border, const TWallpaperRecord& wp,
                      int32_t frames) {
  TWindowSite* site = control.Site();
  if (!site) return;
  void* window = site->Handle();
  void* dc = wpsys::GetWindowDC(window);
  if (!dc) return;
  // Gives the device context back on each way out, including the early return below.
  struct TRelease {
    void* W;
    void* DC;
    ~TRelease() { wpsys::ReleaseWindowDC(W, DC); }
  } release{window, dc};
  TWindowSystem& ws = WindowSystem();
  const int32_t w = control.Width(), h = control.Height();
  // In window coordinates, where (0, 0) is the outer corner: a window 200 wide with a right border
  // of 4 has its client area end at 196.
  const TRect client{border.Left, border.Top, w - border.Right, h - border.Bottom};
  TRegion update;
  if (wpsys::NCPaintRegion(window, wParam, update)) {
    // The client part is cut from the update region, because a window context could draw over it.
    // If nothing is left, the frame needs no painting.
    update.Subtract(client);
    if (update.IsEmpty()) return;
    ws.IntersectClipRegion(dc, update);
  } else {
    // No region is available, so the entire frame is painted with the client area clipped out.
    ws.ExcludeClip(dc, client);
  }
  if (wp.Bmp && !wp.Bmp->Empty()) {
    // Works on a copy with a zero offset: this context starts at the outer corner, whereas the
    // offset in the record is meant for drawing that starts at the client corner.
    TWallpaperRecord whole = wp;
    whole.Offset = {};
    TileWallpaperDC(whole, dc, w, h, false);
  } else {
    for (const TFrameFill& f : FrameFills(w, h, border, control.Color(), frames))
      ws.FillRect(dc, f.Rect, f.Color);
  }
}

// Runs before the size changes, while Width() and Height() still give the old values; the message
// holds the new outer ones. Both are reduced by the border because the children's positions refer
// to the client area.
void TWPControl::WMWindowPosChanging(TMessage& m) {
  const auto* wp = reinterpret_cast<const TWindowPosRecord*>(m.LParam);
  if ((FOptions & wpSnapChildren) && wp && !(wp->Flags & SWP_NOSIZE) &&
      (wp->Cx != Width() || wp->Cy != Height())) {
    const TRect c = GetClientRect();
    const int32_t bw = FWindowBorder.Left + FWindowBorder.Right,
                  bh = FWindowBorder.Top + FWindowBorder.Bottom;
    FollowChildren(c.Width(), c.Height(), std::max(0, wp->Cx - bw), std::max(0, wp->Cy - bh));
  }
  Inherited(ClassMessages(), m);
}

// W and H are the old client size, W2 and H2 the new one. A child takes part on an axis when it
// touches an edge there: at the near edge it can stretch, at the far edge it stretches or moves
// along. A child that touches neither edge stays put.
void TWPControl::FollowChildren(int32_t W, int32_t H, int32_t W2, int32_t H2) {
  bool locked = false;
  struct TUnlock {
    bool& Locked;
    ~TUnlock() {
      if (Locked) wpsys::LockDrawing(nullptr);
    }
  } unlock{locked};
  // The last child first; an error for one child ends the pass (and is reported).
  for (int32_t i = ControlCount() - 1; i >= 0; --i) {
    auto* f = dynamic_cast<TCustomWPForm*>(Controls(i));
    if (!f || !f->ScreenSnap() || f->Align() != alNone || f->Maximized()) continue;
    // A collapsed form counts as fixed, so it is moved along but keeps its caption size.
    const bool resizable = f->Resizable() && !f->Captionized();
    const TWPControlOptions o = f->Options();
    const TRect r = f->BoundsRect();
    TRect n = r;
    // Touching the left edge is enough; the width grows by the full difference. When the panel
    // goes from 800 to 1000, a child at 0..300 becomes 0..500 and one at 0..800 becomes 0..1000.
    if (r.Left == 0 && (o & wpSnapHResize) && resizable) {
      n.Right += W2 - W;
    } else if (r.Right == W) {
      // The right edge is pulled to the new border and the rule is applied as if the left edge
      // were dragged, which enforces the size limits without snapping. The shift that follows
      // brings the right edge to W2 in both cases: a child that may not stretch goes from 500..800
      // to 700..1000 when the panel grows to 1000.
      if ((o & wpSnapHResize) && resizable) {
        n.Right = W2;
        n = f->SizingRule(szLeft, n, false);
      }
      n = n.Offset(W2 - n.Right, 0);
    }
    // The same choice for the vertical axis, starting from what the horizontal step left in n.
    if (r.Top == 0 && (o & wpSnapVResize) && resizable) {
      n.Bottom += H2 - H;
    } else if (r.Bottom == H) {
      if ((o & wpSnapVResize) && resizable) {
        n.Bottom = H2;
        n = f->SizingRule(szTop, n, false);
      }
      n = n.Offset(0, H2 - n.Bottom);
    }
    if (n == r) continue;
    // Drawing is locked once, at the first child that really changes and asks for it; the local
    // struct releases it on leaving, even by an exception. A lock left behind would freeze the
    // panel's display.
    if ((o & wpNoFlickerSizing) && !locked && HandleAllocated()) {
      wpsys::LockDrawing(Handle());
      locked = true;
    }
    const TRect& nc = f->NCBorder();
    const TRect& mm = f->MinMax();
    // Limits and grid apply to the inner size, so the border comes off before snapping and goes
    // back on afterwards: an outer width of 208 with borders of 4 and 4 is checked as 200.
    const int32_t cw = SnapToGrid(n.Width() - nc.Left - nc.Right, mm.Left, mm.Right, f->SizingSnap().X);
    const int32_t ch = SnapToGrid(n.Height() - nc.Top - nc.Bottom, mm.Top, mm.Bottom, f->SizingSnap().Y);
    f->SetBounds(n.Left, n.Top, cw + nc.Left + nc.Right, ch + nc.Top + nc.Bottom);
  }
}

void TWPControl::WMMove(TMessage& m) {
  // The inherited handling goes first, so that OnMove finds the control's position up to date.
  Inherited(ClassMessages(), m);
  OnMove(this);
}

void TWPControl::CMMouseWheel(TMessage& m) { PanelWheelNotification(*this, m); }

void TWPControl::MouseWheelHandler(TMessage& m) { PanelWheelHandler(*this, m); }

// ---------------------------------------------------------------------------
// TWPControlForm

TWPControlForm::TWPControlForm(TComponent* owner) : TWPControl(owner) { SetPaintRoot(true); }

// System keys, those pressed together with Alt, share one handler with the plain keys; the handler
// tells down from up by the message number.
const TMessageMap& TWPControlForm::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TWPControlForm::WMKey>(WM_KEYDOWN),    On<&TWPControlForm::WMKey>(WM_KEYUP),
      On<&TWPControlForm::WMKey>(WM_SYSKEYDOWN), On<&TWPControlForm::WMKey>(WM_SYSKEYUP),
      On<&TWPControlForm::WMChar>(WM_CHAR),      On<&TWPControlForm::CNKey>(CN_KEYDOWN),
      On<&TWPControlForm::CNKey>(CN_KEYUP),
  };
  static const TMessageMap map{&TWPControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TWPControlForm::WMKey(TMessage& m) {
  // Handlers get a copy. Setting it to zero ends the processing; otherwise the inherited handling
  // and the parent window receive the key as it arrived in the message.
  uint16_t key = uint16_t(m.WParam);
  const TShiftState shift = WindowSystem().KeyboardShiftState();
  if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN)
    OnKeyDown(this, key, shift);
  else
    OnKeyUp(this, key, shift);
  if (key == 0) {
    m.Result = 0;  // used here
    return;
  }
  Inherited(ClassMessages(), m);
  // Nothing here wanted the key: the window we live in (the host's) gets it unchanged.
  if (void* parent = ParentHandleOf(*this)) WindowSystem().SendMessageTo(parent, m.Msg, m.WParam, m.LParam);
}

void TWPControlForm::WMChar(TMessage& m) {
  char c = char(m.WParam & 0xFF);
  OnKeyPress(this, c);
  // A handler that sets the character to zero has consumed it, and the inherited handling is
  // skipped.
  if (c == 0) return;
  Inherited(ClassMessages(), m);
}

void TWPControlForm::CNKey(TMessage& m) {
  // Here the order is the reverse of WMKey: the inherited handling has first choice, and the
  // events see only a notification it left unhandled.
  Inherited(ClassMessages(), m);
  if (m.Result) return;
  OfferKeyNotification(this, OnKeyDown, OnKeyUp, m);
}

// ---------------------------------------------------------------------------
// TCustomWPForm

TCustomWPForm::TCustomWPForm(TComponent* owner) : TCustomForm(owner) {
  // This must come first: QuickCanvas() casts the canvas to this type without a check, and the
  // following lines already use it.
  SetCanvas(std::make_unique<TQuickControlCanvasEx>(this));
  FPaintFlags |= qfPaintRoot | qfNoFlicker;
  QuickCanvas()->SetPaintFlags(FPaintFlags);
  QuickCanvas()->PaintList().MarkStale();
  FSnapBuffer = 8;
}

TCustomWPForm::~TCustomWPForm() {
  // Otherwise CurrentWPForm() would go on handing out the address of a destroyed form.
  if (GCurrentForm == this) GCurrentForm = nullptr;
  if (TQuickControlCanvasEx* q = QuickCanvas())
    if (TQuickPaintList* list = q->PaintListIfAny()) list->Clear();
}

TCustomWPForm* CurrentWPForm() noexcept { return GCurrentForm; }

// The unchecked cast relies on the canvas installed by the constructor; a canvas of another type
// must not be set on these forms.
TQuickControlCanvasEx* TCustomWPForm::QuickCanvas() const noexcept {
  return static_cast<TQuickControlCanvasEx*>(Canvas());
}

// The flags exist twice, in the form and in its canvas, and must change together. The paint list
// is built anew and the window styles follow, since both solidity and the paint-root role are
// among the flags.
void TCustomWPForm::SetPaintFlags(uint32_t flags) {
  FPaintFlags = flags;
  QuickCanvas()->SetPaintFlags(flags);
  InvalidatePaintList(this);
  UpdateWindowStyle();
}

// Left and Top hold the smallest inner size, Right and Bottom the largest, capped at 8192 scaled
// by the display metrics. The caption size is set to the minimum as well, which makes collapsing
// impossible until a lower caption height is given.
void TCustomWPForm::SetMinMax(const TRect& r) {
  const TDispMetrics* metrics = QuickCanvas()->DispMetrics();
  const int32_t limit = metrics ? metrics->Scale(8192) : 8192;
  FMinMax = {r.Left, r.Top, std::min(r.Right, limit), std::min(r.Bottom, limit)};
  FCaptionSize = {r.Left, r.Top};
}

void TCustomWPForm::ResetMinMax() {
  const TDispMetrics* metrics = QuickCanvas()->DispMetrics();
  const int32_t limit = metrics ? metrics->Scale(8192) : 8192;
  FMinMax = {0, 0, limit, limit};
}

// The collapsed state is derived from the height and not stored. With a caption height of 20 and a
// minimum of 100, a client height of 20 counts as collapsed and 21 does not.
bool TCustomWPForm::Captionized() const {
  return FCaptionSize.Y < FMinMax.Top && ClientHeight() <= FCaptionSize.Y;
}

// Asks the system for the window's placement; a form without a window is not maximised.
bool TCustomWPForm::Maximized() const {
  TWindowPlacementInfo p;
  return HandleAllocated() && wpsys::GetPlacement(Site()->Handle(), p) &&
         p.State == TWindowPlacementInfo::wsMaximized;
}

bool TCustomWPForm::Resizable() const {
  // Minimum and maximum must agree on both axes to make a form fixed; one free axis keeps it
  // resizable.
  return !Maximized() && !(FMinMax.Left == FMinMax.Right && FMinMax.Top == FMinMax.Bottom);
}

TRect TCustomWPForm::GetClientRect() const {
  const TRect& b = FNCBorder;
  return {0, 0, std::max(0, Width() - b.Left - b.Right), std::max(0, Height() - b.Top - b.Bottom)};
}

// FNCBorder is the border in force, and the sizing and hit-test code reads that one. This switches
// the fields alone; the system learns of it through ApplyFrame or through the position change that
// is under way.
void TCustomWPForm::SetBorderActive(bool value) {
  FBorderActive = value;
  FNCBorder = value ? FWindowBorder : FAltBorder;
}

void TCustomWPForm::ApplyFrame() {
  if (TWindowSite* site = Site()) site->PlaceWindow({}, kFrameChanged);
}

void TCustomWPForm::SetWindowBorder(const TRect& r) {
  // Border and bounds are noted before the change, since the frame request below already works
  // with the new border.
  const TRect oldNC = FNCBorder;
  const TRect oldBounds = BoundsRect();
  FWindowBorder = r;
  SetBorderActive(FBorderActive);
  ApplyFrame();
  if (Maximized()) {
    // The maximised window takes its frame off screen; the placement keeps it maximised.
    TWindowPlacementInfo p;
    const int32_t w = wpsys::SizingFrameWidth();
    if (wpsys::GetPlacement(Site()->Handle(), p))
      wpsys::SetPlacement(Site()->Handle(), p.Normal, kShowMaximized, {1 - w, 1 - w});
  } else if (!FScaling) {
    // The outer bounds are worked out again from the old and new borders. During ChangeScale this
    // is skipped, because the bounds have been scaled by then and would be changed twice.
    SetBoundsRect(BoundsForBorderChange(oldBounds, oldNC, FNCBorder));
  }
}

TRect TCustomWPForm::GetInnerRect() const { return GetClientRect(); }

void TCustomWPForm::UpdateWindowStyle() {
  TWindowSite* site = Site();
  // Flags may be set before the window exists; CreateWnd calls this again once it does.
  if (!site) return;
  if (IsSolid())
    wpsys::ChangeExStyle(site->Handle(), 0, kExTransparent);
  else
    wpsys::ChangeExStyle(site->Handle(), kExTransparent, 0);
  // With WS_CLIPCHILDREN the system would keep the form's drawing out of its child windows' areas.
  // A paint root goes without the style; CreateParams does the same for the moment of creation.
  if (FPaintFlags & qfPaintRoot)
    site->ChangeStyle(0, WS_CLIPCHILDREN);
  else
    site->ChangeStyle(WS_CLIPCHILDREN, 0);
  quicksys::RegisterTouchHitTesting(site->Handle());  // where the system knows it
}

bool TCustomWPForm::IsSolid() const { return (FPaintFlags & qfSolid) != 0; }
bool TCustomWPForm::IsShown() const { return Visible(); }

// Collapsed sizes are not recorded, so FRestoreSize keeps the last expanded inner size for
// SetCaptionizedEx to return to.
void TCustomWPForm::RememberSize() {
  if (Captionized()) return;
  const TRect r = GetInnerRect();
  FRestoreSize = {r.Width(), r.Height()};
}

// Takes the client area's position and size and adds the border in force. With borders of 4, 20, 4
// and 4, a client area at (100, 100) of 200 x 150 gives bounds at (96, 80) of 208 x 174.
void TCustomWPForm::SetClientBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
  const TRect& b = FNCBorder;
  SetBounds(x == kKeep ? Left() : x - b.Left, y == kKeep ? Top() : y - b.Top, w + b.Left + b.Right,
            h + b.Top + b.Bottom);
}

void TCustomWPForm::SetRestoredClientBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
  SetRestoredClientBoundsEx(x, y, w, h, true);
}

void TCustomWPForm::SetRestoredClientBoundsEx(int32_t x, int32_t y, int32_t w, int32_t h,
                                              bool keepCollapsed) {
  TWindowPlacementInfo p;
  if (HandleAllocated() && wpsys::GetPlacement(Site()->Handle(), p) &&
      p.State == TWindowPlacementInfo::wsMaximized) {
    // The regular border is used here, not the one in force, since the rectangle describes the
    // window after it is restored.
    const TRect& b = FWindowBorder;
    const int32_t cx = x == kKeep ? p.Normal.Left + b.Left : x;
    const int32_t cy = y == kKeep ? p.Normal.Top + b.Top : y;
    const TRect normal{cx - b.Left, cy - b.Top, cx + w + b.Right, cy + h + b.Bottom};
    const int32_t w0 = wpsys::SizingFrameWidth();
    // The restored bounds change; the window stays maximised (and hidden when it is).
    wpsys::SetPlacement(Site()->Handle(), normal, IsShown() ? kShowMaximized : kHide, {1 - w0, 1 - w0});
    return;
  }
  // A collapsed form stores the new size for later and keeps its present client size, so the call
  // below merely moves it. SetCaptionizedEx passes false to get past this when it expands the
  // form.
  if (keepCollapsed && Captionized()) {
    FRestoreSize = {w, h};
    w = ClientWidth();
    h = ClientHeight();
  }
  SetClientBounds(x, y, w, h);
}

// The result's Right and Bottom hold width and height, not edges, which matches the parameters of
// SetRestoredClientBounds. Returns 2 for a maximised form, described by its restored placement,
// and 0 otherwise. A collapsed form reports the size it will expand to.
int32_t TCustomWPForm::GetClientBoundsOnScreen(TRect& out) {
  TWindowPlacementInfo p;
  const TRect& b = FWindowBorder;
  if (HandleAllocated() && wpsys::GetPlacement(Site()->Handle(), p) &&
      p.State == TWindowPlacementInfo::wsMaximized) {
    out = {p.Normal.Left + b.Left, p.Normal.Top + b.Top, p.Normal.Width() - b.Left - b.Right,
           p.Normal.Height() - b.Top - b.Bottom};
    return 2;
  }
  const TPoint size = Captionized() ? FRestoreSize : TPoint{ClientWidth(), ClientHeight()};
  out = {Left() + FNCBorder.Left, Top() + FNCBorder.Top, size.X, size.Y};
  return 0;
}

void TCustomWPForm::SetCaptionizedEx(bool value, bool keepRightEdge) {
  if (value == Captionized()) return;
  // A maximised form is restored first, so that the sizes below come from its normal state and
  // SetRestoredClientBoundsEx takes its ordinary path.
  SetMaximized(false);
  TPoint size;
  if (value) {
    RememberSize();
    size = FCaptionSize;
  } else {
    size = FRestoreSize;
  }
  int32_t x = kKeep;
  // Moves the left side so that the right one stays where it is: a client area at 100 with width
  // 300 that shrinks to 120 starts at 280.
  if (keepRightEdge) x = Left() + FNCBorder.Left + ClientWidth() - size.X;
  // Expanding must not be taken for a resize of the collapsed form.
  SetRestoredClientBoundsEx(x, kKeep, size.X, size.Y, false);
}

void TCustomWPForm::SetMaximized(bool value) {
  if (value == Maximized() || !HandleAllocated()) return;
  RememberSize();
  // The change of state triggers WMWindowPosChanged, which calls RememberSize and overwrites the
  // field; the value noted here is put back at the end.
  const TPoint keep = FRestoreSize;
  void* parent = nullptr;
  if (Visible() && Parent() && Parent()->Visible() && Parent()->HandleAllocated())
    parent = Parent()->Handle();
  // The parent's drawing is held back during the switch to avoid showing intermediate states.
  // Nothing is painted in the meantime, so a full redraw is requested once drawing is back on.
  if (parent) wpsys::SetRedraw(parent, false);
  wpsys::ShowMaximized(Site()->Handle(), value);
  if (parent) {
    wpsys::SetRedraw(parent, true);
    wpsys::Redraw(parent, kRedrawAll);
  }
  FRestoreSize = keep;
}

// A child form is held within its parent's client area and a top-level form within the screens'
// work areas. In a foreign parent window the position is left as requested.
void TCustomWPForm::KeepVisible(int32_t& x, int32_t& y, int32_t w, int32_t) {
  if (Parent()) {
    const TRect c = Parent()->ClientRect();
    KeepVisibleInParent(x, y, w, c.Width(), c.Height());
  } else if (!ParentWindow()) {
    KeepVisibleOnScreen(x, y, w, Screen().WorkAreaUnion());
  }
}

void TCustomWPForm::MakeCurrent() {
  // A hidden form leaves the previous current form in place.
  if (IsShown()) GCurrentForm = this;
}

void TCustomWPForm::ActivateChild() {
  // The blocking flag shares FPaintFlags with the drawing flags, so SetPaintFlags replaces it too.
  if (!(FPaintFlags & kNoActivateChild) && Parent() && Visible() && CanFocus()) SetFocus();
}

void TCustomWPForm::ShowNoActivate() {
  // Set before anything is shown, and even for a form that is visible already; SetZOrder reads it
  // later to raise the form without activating it.
  FNoActivateShow = true;
  if (Visible()) return;
  TControl::SetVisible(true);  // NOLINT(bugprone-parent-virtual-call): the window is shown below
  DoShow();
  if (Parent() && !Parent()->HandleAllocated()) return;  // shown with its parent
  if (!wpsys::ShowNoActivate(Handle())) Site()->Show(true);
}

// Turns a proposed rectangle into a permitted one for the edge being dragged. Snapping needs the
// consent of both caller and form; without it no area or neighbours are collected, which is how
// FollowChildren applies the limits alone.
TRect TCustomWPForm::SizingRule(int32_t edge, const TRect& proposed, bool screenSnap) {
  TSizingFrame f = FrameOf(*this);
  f.ScreenSnap = screenSnap && FScreenSnap;
  if (f.ScreenSnap) {
    TScreen& screen = Screen();
    for (int32_t i = 0; i < screen.FormCount(); ++i) {
      auto* o = dynamic_cast<TCustomWPForm*>(screen.Forms(i));
      // Neighbours must share this form's parent, or their coordinates would not be comparable.
      if (!o || o == this || !o->Visible() || o->Parent() != Parent() || o->Maximized() || !o->ScreenSnap())
        continue;
      f.Others.push_back(o->BoundsRect());
    }
    if (Parent()) {
      f.Area = Parent()->ClientRect();
    } else {
      // The centre of the proposed rectangle selects the monitor, so a form being dragged across
      // snaps to the work area it is mostly heading for.
      const TPoint centre{proposed.Left + proposed.Width() / 2, proposed.Top + proposed.Height() / 2};
      f.Area = screen.MonitorFromPoint(centre).WorkArea;
    }
  }
  return ApplySizingRule(f, edge, proposed, (WindowSystem().KeyboardShiftState() & ssAlt) != 0);
}

void TCustomWPForm::SetZOrder(bool topMost) {
  // Child forms and forms without a window take the inherited route; the direct placement below is
  // for top-level windows.
  TWindowSite* site = Parent() ? nullptr : Site();
  if (!site) {
    TCustomForm::SetZOrder(topMost);
    InvalidatePaintList(this);
    return;
  }
  // A top-level form: on top (activated unless shown without activation) or at the bottom.
  if (topMost)
    site->PlaceWindow({}, SWP_NOMOVE | SWP_NOSIZE | (FNoActivateShow ? SWP_NOACTIVATE : 0));
  else
    site->SendToBack();
}

void TCustomWPForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TCustomForm::SetBounds(left, top, width, height);
  InvalidatePaintList(this);
}

void TCustomWPForm::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  if (m == d || d == 0) return;
  // Tells SetWindowBorder to leave the bounds alone. The local struct clears the flag and
  // re-enables alignment even if a step throws.
  FScaling = true;
  DisableAlign();
  struct TDone {
    TCustomWPForm& F;
    ~TDone() {
      F.FScaling = false;
      F.EnableAlign();
    }
  } done{*this};
  // The position is saved and put back, so the form keeps its top-left corner whatever
  // scalePosition says.
  const int32_t left = Left(), top = Top();
  TCustomForm::ChangeScale(m, d, scalePosition);
  SetBounds(left, top, Width(), Height());
  // SetMinMax overwrites the caption size with the minimum, so it is saved first and scaled
  // separately.
  const TPoint caption = FCaptionSize;
  SetMinMax(ScaleRect(FMinMax, m, d));
  SetWindowBorder(ScaleRect(FWindowBorder, m, d));
  FCaptionSize = {int32_t(int64_t(caption.X) * m / d), int32_t(int64_t(caption.Y) * m / d)};
  FSnapBuffer = int32_t(int64_t(FSnapBuffer) * m / d);
  SetBorderActive(FBorderActive);
}

void TCustomWPForm::CreateParams(TCreateParams& params) {
  TCustomForm::CreateParams(params);
  if (FPaintFlags & qfPaintRoot) params.Style &= ~WS_CLIPCHILDREN;
}

void TCustomWPForm::CreateWnd() {
  TCustomForm::CreateWnd();
  // A newly created window starts from CreateParams' styles, so those that depend on the paint
  // flags are applied after each creation.
  UpdateWindowStyle();
}

void TCustomWPForm::WndProc(TMessage& m) {
  // The touch engine sees touch messages first; those it declines go through the normal dispatch.
  if (m.Msg == WM_TOUCH)
    if (TTouchEngine* engine = TouchEngine(); engine && engine->HandleTouch(*this, m)) {
      m.Result = 0;
      return;
    }
  TCustomForm::WndProc(m);
}

const TMessageMap& TCustomWPForm::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TCustomWPForm::WMPaint>(WM_PAINT),
      On<&TCustomWPForm::WMEraseBkgnd>(WM_ERASEBKGND),
      On<&TCustomWPForm::WMNCCalcSize>(WM_NCCALCSIZE),
      On<&TCustomWPForm::WMNCHitTest>(WM_NCHITTEST),
      On<&TCustomWPForm::WMGetMinMaxInfo>(WM_GETMINMAXINFO),
      On<&TCustomWPForm::WMSizing>(WM_SIZING),
      On<&TCustomWPForm::WMWindowPosChanging>(WM_WINDOWPOSCHANGING),
      On<&TCustomWPForm::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
      On<&TCustomWPForm::WMReleaseLock>(WM_WPRELEASELOCK),
      On<&TCustomWPForm::WMSetCursor>(WM_SETCURSOR),
      On<&TCustomWPForm::WMTouchHitTesting>(WM_TOUCHHITTESTING),
      On<&TCustomWPForm::CMControlListChange>(CM_CONTROLLISTCHANGE),
  };
  static const TMessageMap map{&TCustomForm::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TCustomWPForm::WMPaint(TMessage& m) { PaintWindowAsRoot(*this, m); }

// Reports the background as erased without drawing, because WMPaint covers it; erasing separately
// would flicker.
void TCustomWPForm::WMEraseBkgnd(TMessage& m) { m.Result = 1; }

void TCustomWPForm::WMNCCalcSize(TMessage& m) {
  // The border in force (none while maximised or minimised) is the whole frame.
  auto* r = reinterpret_cast<TRect*>(m.LParam);
  ShrinkByBorder(*r, FNCBorder);
  m.Result = 0;
}

void TCustomWPForm::WMNCHitTest(TMessage& m) {
  // Without the regular border in force, or when aligned by its parent, the form must not be
  // resized by its edges, so the whole window answers as client area.
  if (!FBorderActive || Align() != alNone) {
    m.Result = HTCLIENT;
    return;
  }
  TPoint p = ScreenToClient(PointFromLParam(m.LParam));
  // The border offset turns client into window coordinates: with a left border of 4, a point at
  // client x = -2 lies at 2.
  p.X += FNCBorder.Left;
  p.Y += FNCBorder.Top;
  m.Result = BorderHitTest(p, Width(), Height(), FNCBorder, FMinMax);
}

void TCustomWPForm::WMGetMinMaxInfo(TMessage& m) {
  Inherited(ClassMessages(), m);
  auto* info = reinterpret_cast<TMinMaxInfoRecord*>(m.LParam);
  if (!info) return;
  const int32_t bw = FNCBorder.Left + FNCBorder.Right, bh = FNCBorder.Top + FNCBorder.Bottom;
  // The lower limit is the caption size and not the regular minimum; otherwise the system would
  // refuse to shrink the window to its collapsed height. The border is added because the system
  // counts outer sizes.
  info->MinTrackSize = {FCaptionSize.X + bw, FCaptionSize.Y + bh};
  info->MaxTrackSize = {FMinMax.Right + bw, FMinMax.Bottom + bh};
}

void TCustomWPForm::WMSizing(TMessage& m) {
  auto* r = reinterpret_cast<TRect*>(m.LParam);
  if (!r) return;
  // The message speaks screen coordinates; the rule those of the parent's client area.
  const TPoint origin = Parent() ? Parent()->ClientToScreen({0, 0}) : TPoint{0, 0};
  const TRect result = SizingRule(int32_t(m.WParam), r->Offset(-origin.X, -origin.Y), true);
  *r = result.Offset(origin.X, origin.Y);
  m.Result = 1;
  const bool resized = result.Width() != Width() || result.Height() != Height();
  // The parent is locked for one sizing step, and the posted message unlocks it once the queue
  // gets to it. FSizingLock prevents a second lock and a second message in between.
  if (resized && Parent() && (FOptions & wpNoFlickerSizing) && Parent()->HandleAllocated() && !FSizingLock) {
    wpsys::LockDrawing(Parent()->Handle());
    FSizingLock = true;
    WindowSystem().PostMessageTo(Handle(), WM_WPRELEASELOCK, 0, 0);
  }
}

void TCustomWPForm::WMReleaseLock(TMessage&) {
  if (!FSizingLock) return;
  FSizingLock = false;
  wpsys::LockDrawing(nullptr);
  // Paints the parent at once, so that what was held back by the lock appears together.
  if (Parent()) Parent()->Update();
}

void TCustomWPForm::WMWindowPosChanging(TMessage& m) {
  auto* wp = reinterpret_cast<TWindowPosRecord*>(m.LParam);
  if (!wp) {
    Inherited(ClassMessages(), m);
    return;
  }
  // Where a flag says that position or size does not change, the record's fields carry no meaning,
  // so the current values stand in for them.
  const bool noMove = (wp->Flags & SWP_NOMOVE) != 0, noSize = (wp->Flags & SWP_NOSIZE) != 0;
  const int32_t x0 = noMove ? Left() : wp->X, y0 = noMove ? Top() : wp->Y;
  const int32_t w0 = noSize ? Width() : wp->Cx, h0 = noSize ? Height() : wp->Cy;
  int32_t x = x0, y = y0, w = w0, h = h0;
  KeepVisible(x, y, w, h);
  bool active = true;
  TWindowPlacementInfo p;
  if (HandleAllocated() && wpsys::GetPlacement(Site()->Handle(), p)) {
    if (p.State == TWindowPlacementInfo::wsMinimized) {
      active = false;
    } else if (p.State == TWindowPlacementInfo::wsMaximized) {
      active = false;
      TRect a;
      if (Parent())
        a = Parent()->ClientRect();
      else
        a = Screen().MonitorFromPoint({x + w / 2, y + h / 2}).WorkArea;
      // A maximised form fills its parent's client area or the monitor's work area, replacing what
      // KeepVisible worked out.
      x = a.Left, y = a.Top, w = a.Width(), h = a.Height();
    }
  }
  if (active != FBorderActive) {
    SetBorderActive(active);
    // A different border shifts the client area within the window, so the old pixels must not be
    // copied over.
    wp->Flags |= SWP_NOCOPYBITS;
  }
  // The record is rewritten only where the result differs from the request. The matching flag has
  // to be cleared, or the system would disregard the new values.
  if (x != x0 || y != y0) {
    wp->X = x, wp->Y = y;
    wp->Flags &= ~SWP_NOMOVE;
  }
  if (w != w0 || h != h0) {
    wp->Cx = w, wp->Cy = h;
    wp->Flags &= ~SWP_NOSIZE;
  }
  Inherited(ClassMessages(), m);
}

void TCustomWPForm::WMWindowPosChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  // Follows the inherited handling, which brings the form's stored size up to date for both calls.
  InvalidatePaintList(this);
  RememberSize();
}

void TCustomWPForm::WMSetCursor(TMessage& m) {
  const auto hit = int16_t(uint16_t(m.LParam & 0xFFFF));
  const bool own = HandleAllocated() && reinterpret_cast<void*>(m.WParam) == Site()->Handle();
  // Covers windows that do not accept the mouse, such as those behind a modal form: they show the
  // default cursor instead of one chosen by the control below.
  if (hit == HTERROR && (own || Application().ModalLevel() > 0)) {
    WindowSystem().SetCursor(Screen().Cursors(crDefault));
    m.Result = 1;
    return;
  }
  Inherited(ClassMessages(), m);
}

void TCustomWPForm::WMTouchHitTesting(TMessage& m) {
  const bool strips = Resizable() && (FNCBorder.Left || FNCBorder.Top || FNCBorder.Right || FNCBorder.Bottom);
  // Both bits must be set, hence the comparison with the full mask; one of them alone is not
  // enough.
  const bool solid = (FPaintFlags & (qfSolid | qfTouchHitTest)) == (qfSolid | qfTouchHitTest);
  if ((strips || solid) && quicksys::TouchHitTest(*this, m)) return;
  Inherited(ClassMessages(), m);
}

void TCustomWPForm::CMControlListChange(TMessage& m) {
  InvalidatePaintList(this);
  Inherited(ClassMessages(), m);
}

void TCustomWPForm::MouseWheelHandler(TMessage& m) {
  // A capture blocks the wheel unless the form's options permit it; the message then counts as
  // handled.
  if (MouseCaptured() && !(FOptions & wpWheelOnCapture)) {
    m.Result = 1;
    return;
  }
  RouteOnce(*this, m, false);
  if (!m.Result) TCustomForm::MouseWheelHandler(m);
}

// ---------------------------------------------------------------------------
// TPluginSupportForm

TPluginSupportForm::TPluginSupportForm(TComponent* owner) : TCustomWPForm(owner) {
  // The form starts without a minimum size, border or snapping, leaving placement to the window
  // that hosts it.
  ResetMinMax();
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetScreenSnap(false);
}

void TPluginSupportForm::SetFocus() {
  // With no active control in the form, the focus goes to the host's window, so the host keeps
  // receiving the keyboard.
  if (ParentWindow() && !ActiveControl()) {
    wpsys::SetFocusTo(ParentWindow());
    return;
  }
  TCustomWPForm::SetFocus();
}

void TPluginSupportForm::Paint() {
  // Color, opaque (what a plain windowed control shows behind its children).
  if (TDIB* surface = QuickCanvas()->Surface())
    surface->FillRect(GetClientRect(), TWinControl::GetBackColor());
}

// Leaves the requested position untouched; the inherited correction could shift the form within
// its surroundings.
void TPluginSupportForm::KeepVisible(int32_t&, int32_t&, int32_t, int32_t) {}

void TPluginSupportForm::WndProc(TMessage& m) {
  // Key notifications are offered to the focused control first. The test against this form
  // prevents endless recursion, and an unhandled notification continues below.
  if (m.Msg >= CN_KEYDOWN && m.Msg <= CN_KEYDOWN + 9) {
    TWindowSystem& ws = WindowSystem();
    TWinControl* focused = ws.FindControl(ws.FocusWindow());
    if (focused && focused != this) {
      m.Result = focused->Perform(m.Msg, m.WParam, m.LParam);
      if (m.Result) return;
    }
  }
  if (m.Msg == CM_DIALOGKEY) {
    // The direct children are asked in order, and the first one that reports a result ends the
    // search.
    for (int32_t i = 0; i < ControlCount() && !m.Result; ++i)
      m.Result = Controls(i)->Perform(m.Msg, m.WParam, m.LParam);
    if (m.Result) return;
  }
  if (m.Msg == CM_MOUSEWHEEL) {
    PanelWheelNotification(*this, m);
    return;
  }
  TCustomWPForm::WndProc(m);
  // The form's key events come last, after the focused control and the inherited handling have
  // both declined the key.
  if ((m.Msg == CN_KEYDOWN || m.Msg == CN_KEYUP) && !m.Result)
    OfferKeyNotification(this, OnKeyDown, OnKeyUp, m);
}

void TPluginSupportForm::MouseWheelHandler(TMessage& m) { PanelWheelHandler(*this, m); }

}  // namespace vb
