/*
 * Implements a scroll bar whose value is a position plus an optional selection length, moved by
 * mouse, wheel, keys and arrow buttons. Nearly every change goes through ScrollTo, which applies
 * the range rules, starts smoothing, moves the knob and notifies. The real value jumps at once
 * while a separate displayed value glides after it, and the knob is placed from the displayed one.
 * Drags record samples, and Release turns them into inertia, a spring back into the move range or
 * a snap to a page. Callbacks are bound to the raw object, so they must be stopped before it dies.
 */
#include "controls/QuickScroller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "controls/HiddenCursorDrag.h"
#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "forms/QuickTimers.h"
#include "graphics/ClassicFrames.h"
#include "graphics/DIBmp.h"
#include "graphics/FrameRenderer.h"
#include "toolkit/Forms.h"
#include "util/ColorOps.h"

namespace vb {

namespace {

// These carry the Win32 values, written out here so that the control needs no Windows header.
constexpr uint32_t WM_GETDLGCODE = 0x0087;
constexpr intptr_t DLGC_WANTARROWS = 0x0001;
constexpr uint16_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25, VK_RIGHT = 0x27, VK_INSERT = 0x2D;
// Velocity samples lie at least this many milliseconds apart, and Release trusts no shorter span,
// because a tiny divisor would give wild speeds.
constexpr double kSampleGapMs = 24;
constexpr double kElasticInertiaCapMs = 250;
// Touch, pen and what comes after them in the shift state.
constexpr TShiftState kTouchLike = ~(ssTouch - 1);

// Starting and stopping both build the callback here, so they name the same object and method.
TAnimCallback SmoothStep(TQuickScroller* s) {
  return TAnimCallback::Bind<TQuickScroller, &TQuickScroller::StepSmoothing>(s);
}
TAnimCallback InertiaStep(TQuickScroller* s) {
  return TAnimCallback::Bind<TQuickScroller, &TQuickScroller::StepInertia>(s);
}

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// The value must fit an int32_t.
int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

}  // namespace

double ElasticDisplay(double p, double min, double moveMin, double moveMax, double max) noexcept {
  if (p < moveMin && moveMin > min) {
    const double span = moveMin - min;
    return moveMin - std::atan(4 * (moveMin - p) / span) * 0.125 * span;
  }
  if (p > moveMax && max > moveMax) {
    const double span = max - moveMax;
    return moveMax + std::atan(4 * (p - moveMax) / span) * 0.125 * span;
  }
  return p;
}

// Stretches the time since the older sample, so that a pause before letting go weakens the throw.
// Up to 50 ms it is unchanged; 100 ms gives k = 6 and 50 + 10 * 35 = 400 ms, a quarter of the
// plain speed. Both branches meet at 50.
double ReleaseTime(double t) noexcept {
  if (t <= 50) return t;
  const double k = 0.1 * (t - 50) + 1;
  return 50 + 10 * (k * k - 1);
}

// --- arrows and knob -------------------------------------------------------------------------------

TQuickScrollerBtn::TQuickScrollerBtn(TQuickScroller& scroller, int32_t tag)
    : TCustomQuickBtn(&scroller), FScroller(scroller), FArrowTag(tag) {
  FOptions = 0;
  FOptions2 = 0;
  FFXType = FX_Blend;
  FFXWhen = FX_OnPress;
  SetStyle(scroller.BtnStyle());
  SetFaceColor(scroller.Color());
}

// Only the left button works the arrow. Other buttons go to the scroller, with the point moved
// into its coordinates, so a pan can begin on top of an arrow.
void TQuickScrollerBtn::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  if (button != mbLeft) {
    FScroller.TrackPressFromArrow(button, shift, {Left() + x, Top() + y});
    return;
  }
  TCustomQuickBtn::MouseDown(button, shift, x, y);
  // FHeld pairs the release with a press that was really passed on, so a stray button-up does not
  // reach ArrowReleased.
  FHeld = true;
  FScroller.ArrowPressed(*this);
}

void TQuickScrollerBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  TCustomQuickBtn::MouseUp(button, shift, x, y);
  if (button == mbLeft && FHeld) {
    FHeld = false;
    FScroller.ArrowReleased(*this);
  }
}

void TQuickScrollerBtn::Paint() {
  TDIB* s = QuickCanvas()->Surface();
  if (!s) return;
  const TRect content = PaintFrame(*s, Rect(0, 0, Width(), Height()));
  // 3π/2 points down: left 1π, right 0, up π/2.
  constexpr float pi = 3.14159265358979f;
  const bool vertical = FScroller.Vertical();
  const float angle = vertical ? (StepFactor() < 0 ? pi / 2 : 3 * pi / 2) : (StepFactor() < 0 ? pi : 0);
  const float size = float(std::min(content.Width(), content.Height())) * 0.5f;
  const uint32_t colour = SwapRedBlue(Enabled() ? FontColor() : DarkColor()) | 0xFF000000u;
  DrawArrowGlyph(*s, float(content.Left + content.Right - 1) / 2, float(content.Top + content.Bottom - 1) / 2,
                 size, 1, 0, angle, colour, 0);
}

TQuickScrollerHandle::TQuickScrollerHandle(TQuickScroller& scroller)
    : TCustomQuickBtn(&scroller), FScroller(scroller) {
  FOptions = 0;
  FOptions2 = 0;
  SetSolid(false);  // the scroller takes every press itself
  SetStyle(scroller.BtnStyle());
  SetFaceColor(scroller.Color());
}

// The knob gets no mouse messages of its own, so the scroller sets its press state by hand. The
// fields must be set before UpdateFXTarget, which works from the new state.
void TQuickScrollerHandle::SetKnobPressed(bool on) {
  if (on == FKnobPressed) return;
  FKnobPressed = on;
  FPressState = on ? 0 : 2;
  FPressInside = on;
  UpdateFXTarget();
  Invalidate();
}

void TQuickScrollerHandle::SetKnobHot(bool on) { SetHot(on); }

void TQuickScrollerHandle::Paint() {
  TDIB* s = QuickCanvas()->Surface();
  if (!s) return;
  const TRect r = Rect(0, 0, Width(), Height());
  bool handled = false;
  // A handler that sets handled replaces the whole picture, grip and caption included.
  FScroller.OnPaintKnob(&FScroller, *s, r, handled);
  if (handled) return;
  TRect content = r;
  const TQuickScrollerStyle style = FScroller.Style();
  if (style == ssSimple || style == ssSimpleOpaque || style == ssSimpleTransparent) {
    uint32_t c = FHot || FKnobPressed ? LightColor() : Color();
    s->FillRect(r, SwapRedBlue(c) | 0xFF000000u);
  } else {
    content = PaintFrame(*s, r);
  }
  // The grip is also left out when the number is shown, since the caption takes the same place.
  if (!FScroller.HasOption(nbNoGrip) && !FScroller.HasOption(nbShowNumber)) {
    // Three short grip lines across the knob's middle.
    const int32_t lw = std::max(1, QuickCanvas()->DispMetrics()->LineWidth());
    // With a line width of 1 the lines lie at -3, 0 and +3 from the middle, each as long as half
    // the shorter side.
    const int32_t gap = 3 * lw, len = std::min(content.Width(), content.Height()) / 2;
    const int32_t cx = (content.Left + content.Right) / 2, cy = (content.Top + content.Bottom) / 2;
    const uint32_t ink = SwapRedBlue(DarkColor()) | 0xFF000000u;
    for (int32_t i = -1; i <= 1; ++i) {
      const TRect g = FScroller.Vertical()
                          ? Rect(cx - len / 2, cy + i * gap, cx + len / 2 + 1, cy + i * gap + lw)
                          : Rect(cx + i * gap, cy - len / 2, cx + i * gap + lw, cy + len / 2 + 1);
      s->FillRect(g, ink);
    }
  }
  PaintCaption(*s, content);
}

// --- construction ----------------------------------------------------------------------------------------

TQuickScroller::TQuickScroller(TComponent* owner) : TQuickBorderedControl(owner) {
  // The colour is set before the knob exists because the knob's constructor copies it.
  // CMColorChanged and PlaceKnob therefore test FKnob for null.
  SetColor(0xC0C0C0);
  SetPaintFlags(FPaintFlags | qfNoFlicker);
  FKnob = new TQuickScrollerHandle(*this);
  FKnob->SetParent(this);
  ConfigureDecay(FSmoothK, 3, 1, 0.999);
  // This comes after the knob is created, so that PlaceKnob, called from SetBounds, already has
  // something to place.
  SetBounds(0, 0, 150, 17);
}

TQuickScroller::~TQuickScroller() {
  // Repeats what BeforeDestruction does, so that nothing started in between can call into a dead
  // object.
  StopAnimationsOf(this);
  StopSharedRepeatFor(this);
}

void TQuickScroller::BeforeDestruction() {
  StopAnimationsOf(this);
  StopSharedRepeatFor(this);
  // A pan still running holds the hidden cursor, which has to be given back before the control
  // goes.
  if (FDragState == sdPan) HiddenCursorDrag().End();
  TQuickBorderedControl::BeforeDestruction();
}

const TMessageMap& TQuickScroller::ClassMessages() {
  static const TMessageEntry e[] = {
      On<&TQuickScroller::CMMouseEnter>(CM_MOUSEENTER), On<&TQuickScroller::CMMouseLeave>(CM_MOUSELEAVE),
      On<&TQuickScroller::WMGetDlgCode>(WM_GETDLGCODE), On<&TQuickScroller::WMKeyDown>(WM_KEYDOWN),
      On<&TQuickScroller::WMKeyUp>(WM_KEYUP),           On<&TQuickScroller::WMSetFocus>(WM_SETFOCUS),
      On<&TQuickScroller::WMKillFocus>(WM_KILLFOCUS),   On<&TQuickScroller::CMColorChanged>(CM_COLORCHANGED),
  };
  // Messages not listed here fall through to the base class map. The entries are static too, as
  // the map refers to them for the life of the program.
  static const TMessageMap m{&TQuickBorderedControl::ClassMessages(), e, std::size(e)};
  return m;
}

const TDispMetrics& TQuickScroller::Metrics() const {
  const TQuickControlCanvasEx* c = QuickCanvas();
  // Until a canvas with metrics exists, the default ones serve, so geometry can be computed from
  // the constructor on.
  return c && c->DispMetrics() ? *c->DispMetrics() : *DefaultDispMetrics();
}

double TQuickScroller::NowMs() const {
  using namespace std::chrono;
  // A steady clock keeps sample spans from going negative when the system time is changed. Only
  // differences of this value have a meaning.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TQuickScroller::Notification(TComponent* component, TOperation operation) {
  // Drops the link when the partner is destroyed, or a later pan would use a dangling pointer.
  // SetLinkedScroller asks for this notice.
  if (operation == TOperation::opRemove && component == FLinkedScroller) FLinkedScroller = nullptr;
  TQuickBorderedControl::Notification(component, operation);
}

// --- values ------------------------------------------------------------------------------------------------

double TQuickScroller::LargestSelection() const noexcept {
  if (!HasOption(nbCanSelect)) return 0;
  return std::max(0.0, FMax - FMin);
}

// Rounds if needed, then holds the position so that the selection ends within FMax. With nbEndless
// it jumps to the opposite end and does not carry the excess over: in 0..100 without a selection,
// 103 becomes 0, not 3. MouseMove suspends the wrap during a drag.
double TQuickScroller::PositionRule(double p, double length) const noexcept {
  if (HasOption(nbInteger)) p = std::nearbyint(p);
  const bool endless = HasOption(nbEndless) && !FEndlessSuspended;
  const double top = FMax - length;
  if (p < FMin) return endless ? top : FMin;
  if (p > top) return endless ? FMin : top;
  return p;
}

void TQuickScroller::SetRange(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;  // no range to hold
  // The range is stretched if necessary so that the smallest selection still fits.
  max = std::max(max, min + FSelMin);
  FMin = min;
  FMax = max;
  FMoveMin = min;
  FMoveMax = max;
  // The hard range grows on both sides while the move range stays as given, which creates the zone
  // for the rubber band. If Scale(300) yields 300, then 0..100 becomes -300..400 with a move range
  // of 0..100.
  if (HasOption(nbAutoElastic) && FMax > FMin && CurrentAnimationLevel() > 0) {
    const double widen = Metrics().Scale(300);
    FMin -= widen;
    FMax += widen;
  }
  // Clamped only while smoothing runs, because otherwise these fields hold the kNotAnimating
  // marker, which must stay intact.
  if (Smoothing()) {
    FDispPos = std::clamp(FDispPos, FMin, FMax);
    FDispSel = std::clamp(FDispSel, 0.0, FMax - FMin);
  }
  // Puts the current value through the new rules without notifying. The knob is placed separately
  // because ScrollTo does so only when the value changes, while a new range moves the knob in any
  // case.
  ScrollTo(FPosition, FSelLength, false, 0);
  PlaceKnob();
  Invalidate();
}

// The move range is cut to the hard range, and an inverted one collapses to its start. SetRange
// resets it, so call this afterwards. The value passes through SetSelection, which notifies on a
// change, unlike SetRange.
void TQuickScroller::SetMoveRange(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  FMoveMin = std::max(min, FMin);
  FMoveMax = std::min(max, FMax);
  if (FMoveMax < FMoveMin) FMoveMax = FMoveMin;
  SetSelection(FPosition, FPosition + FSelLength, false, 0);
  PlaceKnob();
  Invalidate();
}

void TQuickScroller::SetPosition(double v) {
  // NaN fails every comparison, so it would slip through the limits and stay in the value. The
  // other setters refuse non-finite input for the same reason.
  if (!std::isfinite(v)) return;
  ScrollTo(v, FSelLength, false, 0);
}

void TQuickScroller::SetSelLength(double v) {
  if (!std::isfinite(v)) return;
  ScrollTo(FPosition, v, false, 0);
}

void TQuickScroller::SetSelMin(double v) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0, std::max(0.0, FMax - FMin));
  // While loading, the value is kept even without nbCanSelect, as the options may not have been
  // set yet.
  if (!HasOption(nbCanSelect) && !FLoading) v = 0;
  FSelMin = v;
  ScrollTo(FPosition, FSelLength, false, 0);
}

// Accepts the ends in either order. A selection that is too short grows around its centre: with
// FSelMin 10, 48..52 becomes 45..55.
void TQuickScroller::SetSelection(double start, double end, bool animate, uint32_t flags) {
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  if (end < start) std::swap(start, end);
  start = PositionRule(start, 0);
  end = PositionRule(end, 0);
  double length = end - start;
  if (length < FSelMin) {
    const double centre = (start + end) / 2;
    length = FSelMin;
    start = centre - length / 2;
  }
  length = std::min(length, LargestSelection());
  // The second pass is needed because growing can push the selection over an end. In 0..100 with
  // FSelMin 10, 98..100 is first centred at 94 and then moved back to 90..100.
  start = PositionRule(start, length);
  ScrollTo(start, length, true, flags | (animate ? stAnimate : 0));
}

// Serves both as the distance at which smoothing counts as finished and as the speed per frame
// below which inertia ends. Integer scrollers stop at half a unit, since less can no longer be
// seen.
double TQuickScroller::SettleThreshold() const noexcept {
  return HasOption(nbInteger) ? 0.5 : 1.0 / 1048576.0;
}

// The common path for changing the value. Input is limited first, the fields are then set, and
// animation, painting and notification follow only if something really changed.
void TQuickScroller::ScrollTo(double position, double length, bool notify, uint32_t flags) {
  if (!std::isfinite(position) || !std::isfinite(length)) return;
  // Confines this one call to the move range. Without the flag only the hard range applies, so a
  // drag can enter the elastic zone.
  if (flags & stMoveRange) {
    position = std::clamp(position, FMoveMin, std::max(FMoveMin, FMoveMax - length));
    length = std::min(length, FMoveMax - position);
  }
  length = std::clamp(length, FSelMin, std::max(FSelMin, LargestSelection()));
  position = PositionRule(position, length);
  const bool posChanged = position != FPosition, lenChanged = length != FSelLength;
  if (posChanged || lenChanged) {
    // The shown values are read before the fields change, so that smoothing starts from what is on
    // the screen.
    const double fromPos = DisplayPosition(), fromSel = DisplaySelLength();
    // Any outside change ends a running throw; only the inertia step itself passes stKeepInertia.
    if (!(flags & stKeepInertia)) StopInertia();
    FPosition = position;
    FSelLength = length;
    if (!(flags & stKeepInertia) && (flags & stDrag)) Sample();
    // A jump ends smoothing at once. So does a changed length when FSmoothingTime is not negative,
    // because the length is not animated then.
    if (!(flags & stAnimate) || (lenChanged && FSmoothingTime >= 0)) {
      StopAnimation(SmoothStep(this));
      FDispPos = FDispSel = kNotAnimating;
      FSmoothNotify = false;
    }
    bool notifyNow = notify;
    // A length change alone is animated only with a negative FSmoothingTime. Once smoothing
    // starts, StepSmoothing does the notifying, so the direct call is dropped.
    if ((flags & stAnimate) && FSmoothingTime != 0 && CurrentSmoothing() > 0 &&
        (posChanged || FSmoothingTime < 0)) {
      StartSmoothing(fromPos, fromSel, notify);
      notifyNow = false;
    }
    if (HasOption(nbShowNumber) && FKnob) FKnob->SetButtonCaption(std::to_string(Nearest(FPosition)));
    PlaceKnob();
    Invalidate();
    if (HasOption(nbUpdateOnChange)) Update();
    // Notification comes after the fields and the knob agree, because a handler may read or set
    // the value again.
    if (notifyNow) Changed();
  }
  // Stands outside the change test, so a release is carried out even when the value stayed the
  // same.
  if (flags & stRelease) Release();
}

// --- smoothing
// -------------------------------------------------------------------------------------------------

double TQuickScroller::DisplayPosition() const noexcept { return Smoothing() ? FDispPos : FPosition; }
double TQuickScroller::DisplaySelLength() const noexcept {
  // FDispSel is tested against the marker by itself, so the real length is returned when no
  // smoothing runs.
  return FDispSel != kNotAnimating ? FDispSel : FSelLength;
}
double TQuickScroller::ShownPosition() const noexcept {
  const double p = DisplayPosition();
  if (!HasOption(nbElastic)) return p;
  // The position is the start of the selection, so both upper limits are reduced by its length.
  return ElasticDisplay(p, FMin, FMoveMin, FMoveMax - DisplaySelLength(), FMax - DisplaySelLength());
}

void TQuickScroller::ConfigureSmoothing() {
  // CurrentSmoothing is a share of 256. A time of 200 ms at 256 with a 10 ms frame gives 20
  // frames, and at 128 it gives 10. The decay constants are rebuilt only when this number changes.
  const double frames = std::abs(double(FSmoothingTime)) * CurrentSmoothing() / (FramePeriod() * 256.0);
  if (frames == FSmoothFrames) return;
  FSmoothFrames = frames;
  ConfigureDecay(FSmoothK, 3, frames, 0.999);
}

void TQuickScroller::StartSmoothing(double fromPos, double fromSel, bool notify) {
  // Once a notifying change has joined the animation, it stays notifying until it settles, even if
  // silent changes follow.
  FSmoothNotify = FSmoothNotify || notify;
  // A running animation needs no restart: each step reads FPosition afresh and so heads for the
  // new target with its momentum kept.
  if (Smoothing()) return;
  FDispPos = fromPos;
  // Only a negative time smooths the length; otherwise it is shown as it is at once.
  FDispSel = FSmoothingTime < 0 ? fromSel : FSelLength;
  ResetDecay(FSmoothPos, fromPos);
  ResetDecay(FSmoothSel, FDispSel);
  ConfigureSmoothing();
  StartAnimation(SmoothStep(this), false);
}

void TQuickScroller::StepSmoothing() {
  if (!Smoothing()) {
    StopAnimation(SmoothStep(this));
    return;
  }
  ConfigureSmoothing();
  const double oldPos = FDispPos, oldSel = FDispSel;
  // One decay step is made per elapsed frame, so a late tick catches up and the duration stays the
  // same.
  for (int32_t i = AnimFramesElapsed(); i > 0; --i) {
    FDispPos = StepDecay(FSmoothK, FSmoothPos, FPosition);
    FDispSel = FSmoothingTime < 0 ? StepDecay(FSmoothK, FSmoothSel, FSelLength) : FSelLength;
  }
  const double thr = SettleThreshold();
  const bool settled = std::abs(FPosition - FDispPos) <= thr &&
                       (FSmoothingTime >= 0 || std::abs(FSelLength - FDispSel) <= thr);
  // On settling the display jumps the last bit to the target, so the old value is compared with
  // the target and not with FDispPos. An integer scroller going from 49.7 to 50 still counts as
  // changed.
  const bool changed =
      settled ? (oldPos != FPosition || oldSel != FSelLength) : (oldPos != FDispPos || oldSel != FDispSel);
  const bool notify = FSmoothNotify;
  // The marker goes back before PlaceKnob and Changed, so that both see the final value. The
  // notify flag was copied beforehand because it is cleared here.
  if (settled) {
    FDispPos = FDispSel = kNotAnimating;
    FSmoothNotify = false;
    StopAnimation(SmoothStep(this));
  }
  PlaceKnob();
  Invalidate();
  if (changed && notify) Changed();
}

// --- inertia
// ------------------------------------------------------------------------------------------------------

bool TQuickScroller::InertiaRunning() const { return FVelocity != 0; }

void TQuickScroller::StopInertia() {
  // A velocity of zero is what marks inertia as not running, so clearing it is enough for
  // InertiaRunning.
  FVelocity = 0;
  StopAnimation(InertiaStep(this));
}

// Keeps two positions of the drag, the newer replaced only after 24 ms. Moves at 0, 10, 30 and 60
// ms leave 30 and 60; a release at 70 ms then measures over 40 ms, long enough to even out jitter.
void TQuickScroller::Sample() {
  const double now = NowMs();
  if (!FHasSamples) {
    FHasSamples = true;
    FOlderPos = FNewerPos = FPosition;
    FOlderTime = FNewerTime = now;
    return;
  }
  if (now - FNewerTime < kSampleGapMs) return;
  FOlderPos = FNewerPos;
  FOlderTime = FNewerTime;
  FNewerPos = FPosition;
  FNewerTime = now;
}

void TQuickScroller::Release() {
  OnRelease(this);
  FReleaseVelocity = 0;
  // Without inertia the value goes straight to its resting place: first back into the move range,
  // then to a page.
  if (FInertiaTime == 0 || CurrentAnimationLevel() < 1) {
    FHasSamples = false;
    SpringBack();
    SnapToPage();
    return;
  }
  double v = 0;
  if (FHasSamples) {
    const double t = NowMs() - FOlderTime;
    // Gives units per frame. A drag of 80 units in 40 ms with a 10 ms frame starts at 20 units a
    // frame.
    if (t >= kSampleGapMs) v = (FPosition - FOlderPos) / ReleaseTime(t) * FramePeriod();
  }
  // The samples belong to one drag; left in place, they would spoil the speed of the next.
  FHasSamples = false;
  if (std::abs(v) > SettleThreshold()) {
    FReleaseVelocity = v;
    FVelocity = v;
    StartAnimation(InertiaStep(this), true);
  } else {
    SpringBack();
  }
  // While inertia runs, snapping waits for StepInertia to come to rest.
  if (!InertiaRunning()) SnapToPage();
}

void TQuickScroller::StepInertia() {
  if (FVelocity == 0) {
    StopAnimation(InertiaStep(this));
    return;
  }
  double t = std::abs(double(FInertiaTime));
  const bool beyond = FPosition < FMoveMin || FPosition > FMoveMax - FSelLength;
  // Past the ends the throw is braked faster, so the knob soon turns back.
  if (HasOption(nbElastic) && beyond) t = std::min(t, kElasticInertiaCapMs);
  FVelocity *= Decay(t);
  const double moved = FVelocity * std::max(1, AnimFramesElapsed());
  const double before = FPosition;
  // Without stKeepInertia, ScrollTo would stop the very inertia that is being carried out here.
  ScrollTo(FPosition + moved, FSelLength, true, stAnimate | stKeepInertia);
  // Stopped by an end that is no rubber band: nothing more to carry.
  if (FPosition == before && !HasOption(nbElastic)) FVelocity = 0;
  // Also reached when the line above has set the speed to zero at a hard end. Springing back and
  // snapping wait until here because their ScrollTo calls would otherwise cut the throw short.
  if (std::abs(FVelocity) < SettleThreshold()) {
    FVelocity = 0;
    StopAnimation(InertiaStep(this));
    SpringBack();
    SnapToPage();
  }
}

void TQuickScroller::SpringBack() {
  if (!HasOption(nbElastic)) return;
  // The hard range can be wider than the move range, so a valid position may still lie outside the
  // latter and has to be brought back.
  const double top = FMoveMax - FSelLength;
  if (FPosition < FMoveMin)
    ScrollTo(FMoveMin, FSelLength, true, stAnimate);
  else if (FPosition > top)
    ScrollTo(top, FSelLength, true, stAnimate);
}

void TQuickScroller::SnapToPage() {
  if (!HasOption(nbPages) && !HasOption(nbSnapToPage)) return;
  // Written this way round, the test also turns away NaN and protects the division.
  if (!(FPageSize > 0)) return;
  // With a page of 10, 47 goes to 50. An exact half goes to the even page, so 25 goes to 20.
  ScrollTo(std::nearbyint(FPosition / FPageSize) * FPageSize, FSelLength, true, stAnimate);
}

// --- options and look
// -------------------------------------------------------------------------------------------

void TQuickScroller::SetOptions(TNumBarOptions v) {
  if (v == FOptions) return;
  FOptions = v;
  // Without nbCanSelect both lengths must be zero. During loading they are kept, since the order
  // in which properties arrive is not settled here.
  if (!(v & nbCanSelect) && !FLoading) {
    FSelMin = 0;
    FSelLength = 0;
  }
  // Arrows are created the first time they are to be shown; hiding them later keeps the objects.
  if (!(v & nbHideArrows)) EnsureArrows();
  for (TQuickScrollerBtn* a : FArrows)
    if (a) a->SetVisible(!(v & nbHideArrows));
  ScrollTo(FPosition, FSelLength, false, 0);
  PlaceKnob();
  Invalidate();
}

void TQuickScroller::EnsureArrows() {
  for (int i = 0; i < 2; ++i) {
    if (FArrows[i]) continue;
    FArrows[i] = new TQuickScrollerBtn(*this, 2 * int32_t(FOrientation) + i);
    FArrows[i]->SetParent(this);
  }
}

void TQuickScroller::SetOrientation(TTrackBarOrientation v) {
  if (v == FOrientation) return;
  FOrientation = v;
  PlaceKnob();
  Invalidate();
}

void TQuickScroller::SetStyle(TQuickScrollerStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  PlaceKnob();
  Invalidate();
}

void TQuickScroller::SetBtnStyle(TBtnFrameStyle v) {
  if (v == FBtnStyle) return;
  FBtnStyle = v;
  // The knob and the arrows hold their own copy of the style, so a change has to be passed on to
  // them.
  FKnob->SetStyle(v);
  for (TQuickScrollerBtn* a : FArrows)
    if (a) a->SetStyle(v);
  Invalidate();
}

void TQuickScroller::SetArrowsWidth(int32_t v) {
  if (v == FArrowsWidth) return;
  FArrowsWidth = std::max(0, v);
  PlaceKnob();
  Invalidate();
}

void TQuickScroller::SetLinkedScroller(TQuickScroller* v) {
  // Linking to itself is refused, since a pan would then move the same value along both axes.
  if (v == this || v == FLinkedScroller) return;
  // The notice is withdrawn from the old partner before the new one is registered, so that only
  // the current link is watched.
  if (FLinkedScroller) RemoveFreeNotification(FLinkedScroller);
  FLinkedScroller = v;
  if (v) FreeNotification(v);
}

void TQuickScroller::SetText(const std::string& v) {
  if (v == FText) return;
  FText = v;
  Invalidate();
}

void TQuickScroller::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TQuickBorderedControl::SetBounds(left, top, width, height);
  PlaceKnob();
}

// --- geometry
// ------------------------------------------------------------------------------------------------------

bool TQuickScroller::KnobSpansSelection() const noexcept { return HasOption(nbCanSelect); }

TRect TQuickScroller::TrackRect() const {
  const int32_t lw = Metrics().LineWidth();
  const TRect c = ClientRect();
  // The track is widened by one line width at each end, so the knob's frame can lie over the
  // track's edge.
  const int32_t a = FTrackStart - lw, b = FTrackStart + FTrackLength + lw;
  return Vertical() ? Rect(c.Left, a, c.Right, b) : Rect(a, c.Top, b, c.Bottom);
}

TRect TQuickScroller::KnobRect() const {
  const TRect c = ClientRect();
  const int32_t lw = Metrics().LineWidth();
  return Vertical() ? Rect(c.Left + lw, FKnobStart, c.Right - lw, FKnobStart + FKnobLength)
                    : Rect(FKnobStart, c.Top + lw, FKnobStart + FKnobLength, c.Bottom - lw);
}

// Lays out arrows, track and knob from the client area and the displayed value. It must run after
// each change of value, size, option or metrics, since hit testing and painting read the fields it
// stores.
void TQuickScroller::PlaceKnob() {
  if (!FKnob) return;
  const TDispMetrics& m = Metrics();
  const int32_t lw = m.LineWidth();
  const TRect c = ClientRect();
  const int32_t along = Vertical() ? c.Height() : c.Width();
  const int32_t across = Vertical() ? c.Width() : c.Height();
  const bool arrows = FArrows[0] && !HasOption(nbHideArrows);
  // Each arrow gets at most half the length, so the two never overlap in a small control.
  const int32_t aw = arrows ? std::min(m.Scale(FArrowsWidth), along / 2) : 0;
  for (int i = 0; i < 2 && arrows; ++i) {
    const int32_t at = i == 0 ? 0 : along - aw;
    if (Vertical())
      FArrows[i]->SetBounds(0, at, across, aw);
    else
      FArrows[i]->SetBounds(at, 0, aw, across);
  }
  // With a length of 150, arrows of 17 and a line width of 1, the track starts at 18 and is 114
  // long, so the knob has w = 116 to move in.
  FTrackStart = aw + lw;
  FTrackLength = HasOption(nbArrowsOnly) ? 0 : std::max(0, along - 2 * aw - 2 * lw);
  const int32_t w = FTrackLength + 2 * lw;
  const double range = FMoveMax - FMoveMin;
  const int32_t minimum = m.Scale(11);
  int32_t n;
  if (KnobSpansSelection() && range > 0) {
    // The knob covers the same share of the track as the selection does of the range: 25 out of
    // 100 with w = 116 gives 29.
    n = std::max(minimum, Nearest(DisplaySelLength() / range * w));
  } else {
    // With nb1To1KnobWidth the remaining room equals the range, so a pixel is a unit. Otherwise a
    // range of 100 gives 116 / 101, about 1, which is then raised to min(22, 77) = 22 at a scale
    // of 1.
    n = HasOption(nb1To1KnobWidth) ? Nearest(w - range) : Nearest(w / (range + 1));
    n = std::max(n, std::min(m.Scale(22), int32_t(2.0 * w / 3)));
    n = std::max(n, minimum);
    if (HasOption(nbShowNumber) && !FKnob->QuickFont()->Name().empty()) {
      const double big = std::max(std::abs(FMin), std::abs(FMax));
      const std::u16string text = [&] {
        std::u16string t;
        for (char ch : std::to_string(Nearest(big))) t += char16_t(ch);
        return t;
      }();
      int tw = 0, th = 0;
      FKnob->QuickFont()->Measure(text.c_str(), tw, th, 0);
      n = std::max(n, tw + m.Scale(16));
    }
  }
  // The handler may alter the length, so the cap and the snapping come after it.
  OnSetKnobWidth(this, n);
  n = std::min(n, w);
  if (HasOption(nbSnapKnobWidth)) {
    const int32_t step = std::max(1, m.Scale(3));
    n -= n % step;
  }
  FKnobLength = std::max(0, n);
  // A disabled or cramped scroller has no knob, and MouseDown then ignores presses on the track.
  FKnobShown = Enabled() && w >= minimum && FKnobLength > 0;
  // The start of the selection can only travel the range less its own length. A span of zero pins
  // the knob to the start and avoids a division by zero.
  const double span = range - (KnobSpansSelection() ? DisplaySelLength() : 0);
  const double frac = span > 0 ? (ShownPosition() - FMoveMin) / span : 0;
  // With w = 116, a knob of 22 and a value halfway, this gives 17 + 47 = 64.
  FKnobStart = FTrackStart - lw + Nearest(frac * (w - FKnobLength));
  const TRect k = KnobRect();
  FKnob->SetBounds(k.Left, k.Top, k.Width(), k.Height());
  FKnob->SetVisible(FKnobShown);
}

// The inverse of the placement in PlaceKnob: FGrabOffset first turns the pointer into the knob's
// start. At 64, held at its left edge, the offset is 1 and (65 - 18) * 100 / 94 gives 50 again.
// The result is not limited, so a drag can go past the ends.
double TQuickScroller::ValueAt(int32_t c) const {
  const int32_t lw = Metrics().LineWidth();
  const int32_t room = FTrackLength + 2 * lw - FKnobLength;
  const double span = FMoveMax - FMoveMin - (KnobSpansSelection() ? FSelLength : 0);
  if (room <= 0) return FMoveMin;
  return FMoveMin + (c + FGrabOffset - FTrackStart) * span / room;
}

// Returns 1 for the starting edge, 2 for the far edge and 0 for the middle. A knob of 30 at a
// scale of 1 has edges of 7 pixels for the mouse and 10 for touch; a third of the knob is the
// most, so the middle stays reachable.
int32_t TQuickScroller::KnobZone(int32_t c, bool touch) const {
  if (!HasOption(nbCanSelect)) return 0;
  const TDispMetrics& m = Metrics();
  const int32_t l = FKnobLength;
  const int32_t e = std::min(std::max(1, l / 3), m.Scale(touch ? 24 : 7));
  if (c < e) return 1;
  if (c >= l - e) return 2;
  return 0;
}

// --- mouse
// -----------------------------------------------------------------------------------------------------------

void TQuickScroller::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Pressing anywhere catches a knob that is still coasting.
  StopInertia();
  const int32_t c = Along(x, y);
  const int32_t lw = Metrics().LineWidth();
  const bool touch = (shift & kTouchLike) != 0;
  const bool ctrl = (shift & ssCtrl) != 0;
  const bool onKnob = FKnobShown && c >= FKnobStart && c < FKnobStart + FKnobLength;
  FPressCoord = c;
  FReversedCount = 0;
  FTouchPress = touch;
  if (!onKnob) {
    if (FDragState != sdNone || !FKnobShown) return;
    // The first offset makes ValueAt return the present position, so the knob slides without a
    // jump. The second brings the knob's centre under the pointer.
    FGrabOffset =
        (HasOption(nbSlideKnobOnly) && !ctrl) ? double(lw + FKnobStart - c) : -(FKnobLength - 2.0 * lw) / 2;
    FPressOnKnob = false;
    Dispatch(button, shift, {x, y}, -1);
    if (touch) FKnob->SetKnobHot(true);
    return;
  }
  if (FDragState != sdNone) return;
  // Keeps the grabbed point under the pointer with nbSlideKnob; otherwise the knob centres itself
  // on the pointer at the next move.
  FGrabOffset = (!HasOption(nbSlideKnob) || ctrl) ? -FKnobLength / 2.0 : double(lw - (c - FKnobStart));
  FPressOnKnob = true;
  Dispatch(button, shift, {x, y}, KnobZone(c - FKnobStart, touch));
}

void TQuickScroller::Dispatch(TMouseButton button, TShiftState shift, TPoint p, int32_t zone) {
  // A right press is left alone when there is a popup menu, before focus or capture are touched.
  if (button == mbRight && PopupMenu()) return;
  if (FTabStop && CanFocus()) SetFocus();
  SetCaptureControl(this);
  const bool ctrl = (shift & ssCtrl) != 0;
  if (button == mbRight || button == mbMiddle || (shift & ssAlt)) {
    FDragState = sdPan;
    HiddenCursorDrag().Start(*this, ClientToScreen(p), shift);
    FAnchor = FPosition;
    // With a linked scroller the second axis drives the partner, so its anchor is taken as well.
    // Alone, that axis zooms the selection, and the anchor is then its middle.
    if (FLinkedScroller) {
      FLinkedScroller->FAnchor = FLinkedScroller->FPosition;
    } else {
      FRememberedSel = FSelLength;
      FAnchor = FPosition + FSelLength / 2;
      FZoomCount = 0;
    }
  } else if (!HasOption(nbCanSelect) || ((zone == -1 || zone == 0) && !ctrl)) {
    FDragState = sdKnob;
  } else if (ctrl) {
    // Ctrl draws a new selection from the pressed point, so the pointer must count exactly and the
    // grab offset is dropped.
    FGrabOffset = 0;
    FAnchor = ValueAt(Along(p.X, p.Y));
    FDragState = sdSelect;
  } else if (zone == 1) {
    FDragState = sdSelStart;
    // When an edge is dragged, the anchor is the opposite edge, which stays fixed.
    FAnchor = FPosition + FSelLength;
  } else {
    FDragState = sdSelEnd;
    // Moves the reference from the knob's start to its end, so that ValueAt yields the end of the
    // selection.
    FGrabOffset += FKnobLength - 2.0 * Metrics().LineWidth();
    FAnchor = FPosition;
  }
  if (FDragState != sdNone && !HasOption(nbNotPressed)) {
    FKnob->SetKnobHot(true);
    FKnob->SetKnobPressed(true);
  }
  TQuickBorderedControl::MouseDown(button, shift, p.X, p.Y);
}

// The stDrag flag makes ScrollTo take the samples from which Release computes the throw.
void TQuickScroller::DragMove(double position) { ScrollTo(position, FSelLength, true, stAnimate | stDrag); }

void TQuickScroller::HandOverToArrow(int which, TShiftState shift, TPoint p) {
  EnsureArrows();
  TQuickScrollerBtn* arrow = FArrows[which & 1];
  // The drag state is cleared before the button-up is sent, so that MouseUp skips its release
  // branch.
  FDragState = sdNone;
  FKnob->SetKnobPressed(false);
  ReleaseCaptureControl(this);
  uintptr_t keys = MK_LBUTTON;
  if (shift & ssShift) keys |= MK_SHIFT;
  if (shift & ssCtrl) keys |= MK_CONTROL;
  // The button-up ends the press for the base class. The arrow then takes the capture and receives
  // a button-down in its own coordinates, so it starts repeating as if it had been pressed itself.
  Perform(WM_LBUTTONUP, keys & ~uintptr_t(MK_LBUTTON), PointToLParam(p));
  SetCaptureControl(arrow);
  arrow->Perform(WM_LBUTTONDOWN, keys, PointToLParam({p.X - arrow->Left(), p.Y - arrow->Top()}));
}

void TQuickScroller::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  const int32_t c = Along(x, y);
  if (FDragState < 0) {
    TCursor cursor = crDefault;
    if (HasOption(nbCanSelect) && FKnobShown && c >= FKnobStart && c < FKnobStart + FKnobLength) {
      const int32_t zone = KnobZone(c - FKnobStart, false);
      if (zone == 1) cursor = Vertical() ? 202 : 200;
      if (zone == 2) cursor = Vertical() ? 203 : 201;
    }
    SetCursor(cursor);
    TQuickBorderedControl::MouseMove(shift, x, y);
    return;
  }
  // Pulling past an end during a drag should stop there and not wrap to the other one.
  FEndlessSuspended = true;
  switch (FDragState) {
    case sdKnob:
      // Shift reverses the meaning of nbIncrementalScroll. A press beside the knob then steps like
      // an arrow, once the pointer moves while still outside the knob.
      if (!FPressOnKnob && (HasOption(nbIncrementalScroll) != ((shift & ssShift) != 0))) {
        if (c < FKnobStart)
          HandOverToArrow(0, shift, {x, y});
        else if (c >= FKnobStart + FKnobLength)
          HandOverToArrow(1, shift, {x, y});
      } else if (HasOption(nbReversed)) {
        // Counts whole pixels and moves the value against the pointer. Going from 1.2 to 2.6
        // passes one whole pixel, so the position drops by 1; the fraction is kept for the next
        // move.
        const double count = c + FGrabOffset - FPressCoord;
        const double gained = std::floor(count) - std::floor(FReversedCount);
        FReversedCount = count;
        if (gained != 0) DragMove(FPosition - gained);
      } else {
        DragMove(ValueAt(c));
      }
      break;
    case sdPan: {
      const TPoint d = HiddenCursorDrag().ReadDelta();
      const double a = Vertical() ? d.Y : d.X;
      double b = Vertical() ? d.X : d.Y;
      if (FLinkedScroller) {
        TQuickScroller& l = *FLinkedScroller;
        // Motion is added up in the anchors and not in the positions, so fractions survive when
        // nbInteger rounds the value.
        l.FAnchor -= b * l.FMoveSpeed;
        l.DragMove(l.FAnchor);
        FAnchor -= a * FMoveSpeed;
        DragMove(FAnchor);
      } else if (HasOption(nbCanSelect)) {
        if (Vertical()) b = -b;
        b = std::clamp(b, -32.0, 32.0);
        FZoomCount -= b;
        // The length grows by powers of two: a remembered 20 with a count of 1 and a speed of 1
        // becomes 40, so h is 20. Working from the remembered length avoids adding up rounding
        // errors.
        const double h = std::max(FRememberedSel * std::exp2(FZoomCount * FMoveSpeed), FSelMin) / 2;
        if (!(shift & ssCtrl)) {
          // A longer selection pans faster, up to a quarter of the range. Ctrl holds the centre
          // still while zooming.
          FAnchor += -a * std::min(h, (FMax - FMin) / 4) * FMoveSpeed;
          FAnchor = std::clamp(FAnchor, FMin - h, FMax + h);
        }
        // std::clamp needs its lower limit not above the upper one, so a selection wider than the
        // range is centred instead.
        const double mid = FMin + h <= FMax - h ? std::clamp(FAnchor, FMin + h, FMax - h) : (FMin + FMax) / 2;
        SetSelection(mid - h, mid + h, FSmoothingTime < 0, 0);
      } else {
        FAnchor -= a * FMoveSpeed;
        DragMove(FAnchor);
      }
      break;
    }
    case sdSelect:
      SetSelection(FAnchor, ValueAt(c), true, 0);
      break;
    case sdSelStart:
      // The moving edge stops FSelMin before the anchor: with the anchor at 60 and FSelMin 10, a
      // pointer at 55 gives 50..60.
      SetSelection(std::min(ValueAt(c), FAnchor - FSelMin), FAnchor, true, 0);
      break;
    case sdSelEnd:
      SetSelection(FAnchor, std::max(ValueAt(c), FAnchor + FSelMin), true, 0);
      break;
    default:
      break;
  }
  FEndlessSuspended = false;
  TQuickBorderedControl::MouseMove(shift, x, y);
}

void TQuickScroller::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (FDragState >= 0) {
    const bool pan = FDragState == sdPan;
    // The partner was panned too and needs its own inertia, spring back and snap.
    if (pan && FLinkedScroller) FLinkedScroller->Release();
    FDragState = sdNone;
    FKnob->SetKnobPressed(false);
    // Touch has no hovering pointer whose leaving would clear the highlight later.
    if (FTouchPress || (shift & kTouchLike)) FKnob->SetKnobHot(false);
    if (HasOption(nbUpdateOnChange)) Update();
    Release();
    ReleaseCaptureControl(this);
    if (pan) HiddenCursorDrag().End();
  }
  TQuickBorderedControl::MouseUp(button, shift, x, y);
}

void TQuickScroller::CMColorChanged(TMessage& m) {
  // The knob and the arrows are drawn in the scroller's colour.
  if (FKnob) FKnob->SetFaceColor(Color());
  for (TQuickScrollerBtn* a : FArrows)
    if (a) a->SetFaceColor(Color());
  Inherited(ClassMessages(), m);
}

void TQuickScroller::CMMouseEnter(TMessage& m) {
  FKnob->SetKnobHot(true);
  Inherited(ClassMessages(), m);
}

void TQuickScroller::CMMouseLeave(TMessage& m) {
  // During a drag the pointer may leave the control while the knob must stay highlighted.
  if (FDragState == sdNone) FKnob->SetKnobHot(false);
  Inherited(ClassMessages(), m);
}

void TQuickScroller::TrackPressFromArrow(TMouseButton button, TShiftState shift, TPoint p) {
  MouseDown(button, shift, p.X, p.Y);
}

// --- arrows
// --------------------------------------------------------------------------------------------------------------

void TQuickScroller::ArrowPressed(TQuickScrollerBtn& arrow) {
  if (FTabStop && CanFocus()) SetFocus();
  StopInertia();
  FRepeatArrow = &arrow;
  // The direction is fixed at the press, with nbReversed turning it round, and holds for all
  // repeats.
  FRepeatFactor = arrow.StepFactor() * (HasOption(nbReversed) ? -1 : 1);
  ArrowStep();
  // The first step is made at once. The timer then waits kArrowFirstRepeatMs, and ArrowRepeat sets
  // it to kArrowRepeatMs from its first tick on.
  StartSharedRepeat(kArrowFirstRepeatMs,
                    TNotifyEvent::Bind<TQuickScroller, &TQuickScroller::ArrowRepeat>(this));
}

void TQuickScroller::ArrowRepeat(TObject*) {
  if (TQuickTimer* t = SharedRepeatTimer()) t->SetInterval(kArrowRepeatMs);
  ArrowStep();
}

void TQuickScroller::ArrowStep() {
  ScrollTo(FPosition + std::abs(FLineSize) * FRepeatFactor, FSelLength, true, stAnimate);
}

void TQuickScroller::ArrowReleased(TQuickScrollerBtn& arrow) {
  // Only the arrow that started the repeat may end it.
  if (FRepeatArrow != &arrow) return;
  StopSharedRepeat(TNotifyEvent::Bind<TQuickScroller, &TQuickScroller::ArrowRepeat>(this));
  FRepeatArrow = nullptr;
  FRepeatFactor = 0;
  Release();
}

// --- wheel and keys
// ---------------------------------------------------------------------------------------------------------

bool TQuickScroller::DoMouseWheel(TShiftState shift, int32_t delta, TPoint) {
  double n;
  // One step per message for pages, a negative FLineSize or coarse lines: with FMax 100, anything
  // from 6.25 up. Otherwise a delta of 120 at 3 lines gives 3 steps, and a fine wheel's 40 gives
  // 1.
  if (HasOption(nbPages) || FLineSize < 0 || FLineSize >= FMax / 16)
    n = delta > 0 ? 1 : delta < 0 ? -1 : 0;
  else
    n = double(delta) * scrollersys::WheelScrollLines() / 120.0;
  if (shift & ssDouble) n = -n;
  // Turning the wheel up gives a positive n and lowers the position, which is why the first arrow
  // flashes then.
  ScrollTo(FPosition - n * std::abs(FLineSize), FSelLength, true, stAnimate);
  if (TQuickScrollerBtn* a = FArrows[n > 0 ? 0 : 1]) a->Flash();
  Release();
  return true;
}

bool TQuickScroller::KeyDown(uint16_t key) {
  double to;
  switch (key) {
    case VK_PRIOR:
      to = FPosition - FPageSize;
      break;
    case VK_NEXT:
      to = FPosition + FPageSize;
      break;
    case VK_HOME:
      to = FMin;
      break;
    case VK_END:
      to = FMax;
      break;
    case VK_LEFT:
      to = FPosition - std::abs(FLineSize);
      break;
    case VK_RIGHT:
      to = FPosition + std::abs(FLineSize);
      break;
    case VK_INSERT:
      to = (FMin + FMax) / 2;
      break;
    default:
      return false;
  }
  ScrollTo(to, FSelLength, true, stAnimate);
  // Remembers that a key moved the value, so that KeyUp or the loss of focus releases it once,
  // however often the key repeated.
  FKeyHeld = true;
  return true;
}

bool TQuickScroller::KeyUp(uint16_t key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_INSERT:
      break;
    default:
      return false;
  }
  if (!FKeyHeld) return false;
  FKeyHeld = false;
  Release();
  return true;
}

// Without this answer a dialog would use the arrow keys to move the focus.
void TQuickScroller::WMGetDlgCode(TMessage& m) { m.Result = DLGC_WANTARROWS; }

void TQuickScroller::WMKeyDown(TMessage& m) {
  if (KeyDown(uint16_t(m.WParam)))
    m.Result = 0;
  else
    Inherited(ClassMessages(), m);
}

void TQuickScroller::WMKeyUp(TMessage& m) {
  if (KeyUp(uint16_t(m.WParam)))
    m.Result = 0;
  else
    Inherited(ClassMessages(), m);
}

void TQuickScroller::WMSetFocus(TMessage& m) {
  Inherited(ClassMessages(), m);
  if (FTabStop) Invalidate();
}

void TQuickScroller::WMKillFocus(TMessage& m) {
  Inherited(ClassMessages(), m);
  // The key-up will go to another window once the focus is lost, so the release is made up for
  // here.
  if (FKeyHeld) {
    FKeyHeld = false;
    Release();
  }
  if (FTabStop) Invalidate();
}

// --- painting
// ------------------------------------------------------------------------------------------------------------------

void TQuickScroller::PaintTrack(TDIB& s, const TRect& r) {
  const TLightDark pair = LightDark(Color(), 86);
  switch (FStyle) {
    case ssSimpleTransparent:
      return;
    case ssSimple:
    case ssSimpleOpaque:
      // The toolkit's colours and the surface keep red and blue in opposite places, and the alpha
      // must be set to full by hand.
      s.FillRect(r, SwapRedBlue(pair.Dark) | 0xFF000000u);
      return;
    default:
      break;
  }
  // The sober styles have a frame of their own; the rest follow the button style, so track and
  // knob match.
  const uint8_t style =
      (FStyle == ssSober || FStyle == ssSoberOpaque) ? uint8_t(FS_Sober) : uint8_t(FBtnStyle);
  if (IsClassicFrameStyle(style)) {
    DrawLegacyFrame(style, s, r, MakeBevelColors(Color() & 0xFFFFFF), true);
    return;
  }
  if (!IsVectorFrameStyle(style)) {
    s.FillRect(r, SwapRedBlue(pair.Dark) | 0xFF000000u);
    return;
  }
  TFrameParams p(Metrics());
  p.Color = Color();
  p.BackColor = SwapRedBlue(BackColorBehind(*this)) & 0xFFFFFFu;  // toolkit form
  p.Amount = 1;
  p.Rect = {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
  p.SetAllCorners(FStyle == ssRoundedEnds ? BC_Rounded_Light : BC_Square);
  p.Style = style;
  p.BorderEx = bsxSingle | bsxOpaque;
  DrawFrame(p, s);
}

void TQuickScroller::Paint() {
  TDIB* s = QuickCanvas()->Surface();
  if (!s) return;
  const TRect all = ClientRect();
  // The remaining styles leave the area around the track as it is.
  const bool opaque = FStyle == ssSimpleOpaque || FStyle == ssSoberOpaque || HasOption(nbPaint_Background);
  if (opaque) s->FillRect(all, SwapRedBlue(Color()) | 0xFF000000u);
  const TRect track = TrackRect();
  if (!track.IsEmpty()) PaintTrack(*s, track);
  // The glyphs stand in only as long as no arrow buttons have been created.
  if (FStyle == ssArrowEnds && !FArrows[0]) {
    // Arrow glyphs at the ends of the track instead of arrow buttons.
    constexpr float pi = 3.14159265358979f;
    const float size = float(Vertical() ? all.Width() : all.Height()) * 0.4f;
    const uint32_t ink = SwapRedBlue(LightDark(Color(), 86).Dark) | 0xFF000000u;
    const float mid = float(Vertical() ? all.Left + all.Right - 1 : all.Top + all.Bottom - 1) / 2;
    // Each glyph's centre is set in from the track's end by its own size, so it stays within the
    // track.
    const float a = float(FTrackStart) + size, b = float(FTrackStart + FTrackLength) - size - 1;
    if (Vertical()) {
      DrawArrowGlyph(*s, mid, a, size, 1, 0, pi / 2, ink, 0);
      DrawArrowGlyph(*s, mid, b, size, 1, 0, 3 * pi / 2, ink, 0);
    } else {
      DrawArrowGlyph(*s, a, mid, size, 1, 0, pi, ink, 0);
      DrawArrowGlyph(*s, b, mid, size, 1, 0, 0, ink, 0);
    }
  }
}

}  // namespace vb
