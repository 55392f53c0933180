/*
 * Implements a chain of forms: modal and child activation at the base, then a wallpaper form, a
 * form that paints and hit-tests its own border, a child form that is activated by focus, and one
 * that can be a layered window. In the vector form mouse, touch and gesture input all meet in
 * StartDrag, DragTo and EndDrag, which share FDragState. Activation and drags set target levels
 * that AnimationStep approaches, and painting reads those levels. The layered form redirects
 * invalidation to a posted message, after which its whole picture is composed and handed over.
 */
#include "controls/GlassForm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "forms/AnimationClock.h"
#include "graphics/vector/DIBRenderer.h"
#include "util/ColorOps.h"

namespace vb {

namespace {

constexpr uint32_t kNoActivateChild = 0x4000;  // paint flag: a shown child form does not take the focus
constexpr uint32_t WM_WPUPDATELAYER = 0x056D;  // posted: the layered window's picture is due
constexpr int32_t kCaptionLookAlpha = 2;

int32_t DragThreshold() {
  const TDisplaySettings* s = DisplaySettings();
  // Without display settings a movement of two pixels starts a drag.
  return s ? s->DragThreshold : 2;
}

bool NonZero(const TRect& r) noexcept { return r.Left || r.Top || r.Right || r.Bottom; }

// The thread hook's answer to a non-client right press: the active modal form is cancelled.
void CancelActiveModal() {
  // The hook is a plain function without a form argument, so the form is found through the screen.
  // The cast gives null for an active form of another class, and nothing happens. Setting the
  // result is what ends the loop in ShowModal.
  const TScreen* screen = TScreen::Current();
  auto* f = screen ? dynamic_cast<TUnpaintedWPForm*>(screen->ActiveForm()) : nullptr;
  if (f && (f->FormOptions() & 1)) f->SetModalResult(mrCancel);
}

}  // namespace

// ---------------------------------------------------------------------------
// TUnpaintedWPForm

TUnpaintedWPForm::TUnpaintedWPForm(TComponent* owner) : TCustomWPForm(owner) {}

TUnpaintedWPForm::~TUnpaintedWPForm() {
  // The hook must never outlive the form that installed it.
  if (FHooked) glasssys::RemoveMouseHook();
}

int32_t TUnpaintedWPForm::ShowModal() {
  if (Visible() || FShownModal) throw EInvalidOperation("Cannot make a visible window modal");
  if (FormStyle() == fsStayOnTop) SetFormStyle(fsNormal);
  TApplication& app = Application();
  FModalResult = mrNone;
  FShownModal = true;
  // Comes before Show, because Activate looks at the modal level to decide about the mouse hook.
  app.ModalStarted();
  // Undoes the modal state on each way out, including an exception from a message handler. The
  // return value is copied before this destructor runs, so a handler called by Hide cannot change
  // the answer.
  struct TEnd {
    TUnpaintedWPForm& F;
    TApplication& App;
    ~TEnd() {
      F.Hide();
      if (F.FHooked) {
        glasssys::RemoveMouseHook();
        F.FHooked = false;
      }
      F.FShownModal = false;
      App.ModalFinished();
    }
  } end{*this, app};
  Show();
  if (HandleAllocated()) Site()->SetFocus();
  // Hidden without a result (closed) answers mrNone.
  while (FModalResult == mrNone && Visible() && !app.Terminated()) app.HandleMessage();
  return FModalResult;
}

void TUnpaintedWPForm::Activate() {
  // Only the outermost modal level installs the hook, and FHooked keeps a second activation from
  // installing it again. It also records that this form has to remove it.
  if (Application().ModalLevel() == 1 && !FHooked) FHooked = glasssys::InstallMouseHook(&CancelActiveModal);
  TCustomWPForm::Activate();
}

void TUnpaintedWPForm::Deactivate() {
  if (Application().ModalLevel() == 1 && FHooked) {
    glasssys::RemoveMouseHook();
    FHooked = false;
  }
  TCustomWPForm::Deactivate();
}

void TUnpaintedWPForm::SetFocus() {
  // A child form that is not yet active asks the system for the focus, so that activation follows
  // from the focus message.
  if (Parent() && !FFormActive && HandleAllocated()) wpsys::SetFocusTo(Handle());
  TCustomWPForm::SetFocus();
}

void TUnpaintedWPForm::SetVisible(bool value) {
  // Leaving early keeps the focus changes below from running when nothing was shown or hidden.
  if (value == Visible()) return;
  TCustomWPForm::SetVisible(value);  // the show and hide events run in here
  TWinControl* parent = Parent();
  if (!parent) return;
  if (value) {
    if (PaintFlags() & kNoActivateChild) return;
    ActivateChild();
    TCustomForm* form = GetParentForm(parent);
    // Only when this form and its parent resolve to the same top form, and that is not this form
    // itself, does it become the active control there.
    if (form && form == GetParentForm(this) && form != this) form->SetActiveControl(this);
    return;
  }
  // The focus goes to the topmost other visible windowed control of the parent.
  for (int32_t i = parent->ControlCount() - 1; i >= 0; --i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->IsWindowed() || !c->Visible()) continue;
    // The cast relies on the IsWindowed test just above.
    auto* w = static_cast<TWinControl*>(c);
    if (w->CanFocus()) {
      w->SetFocus();
      break;
    }
  }
}

void TUnpaintedWPForm::ShowActiveLevel(float level) {
  TControl* caption = CaptionControl();
  auto* look = dynamic_cast<ICaptionLook*>(caption);
  if (!look) return;
  look->SetActiveLevel(level);
  if (look->LookMode() == kCaptionLookAlpha) {
    // Level 0 gives alpha 128, 0.5 gives 192 and 1 gives 256, so an inactive caption stays half
    // visible.
    caption->SetPaintAlpha(int32_t(std::nearbyint(128 + std::fabs(level) * 128)));
    if (look->LookFlags() & 1) return;
  } else {
    // The level as a weight out of 256: 0.5 gives 128.
    const auto t = int32_t(std::nearbyint(level * 256));
    const uint32_t font = Blend(look->ActiveFontColor(), look->InactiveFontColor(), t);
    if (font != look->FontColor()) look->SetFontColor(font);
    if (look->LookMode() == 0) caption->SetColor(Blend(look->ActiveColor(), look->InactiveColor(), t));
  }
  caption->Invalidate();
}

// Only records the state. Derived forms call this first and then start their own visible change,
// which reads FFormActive.
void TUnpaintedWPForm::NCActivationChanged(bool active) { FFormActive = active; }

const TMessageMap& TUnpaintedWPForm::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TUnpaintedWPForm::WMMouseActivate>(WM_MOUSEACTIVATE),
      On<&TUnpaintedWPForm::WMNCActivate>(WM_NCACTIVATE),
      On<&TUnpaintedWPForm::CMTextChanged>(CM_TEXTCHANGED),
  };
  static const TMessageMap map{&TCustomWPForm::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TUnpaintedWPForm::WMMouseActivate(TMessage& m) {
  Inherited(ClassMessages(), m);
  if (Parent() && !FFormActive) ActivateChild();
}

void TUnpaintedWPForm::WMNCActivate(TMessage& m) {
  Inherited(ClassMessages(), m);
  const bool active = (m.WParam & 0xFFFF) != 0;
  // Derived forms react to a real change only; a repeated message starts no new animation.
  if (active != FFormActive) NCActivationChanged(active);
  // Windows takes a non-zero result as leave to go on with the change of activation.
  m.Result = 1;
}

void TUnpaintedWPForm::CMTextChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  // The caption control shows the form's text, so it gets a copy whenever the text changes.
  if (TControl* caption = CaptionControl()) caption->SetCaption(Caption());
}

// ---------------------------------------------------------------------------
// TWPForm

TWPForm::TWPForm(TComponent* owner) : TUnpaintedWPForm(owner) { FWallpaper.Owner = this; }

void TWPForm::SetWindowBorder(const TRect& r) {
  // Shifts the picture back by the border, so that it starts at the window's corner and not at the
  // client area's: a border of 8 left and 30 on top gives (-8, -30).
  FWallpaper.Offset = {-r.Left, -r.Top};
  TUnpaintedWPForm::SetWindowBorder(r);
}

void TWPForm::Paint() {
  if (TDIB* surface = QuickCanvas()->Surface()) {
    if (Options() & wpPlainBackground) {
      surface->FillRect(surface->GetClipRect(), TWinControl::GetBackColor());
    } else {
      // The border in force is the fixed frame for this pass; the picture runs on under it.
      TWallpaperRecord pass = FWallpaper;
      // The border is set on a copy, so FWallpaper itself keeps its own settings between passes.
      pass.SetBorder(NCBorder());
      TileWallpaper(pass, *surface, Width(), Height(), 256);
    }
  } else if (void* dc = Canvas()->Handle()) {
    if (Options() & wpPlainBackground) {
      // Without a surface the form draws straight to the device context, and then only the part
      // that needs painting is filled.
      WindowSystem().FillRect(dc, WindowSystem().ClipBox(dc), Color());
    } else {
      TWallpaperRecord pass = FWallpaper;
      pass.SetBorder(NCBorder());
      TileWallpaperDC(pass, dc, Width(), Height(), true);
    }
  }
  OnPaint(this);
}

const TMessageMap& TWPForm::ClassMessages() {
  static const TMessageEntry entries[] = {On<&TWPForm::WMNCPaint>(WM_NCPAINT)};
  static const TMessageMap map{&TUnpaintedWPForm::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TWPForm::WMNCPaint(TMessage& m) {
  // With no border of its own, or no window yet, the frame is left to the inherited handling.
  if (!NonZero(NCBorder()) || !Site()) {
    Inherited(ClassMessages(), m);
    return;
  }
  // WParam carries the region of the frame that Windows wants painted.
  PaintWindowFrame(*this, m.WParam, NCBorder(), FWallpaper, FFrameCount);
  m.Result = 0;
}

void TWPForm::NCActivationChanged(bool active) {
  TUnpaintedWPForm::NCActivationChanged(active);
  // This form does not fade: the caption goes straight to level 1 or 0.
  ShowActiveLevel(active ? 1.0f : 0.0f);
}

// ---------------------------------------------------------------------------
// TVectorForm

TVectorForm::TVectorForm(TComponent* owner) : TUnpaintedWPForm(owner) {
  SetPaintFlags(PaintFlags() | qfRegionPaint);
  // The glow and flash colours follow from the form colour, and CMColorChanged derives them again
  // when it changes.
  const TFormColors colors = FormColors(Color());
  FGlowColor = colors.Glow;
  FFlashColor = colors.Flash;
}

// The animation clock may still hold a callback bound to this form, which must not be called once
// the form is gone.
TVectorForm::~TVectorForm() { StopAnimationsOf(this); }

void TVectorForm::SetStyle(TVectorFormStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Invalidate();
}

void TVectorForm::SetCaptionMargins(TPoint normal, TPoint maximized) {
  FCaptionMargins[0] = normal;
  FCaptionMargins[1] = maximized;
  // Sets the same state again, just to have the content moved and the caption laid out with the
  // new margins.
  SetBorderActive(BorderActive());
}

TDispMetrics& TVectorForm::Metrics() const {
  TDispMetrics* m = QuickCanvas()->DispMetrics();
  // Falls back to the default metrics, so callers get a usable reference even when the canvas has
  // none.
  return m ? *m : *DefaultDispMetrics();
}

// The border is painted inside the client area, so the client rectangle is the full window;
// GetInnerRect is the part within the border.
TRect TVectorForm::GetClientRect() const { return {0, 0, Width(), Height()}; }

TRect TVectorForm::GetInnerRect() const {
  const TRect& b = NCBorder();
  // The far edges are held at the near ones, so a form smaller than its border gives an empty
  // rectangle, not an inverted one. With 8 on each side and a width of 10, left and right are both
  // 8.
  return {b.Left, b.Top, std::max(b.Left, Width() - b.Right), std::max(b.Top, Height() - b.Bottom)};
}

uint32_t TVectorForm::GetBackColor() const {
  // The back colour depends on the focus level, which is why a change of that level repaints the
  // whole form.
  return FocusBackColor(TWinControl::GetBackColor(), FFocusLevel, FFocusContrast);
}

void TVectorForm::ApplyFrame() {}

void TVectorForm::SetBorderActive(bool value) {
  TUnpaintedWPForm::SetBorderActive(value);
  // Index 0 holds the margins of the normal form, index 1 those of the maximized one.
  const TPoint margin = FCaptionMargins[Maximized() ? 1 : 0];
  const TPoint origin{NCBorder().Left, NCBorder().Top + margin.Y};
  if (!(origin == FContentOrigin)) {
    // Children without alignment are moved by as much as the content's origin: if it goes from (8,
    // 30) to (0, 0), each shifts by (-8, -30). While scaling, only the new origin is noted.
    const int32_t dx = origin.X - FContentOrigin.X, dy = origin.Y - FContentOrigin.Y;
    FContentOrigin = origin;
    if (!FScaling)
      for (int32_t i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() == alNone) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
      }
  }
  if (TControl* caption = CaptionControl()) caption->SetMargins({margin.X, margin.Y, margin.X, 0});
  Realign();
  // Comes after Realign, since the glass reaches down to the caption's bottom edge and needs its
  // final place.
  UpdateGlassFrame();
}

void TVectorForm::AlignControls(TRect& rect) {
  // Aligned children stay inside the painted border.
  const TRect& b = NCBorder();
  rect = {rect.Left + b.Left, rect.Top + b.Top, std::max(rect.Left + b.Left, rect.Right - b.Right),
          std::max(rect.Top + b.Top, rect.Bottom - b.Bottom)};
  TUnpaintedWPForm::AlignControls(rect);
}

void TVectorForm::SetWindowBorder(const TRect& r) {
  TRect content;  // left, top, width, height
  // Must be read before the inherited call changes the border. In this record Right and Bottom
  // hold the width and the height, and a result of 2 stands for maximized.
  const bool maximized = GetClientBoundsOnScreen(content) == 2;
  TUnpaintedWPForm::SetWindowBorder(r);
  // The content stays where it was; the border grows or shrinks around it.
  if (!FScaling && !maximized) SetClientBounds(content.Left, content.Top, content.Right, content.Bottom);
}

void TVectorForm::RememberSize() {
  // The sizes passed through during a drag are not remembered. EndDrag ends the drag state first
  // and then calls this.
  if (FDragState == -2) TUnpaintedWPForm::RememberSize();
}

void TVectorForm::SetMaximized(bool value) {
  // Ends a running border flash, as 1 means finished.
  FShowProgress = 1;
  TUnpaintedWPForm::SetMaximized(value);
}

void TVectorForm::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  if (m != d && d != 0) {
    // The product is taken in 64 bits so it cannot overflow. Scaling by 144/96 takes 96 pixels per
    // inch to 144 and a margin of 10 to 15; fractions are cut off.
    FPixelsPerInch = int32_t(int64_t(FPixelsPerInch) * m / d);
    for (TPoint& p : FCaptionMargins) p = {int32_t(int64_t(p.X) * m / d), int32_t(int64_t(p.Y) * m / d)};
  }
  TUnpaintedWPForm::ChangeScale(m, d, scalePosition);
}

void TVectorForm::CreateParams(TCreateParams& params) {
  TUnpaintedWPForm::CreateParams(params);
  // The border lies in the client area, so a change of size has to repaint the whole window, not
  // just the uncovered part.
  params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
  params.ClassCursor = false;  // the form shows the cursor of the zone under the pointer
}

void TVectorForm::CreateWnd() {
  TUnpaintedWPForm::CreateWnd();
  // Earlier calls returned without effect because there was no window to extend the glass on.
  UpdateGlassFrame();
}

// --- zones and drags ---------------------------------------------------------------------------

int32_t TVectorForm::HitZone(int32_t x, int32_t y) {
  TZoneFrame f;
  f.Width = Width();
  f.Height = Height();
  f.HasBorder = NonZero(NCBorder());
  f.Resizable = Resizable();
  f.MinMax = MinMax();
  // The corner zones grow with the display density.
  f.Corner = Metrics().Scale(12);
  f.NoMoveFromClient = (Options() & wpNoMoveFromClient) != 0;
  return VectorHitZone(f, {x, y});
}

void TVectorForm::ShowCursor(TCursor cursor) { WindowSystem().SetCursor(Screen().Cursors(cursor)); }

TPoint TVectorForm::PointInParent(TControl* from, int32_t x, int32_t y) const {
  // The parent's coordinates, or the screen's for a top-level form, stay put while the form moves.
  // A point relative to the form would shift with each step of the drag. BoundsRect uses the same
  // system.
  const TPoint screen = (from ? from : this)->ClientToScreen({x, y});
  return Parent() ? Parent()->ScreenToClient(screen) : screen;
}

void TVectorForm::BeginDrag(TControl* from, TShiftState shift, int32_t x, int32_t y) {
  // Null stands for the form itself.
  if (!from) from = const_cast<TVectorForm*>(this);
  const TPoint screen = from->ClientToScreen({x, y});
  const TPoint local = ScreenToClient(screen);
  StartDrag(from, PointInParent(from, x, y), HitZone(local.X, local.Y), (shift & ssTouch) != 0);
}

// FDragState is -2 when idle, -1 while moving, 0 for a press that has not yet passed the drag
// threshold, and the edge number (above 0) while sizing. All the drag methods rely on these
// values.
void TVectorForm::StartDrag(TControl* from, TPoint p, int32_t zone, bool touch) {
  if (FDragState != -2) {
    // A drag runs already: a press from another control only gives the capture back.
    if (from != this) ReleaseCaptureControl(from);
    return;
  }
  const int32_t edge = ZoneEdge(zone);
  // A press on the grip of a form reduced to its caption opens it again. No drag starts, so the
  // capture is released below.
  if ((zone & kZoneGrip) && zone > 0 && Captionized()) {
    SetCaptionized(false);
  } else if (edge > 0) {
    if (Resizable() && NonZero(NCBorder())) {
      FDragAnchor = DragAnchor(BoundsRect(), p, edge);
      ShowCursor(ZoneCursor(edge));
      // The zone is not cleared when the drag ends, so the glow fades out where it was.
      FGlowZone = edge;
      SetGlowTarget(true);
      FDragState = edge;
    }
  } else if (zone == kZoneClient) {
    if ((Options() & wpMovable) && !Maximized()) {
      // The anchor is the pointer's distance from the form's corner: a press at (150, 80) on a
      // form at (100, 60) gives (50, 20). Touch moves at once, while the mouse waits for the
      // threshold.
      FDragAnchor = {p.X - Left(), p.Y - Top()};
      FDragState = touch ? -1 : 0;
    }
  }
  // Still idle means that the zone or the options allowed no drag, so the capture taken by the
  // press is given back.
  if (FDragState == -2) {
    if (MouseCapture()) SetMouseCapture(false);
    ReleaseCaptureControl(from);
  } else if (from != this) {
    // The press came from another control; from now on the form itself has to receive the moves
    // and the release.
    SetCaptureControl(this);
  }
}

void TVectorForm::DragTo(TControl* from, TShiftState shift, int32_t x, int32_t y) {
  if (FDragState == -2) return;
  const TPoint p = PointInParent(from, x, y);
  if (FDragState <= 0) {
    // The corner the form would have if the pointer kept its distance from it.
    const TPoint n{p.X - FDragAnchor.X, p.Y - FDragAnchor.Y};
    if (FDragState == 0) {
      const int32_t t = DragThreshold();
      // The press stays a click until one axis reaches the threshold: with 2, a shift of (1, 1) is
      // ignored and (2, 0) starts the move. The form then catches up in full, since n is measured
      // from the anchor.
      if (std::abs(n.X - Left()) < t && std::abs(n.Y - Top()) < t) return;
      FDragState = -1;
    }
    const TRect r = SizingRule(szMove, Bounds(n.X, n.Y, Width(), Height()), true);
    // Only the position is taken from the rule's answer; a move never changes the size.
    SetBounds(r.Left, r.Top, Width(), Height());
  } else {
    TRect r = SizingDragBounds(BoundsRect(), p, FDragAnchor, FDragState, (shift & ssShift) != 0);
    r = SizingRule(FDragState, r, true);
    int32_t nx = r.Left, ny = r.Top;
    // May change the position only; the size has been settled by the sizing rule.
    KeepVisible(nx, ny, r.Width(), r.Height());
    SetBounds(nx, ny, r.Width(), r.Height());
  }
  // Lets due paints through between two mouse moves, so the content keeps up with the new size.
  if (Options() & wpNoFlickerSizing) glasssys::DispatchPendingPaints(256);
  ShowCursor(FDragState > 0 ? ZoneCursor(FDragState) : crDefault);
}

void TVectorForm::EndDrag() {
  if (FDragState == -2) return;
  // Kept because the state is reset before it is needed. The reset comes first since releasing the
  // capture can send WM_CAPTURECHANGED, which calls EndDrag again; that call then returns at once.
  // RememberSize also works only in the idle state.
  const bool sizing = FDragState > 0;
  FDragState = -2;
  if (sizing) {
    ShowCursor(crDefault);
    SetGlowTarget(false);
    RememberSize();
  }
  if (MouseCapture()) SetMouseCapture(false);
  ReleaseCaptureControl(this);
}

void TVectorForm::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TUnpaintedWPForm::MouseDown(button, shift, x, y);
  // A double tap is no drag.
  if (button == mbLeft && (shift & (ssDouble | ssTouch)) != (ssDouble | ssTouch))
    BeginDrag(this, shift, x, y);
}

void TVectorForm::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TUnpaintedWPForm::MouseMove(shift, x, y);
  if (FDragState != -2) DragTo(this, shift, x, y);
}

void TVectorForm::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TUnpaintedWPForm::MouseUp(button, shift, x, y);
  // Does nothing when the press started no drag.
  if (button == mbLeft) EndDrag();
}

bool TVectorForm::DoGesture(const TGestureInfo& g) {
  if (g.Id == gidTwoFingerTap) {
    // For this gesture the low 32 bits hold the distance between the two fingers. It is judged
    // against a length scaled to the display, so the choice does not depend on the density.
    switch (TwoFingerTap(int32_t(g.Arguments & 0xFFFFFFFFu), Metrics().ScaleTrue(125), MinMax())) {
      case TTapAction::ToggleMaximized:
        SetMaximized(!Maximized());
        break;
      case TTapAction::Close:
        Close();
        break;
      case TTapAction::None:
        break;
    }
    return true;
  }
  if (g.Id != gidPan) return false;
  const TPoint local = ScreenToClient(g.Location);
  if (g.Flags & gfBegin) {
    // A pan chooses its zone from the horizontal position alone, using a width scaled to the
    // display.
    const int32_t zone = PanZone(local.X, Width(), Metrics().ScaleTrue(96));
    // StartDrag expects a point in the parent's coordinates, whereas DragTo converts a local point
    // itself. The last argument marks touch, so a move starts without a threshold.
    StartDrag(this, Parent() ? Parent()->ScreenToClient(g.Location) : g.Location, zone, true);
  } else if (g.Flags & gfEnd) {
    EndDrag();
  } else {
    DragTo(this, ssLeft | ssTouch, local.X, local.Y);
  }
  return true;
}

// --- animations ------------------------------------------------------------------------------

void TVectorForm::StartAnimating() {
  if (!Visible() || FAnimating) return;
  // Keeps whether the clock accepted the callback; if it did not, the next request tries again.
  // StopAnimation is given the same binding to find it.
  FAnimating = StartAnimation(TAnimCallback::Bind<TVectorForm, &TVectorForm::AnimationStep>(this), false);
}

void TVectorForm::SetGlowTarget(bool on) {
  if (on == FGlowTarget) return;
  FGlowTarget = on;
  // At lower animation levels the glow jumps to its end value, and the border is repainted once.
  if (CurrentAnimationLevel() >= 2) {
    StartAnimating();
    return;
  }
  FGlowLevel = on ? 1.0f : 0.0f;
  InvalidateBorderStrips();
}

void TVectorForm::StartFlash() {
  // A flash already running is not restarted, and without a border on top there is nothing for it
  // to cross.
  if (FShowProgress < 1 || NCBorder().Top <= 0) return;
  FShowProgress = 0;
  StartAnimating();
}

void TVectorForm::NCActivationChanged(bool active) {
  // The base call updates FFormActive first; AnimationStep takes it as the target of the focus
  // level.
  TUnpaintedWPForm::NCActivationChanged(active);
  if (Options() & wpNoFocusAnim) {
    FFocusLevel = active ? 1.0f : 0.0f;
    Invalidate();
    ShowActiveLevel(FFocusLevel);
    OnFocusFX(this);
  } else {
    StartAnimating();
  }
  if (active) {
    // The flash marks a modal form that gets the focus back. Its first activation is left out,
    // because SetVisible may already flash on showing.
    if (FActivatedOnce && ShownModal() && CurrentAnimationLevel() > 1) StartFlash();
    FActivatedOnce = true;
  }
  UpdateGlassFrame();
}

void TVectorForm::SetVisible(bool value) {
  if (value == Visible()) return;
  TUnpaintedWPForm::SetVisible(value);
  if (!value) {
    // Hiding resets the animation state in full, so the next showing starts unfocused, without
    // glow, and counts as a first activation. Clearing FAnimating is needed too, or StartAnimating
    // would refuse to begin again.
    StopAnimation(TAnimCallback::Bind<TVectorForm, &TVectorForm::AnimationStep>(this));
    FAnimating = false;
    FGlowTarget = false;
    FGlowLevel = 0;
    FFocusLevel = 0;
    FShowProgress = 1;
    FActivatedOnce = false;
    return;
  }
  if (CurrentAnimationLevel() > 2 && !(Options() & wpNoBorderAnimOnShow) && !Maximized()) StartFlash();
  AnimationVisible();
}

void TVectorForm::InvalidateBorderStrips() {
  const TRect& b = NCBorder();
  // Wide enough for the painted line and for the grip in the corner, which is sized from the right
  // and bottom borders.
  const int32_t s = std::max(BorderWidth(), std::max(b.Right, b.Bottom));
  const int32_t w = Width(), h = Height();
  InvalidateRect({0, 0, w, s});
  InvalidateRect({0, h - s, w, h});
  // The side strips leave out the rows already covered by the top and bottom ones.
  InvalidateRect({0, s, s, h - s});
  InvalidateRect({w - s, s, w, h - s});
}

void TVectorForm::AnimationStep() {
  const double elapsed = AnimElapsedMs();
  const float focus = FFocusLevel;
  const float glowTarget = FGlowTarget ? 1.0f : 0.0f, focusTarget = FFormActive ? 1.0f : 0.0f;
  // Levels move by elapsed time and not by step count, so the speed does not depend on how often
  // the clock calls.
  if (FGlowLevel != glowTarget) FGlowLevel = StepLevel(FGlowLevel, FGlowTarget, elapsed, kGlowTimes);
  if (FFocusLevel != focusTarget)
    FFocusLevel =
        (Options() & wpNoFocusAnim) ? focusTarget : StepLevel(FFocusLevel, FFormActive, elapsed, kFocusTimes);
  if (FShowProgress < 1) FShowProgress = StepShow(FShowProgress, elapsed);
  // A new focus level changes the back colour, so everything is repainted. Glow and flash touch
  // only the border, and then the four strips are enough.
  if (FFocusLevel != focus) {
    Invalidate();
    ShowActiveLevel(FFocusLevel);
    OnFocusFX(this);
  } else {
    InvalidateBorderStrips();
  }
  // Runs until all three values have arrived. The levels are compared exactly, so StepLevel has to
  // end on its target itself.
  if (FGlowLevel == glowTarget && FFocusLevel == focusTarget && FShowProgress >= 1) {
    StopAnimation(TAnimCallback::Bind<TVectorForm, &TVectorForm::AnimationStep>(this));
    FAnimating = false;
  }
}

// --- glass -----------------------------------------------------------------------------------

void TVectorForm::UpdateGlassFrame() {
  if (!HandleAllocated()) return;
  void* window = Site()->Handle();
  // Glass is for a top-level window that is not maximized; a child form or wpNoGlass turns it off.
  const bool enable = IsGlassForm() && !Maximized() && !Parent() && !(Options() & wpNoGlass);
  if (enable) {
    TRect margins = NCBorder();
    // The glass reaches down to the caption's lower edge, not merely over the top border.
    if (TControl* caption = CaptionControl()) margins.Top = caption->Top() + caption->Height();
    if (glasssys::ExtendFrame(window, margins))
      FGlassState |= kGlassExtended;
    else
      FGlassState &= uint8_t(~kGlassExtended);
  } else if (FGlassState & kGlassExtended) {
    // Empty margins take the frame back. This is done only if it was extended before.
    glasssys::ExtendFrame(window, {});
    FGlassState &= uint8_t(~kGlassExtended);
  }
  if (FGlassState & kGlassBlur) {
    glasssys::DisableBlurBehind(window);
    FGlassState &= uint8_t(~kGlassBlur);
  }
}

// --- painting --------------------------------------------------------------------------------

int32_t TVectorForm::BorderWidth() const {
  // The line disappears only when the top border is zero and the option asks for it.
  if (NCBorder().Top == 0 && (Options() & wpNoMaximizedBorder)) return 0;
  return Metrics().ThinLineWidth();
}

void TVectorForm::Paint() {
  TDIB* s = QuickCanvas()->Surface();
  // Without a surface only the handler gets to paint.
  if (!s) {
    OnPaint(this);
    return;
  }
  const int32_t w = Width(), h = Height(), bw = BorderWidth();
  const TRect outer{0, 0, w, h}, inner{bw, bw, w - bw, h - bw};
  const uint32_t back = GetBackColor() | 0xFF000000u;
  // Alpha and colour are scaled together, which gives the premultiplied form that lets the glass
  // shine through.
  s->FillRect(inner, ScaleAll(back, GlassBackAlpha(FGlassState, FFocusLevel)));
  if (FStyle == TVectorFormStyle::fsSober && bw > 0 && (NCBorder().Top > 0 || Parent()) &&
      inner.Width() > 0) {
    // A soft light along the top edge, added to what is there.
    const TRect clip = s->GetClipRect();
    // The light is clipped to a band as high as the border line. The earlier clip is put back
    // afterwards even when the intersection is empty.
    if (s->IntersectClipRect({inner.Left, inner.Top, inner.Right, inner.Top + bw})) {
      const auto band = float(inner.Width());
      s->SetPixelMode(pmAdd);
      s->FillHaloEllipse(float(inner.Left) + band / 2, float(inner.Top), band,
                         float(Metrics().LineWidth()) / band, 0x000C0C0Cu, 1.0f, 1.0f);
      // The canvas is shared with whatever paints next, so the adding mode must not stay on.
      s->SetPixelMode(pmCopy);
    }
    s->SetClipRect(clip);
  }
  const TRect clip = s->GetClipRect();
  // A repaint that lies wholly inside the border line skips the border, which saves the vector
  // work for most inner updates.
  const bool clipInside = clip.Left >= inner.Left && clip.Top >= inner.Top && clip.Right <= inner.Right &&
                          clip.Bottom <= inner.Bottom;
  if (!clipInside && bw > 0) PaintBorder(*s, outer, inner, bw);
  OnPaint(this);
}

void TVectorForm::PaintBorder(TDIB& s, const TRect& outer, const TRect& inner, int32_t bw) {
  const uint32_t back = GetBackColor() | 0xFF000000u;
  const uint32_t base = BorderBaseColor(back);
  // The glow colour is a toolkit colour and is swapped to surface order before it is blended in by
  // the glow level.
  const uint32_t frame =
      0xFF000000u | Blend(SwapRedBlue(FGlowColor), base, int32_t(std::nearbyint(FGlowLevel * 256)));
  vec::TAggRenderer* agg = vec::VectorRenderer(s);
  // Without a vector renderer the border is a plain outline, without grip or gradients.
  if (!agg) {
    s.OutlineRect(outer, frame, 256, bw);
    return;
  }
  const TRect& nc = NCBorder();
  double e = 0;
  if (Resizable() && NonZero(nc)) {
    // Length of the grip triangle's short sides: borders of 8 and a line of 1 give 7. While the
    // bottom right corner glows it grows by up to half, to 10.5. A result of 0 or less draws no
    // grip.
    e = std::min(nc.Right, nc.Bottom) - bw;
    if (FGlowLevel > 0 && ZoneEdge(FGlowZone) == szBottomRight) e *= 1 + FGlowLevel / 2;
  }
  const double w = outer.Width(), h = outer.Height();
  const auto path = [&](bool ring, bool triangle) {
    agg->NewPath();
    if (ring) {
      agg->MoveTo(outer.Left, outer.Top);
      agg->LineTo(outer.Right, outer.Top);
      agg->LineTo(outer.Right, outer.Bottom);
      agg->LineTo(outer.Left, outer.Bottom);
      agg->ClosePath();
      // The inner rectangle runs the opposite way round from the outer one. The two windings
      // cancel in the middle, so the fill leaves it open and colours only the ring.
      agg->MoveTo(inner.Left, inner.Top);
      agg->LineTo(inner.Left, inner.Bottom);
      agg->LineTo(inner.Right, inner.Bottom);
      agg->LineTo(inner.Right, inner.Top);
      agg->ClosePath();
    }
    if (triangle && e > 0) {
      agg->MoveTo(inner.Right, inner.Bottom - e);
      agg->LineTo(inner.Right, inner.Bottom);
      agg->LineTo(inner.Right - e, inner.Bottom);
      agg->ClosePath();
    }
  };
  constexpr int kFill = 1;
  const bool showing = FShowProgress < 1;
  agg->NoLine();
  if (FGlowLevel > 0) {
    // The ramp runs from the glowing frame colour to the plain base. Its entries are in surface
    // order, while FillColour takes red and blue swapped.
    TDIB::FillRamp256(&agg->Ramp(kFill)->B, frame, base, 0, 0);
    const TGlowShape g = GlowShape(FGlowZone, outer.Width(), outer.Height());
    // The circle is stretched to the form's proportions; a height of 0 falls back to 1 so nothing
    // is divided by zero.
    agg->RadialGradientStretched(g.X, g.Y, g.Radius, h > 0 ? w / h : 1.0, kFill);
    path(true, true);
    agg->Render(0);
  } else if (showing) {
    agg->FillColour(SwapRedBlue(frame));
    path(true, true);
    agg->Render(0);
  }
  if (showing) {
    // A light sweeping diagonally over the border while the form shows in.
    const double c = 2.0 * FShowProgress - 1;
    // The light weakens as it travels: its strength is 256 at the start, 192 halfway and 128 at
    // the end.
    const uint32_t flash = ScaleAll(0xFF000000u | SwapRedBlue(FFlashColor),
                                    int32_t(std::nearbyint((1 - FShowProgress / 2) * 256)));
    TDIB::FillRamp2(&agg->Ramp(kFill)->B, 128, 0, flash, 0, 0, 0);
    // The gradient starts at c times the form's size, with c going from -1 to 1. At progress 0 it
    // ends in the top left corner, at 0.5 it spans the form, and at 1 it begins in the bottom
    // right corner.
    agg->LinearGradient(c * w, c * h, c * w + w, c * h + h, kFill);
    path(true, true);
    agg->Render(0);
  }
  // At rest a plain outline will do, and the vector renderer is needed for the grip alone.
  if (FGlowLevel <= 0 && !showing) {
    if (e > 0) {
      agg->FillColour(SwapRedBlue(frame));
      path(false, true);
      agg->Render(0);
    }
    s.OutlineRect(outer, frame, 256, bw);
  }
}

// --- messages --------------------------------------------------------------------------------

const TMessageMap& TVectorForm::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TVectorForm::WMNCCalcSize>(WM_NCCALCSIZE),
      On<&TVectorForm::WMNCHitTest>(WM_NCHITTEST),
      On<&TVectorForm::WMSetCursor>(WM_SETCURSOR),
      On<&TVectorForm::WMCaptureChanged>(WM_CAPTURECHANGED),
      On<&TVectorForm::WMGesture>(WM_GESTURE),
      On<&TVectorForm::WMTabletQuery>(WM_TABLET_QUERYSYSTEMGESTURESTATUS),
      On<&TVectorForm::CMColorChanged>(CM_COLORCHANGED),
  };
  static const TMessageMap map{&TUnpaintedWPForm::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TVectorForm::WMNCCalcSize(TMessage& m) { m.Result = 0; }  // the whole window is client area

// Windows therefore starts no moving or sizing of its own; HitZone and the drag methods decide
// about both.
void TVectorForm::WMNCHitTest(TMessage& m) { m.Result = HTCLIENT; }

void TVectorForm::WMSetCursor(TMessage& m) {
  // Only for this very window and its client area; child windows keep the usual handling.
  const bool own = HandleAllocated() && reinterpret_cast<void*>(m.WParam) == Site()->Handle() &&
                   (m.LParam & 0xFFFF) == HTCLIENT;
  if (!own) {
    Inherited(ClassMessages(), m);
    return;
  }
  TCursor cursor = crDefault;
  if (FDragState > 0) {
    cursor = ZoneCursor(FDragState);
  } else if (FDragState == -2) {
    const TPoint p = ScreenToClient(WindowSystem().CursorPos());
    // A control under the pointer chooses its own cursor. The zones of the form count only where
    // no control lies.
    if (ControlAtPos(p, false)) {
      Inherited(ClassMessages(), m);
      return;
    }
    cursor = ZoneCursor(HitZone(p.X, p.Y));
  }
  // A zone cursor wins; otherwise the screen-wide cursor, if one is set, comes before the form's
  // own.
  if (cursor == crDefault) cursor = Screen().Cursor() != crDefault ? Screen().Cursor() : Cursor();
  ShowCursor(cursor);
  // Tells Windows that the cursor is set, so it is not replaced afterwards.
  m.Result = 1;
}

void TVectorForm::WMCaptureChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  // LParam names the window that gains the capture. If it is this one, the capture only changed
  // hands within the form and the drag goes on; otherwise the release would never arrive, so the
  // drag ends here.
  const bool stillHere = HandleAllocated() && reinterpret_cast<void*>(m.LParam) == Site()->Handle();
  if (!stillHere) EndDrag();
}

void TVectorForm::WMGesture(TMessage& m) {
  TGestureInfo g;
  // A gesture that cannot be read or is not handled goes to the inherited handler, as Windows
  // expects for this message.
  if (glasssys::ReadGesture(m.LParam, g) && DoGesture(g)) {
    m.Result = 0;
    return;
  }
  Inherited(ClassMessages(), m);
}

void TVectorForm::WMTabletQuery(TMessage& m) {
  TPoint screen = PointFromLParam(m.LParam);
  // The hook receives the point itself and may move it before the zone is looked up.
  if (glasssys::TGesturePointHook hook = glasssys::GesturePointHook()) hook(screen);
  const TPoint p = ScreenToClient(screen);
  // Only a bare border zone gets the special answer; a control lying there keeps the normal pen
  // and touch behaviour.
  if (ZoneEdge(HitZone(p.X, p.Y)) > 0 && !ControlAtPos(p, false)) {
    m.Result = kBorderGestureStatus;
    return;
  }
  Inherited(ClassMessages(), m);
}

void TVectorForm::CMColorChanged(TMessage& m) {
  const TFormColors colors = FormColors(Color());
  FGlowColor = colors.Glow;
  FFlashColor = colors.Flash;
  Inherited(ClassMessages(), m);
}

// ---------------------------------------------------------------------------
// TChildVectorForm

TChildVectorForm::TChildVectorForm(TComponent* owner) : TVectorForm(owner) {
  // The option makes DragTo dispatch due paints after each step.
  SetOptions(Options() | wpNoFlickerSizing);
}

const TMessageMap& TChildVectorForm::ClassMessages() {
  static const TMessageEntry entries[] = {On<&TChildVectorForm::WMSetFocus>(WM_SETFOCUS)};
  static const TMessageMap map{&TVectorForm::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TChildVectorForm::WMSetFocus(TMessage& m) {
  Inherited(ClassMessages(), m);
  TWinControl* parent = Parent();
  // Activating the form can set the focus again and lead back here. The flag stops that second
  // round, and TDone clears it even if a handler throws.
  if (!parent || FActivating) return;
  FActivating = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FActivating};
  // Among the forms of one parent only one is active.
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TUnpaintedWPForm*>(parent->Controls(i));
    if (!other || other == this || !other->FormActive()) continue;
    // WM_NCACTIVATE clears the other form's active mark and starts its fade, then the deactivation
    // message and its event follow.
    other->Perform(WM_NCACTIVATE, 0, 0);
    other->Perform(CM_DEACTIVATE, 0, 0);
    other->OnDeactivate(other);
  }
  if (!FFormActive) {
    Perform(WM_NCACTIVATE, 1, 0);  // marks it active and draws it so
    Activate();
  }
  if (Visible()) BringToFront();
  TCustomForm* form = GetParentForm(parent);
  // The top form is told last, once this form is active and in front, and only if both belong to
  // the same one.
  if (form && form != this && form == GetParentForm(this)) form->SetActiveControl(this);
}

// ---------------------------------------------------------------------------
// TBaseGlassForm

TBaseGlassForm::TBaseGlassForm(TComponent* owner) : TChildVectorForm(owner) {}

TBaseGlassForm::~TBaseGlassForm() = default;

void TBaseGlassForm::SetOpacity(uint8_t v) {
  FOpacity = v;
  // Maps 0..255 to 0..1, so 128 gives about 0.502.
  FOpacityFactor = float(v) / 255.0f;
  Invalidate();
}

void TBaseGlassForm::CreateParams(TCreateParams& params) {
  TChildVectorForm::CreateParams(params);
  // Decided each time the window is created: only a form without any parent becomes layered.
  // Embedded in another window it paints in the ordinary way.
  FLayeredWindow = !Parent() && !ParentWindow();
  if (FLayeredWindow) params.ExStyle |= glasssys::kExLayered;
}

bool TBaseGlassForm::Layered() const noexcept { return FLayeredWindow && HandleAllocated(); }

void TBaseGlassForm::Paint() {
  if (TDIB* s = QuickCanvas()->Surface()) {
    const TRect area = GetClientRect();
    // Replaces the vector form's painting, border included. The background is opaque at first
    // because the opacity is applied once to the finished picture, after the handler has drawn on
    // it.
    s->FillRect(area, TVectorForm::GetBackColor() | 0xFF000000u);
    OnPaint(this);
    // The whole picture at the window's opacity, premultiplied as the layered window wants it.
    s->ScaleColors(area, FOpacityFactor);
    return;
  }
  OnPaint(this);
}

void TBaseGlassForm::RequestLayerUpdate() {
  if (FLayerPending || !Layered()) return;
  // One posted message serves many invalidations: while it is pending, further requests return at
  // once. The flag holds whether posting worked, so after a failure the next request tries again.
  FLayerPending = WindowSystem().PostMessageTo(Handle(), WM_WPUPDATELAYER, 0, 0);
}

void TBaseGlassForm::Invalidate() {
  // A layered window is not repainted in parts, so an invalidation of any size asks for one new
  // picture.
  if (Layered())
    RequestLayerUpdate();
  else
    TChildVectorForm::Invalidate();
}

void TBaseGlassForm::InvalidateRect(const TRect& r) {
  if (Layered())
    RequestLayerUpdate();
  else
    TChildVectorForm::InvalidateRect(r);
}

void TBaseGlassForm::SetVisible(bool value) {
  if (value == Visible()) return;
  TChildVectorForm::SetVisible(value);
  // A layered window shows nothing before its first picture.
  if (value) UpdateLayer();
}

bool TBaseGlassForm::UpdateLayer() {
  // Cleared before painting, so an invalidation made while composing posts a new request and is
  // not lost.
  FLayerPending = false;
  if (!Layered() || !Visible()) return false;
  const int32_t w = Width(), h = Height();
  if (w <= 0 || h <= 0) return false;
  // The surface is kept between updates and replaced only when the size changes.
  if (!FLayer || FLayer->Width() != w || FLayer->Height() != h) FLayer = std::make_unique<TDIB>(w, h, 32);
  // A kept surface may still carry a clip from the last pass, which would leave old pixels outside
  // it. Filling with 0 makes it fully transparent before composing.
  FLayer->ResetClipRect();
  FLayer->FillRect(FLayer->BoundsRect(), 0);
  PaintControlTo(*this, *FLayer, 0, 0);
  return glasssys::UpdateLayered(Handle(), *FLayer, BoundsRect());
}

const TMessageMap& TBaseGlassForm::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TBaseGlassForm::WMPaint>(WM_PAINT),
      On<&TBaseGlassForm::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
      On<&TBaseGlassForm::WMUpdateLayer>(WM_WPUPDATELAYER),
  };
  static const TMessageMap map{&TChildVectorForm::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TBaseGlassForm::WMPaint(TMessage& m) {
  // Composing into a surface (LParam) goes the usual way; the system's paint of a layered
  // window only validates it: its picture is handed over whole.
  if (m.LParam || !Layered()) {
    Inherited(ClassMessages(), m);
    return;
  }
  // Without validation Windows would go on sending WM_PAINT for the same area.
  Site()->Validate(nullptr);
  RequestLayerUpdate();
  m.Result = 0;
}

void TBaseGlassForm::WMWindowPosChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  const auto* wp = reinterpret_cast<const TWindowPosRecord*>(m.LParam);
  // A mere move needs no new picture, so only a change of size asks for one.
  if (wp && !(wp->Flags & SWP_NOSIZE)) RequestLayerUpdate();
}

void TBaseGlassForm::WMUpdateLayer(TMessage&) {
  // SetVisible may have delivered the picture directly in the meantime; the late message then
  // finds the flag cleared and does nothing.
  if (FLayerPending) UpdateLayer();
}

}  // namespace vb
