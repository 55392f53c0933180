#include "controls/QuickWheel.h"

#include <algorithm>
#include <cmath>

#include "controls/HiddenCursorDrag.h"
#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "forms/QuickTimers.h"
#include "forms/TouchTools.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {

constexpr int32_t kDelayedChangeMs = 60;

int32_t Nearest(double x) { return int32_t(std::nearbyint(x)); }
int32_t Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

TAnimCallback SmoothStep(TCustomWheel* w) {
  return TAnimCallback::Bind<TCustomWheel, &TCustomWheel::StepSmoothing>(w);
}
TAnimCallback HighlightStep(TCustomWheel* w) {
  return TAnimCallback::Bind<TCustomWheel, &TCustomWheel::StepHighlight>(w);
}

}  // namespace

// --- TCustomWheel ---------------------------------------------------------------------

TCustomWheel::TCustomWheel(TComponent* owner) : TCustomSelector(owner) {
  SetMinMax(1, 65536);
  FControlStyle |= csTouch | csGestures;
  SetPaintFlags(PaintFlags() | qfNoFlicker);
  SetBounds(Left(), Top(), 29, 29);
}

TCustomWheel::~TCustomWheel() {
  // A knob that goes in the middle of a gesture ends it first (the pointer comes back).
  if (FDragState > 0) MouseUp(FDragButton, 0, -1, -1);
  StopAnimation(SmoothStep(this));
  StopAnimation(HighlightStep(this));
  StopSharedRepeatFor(this);
  if (FLinkedWheel) FLinkedWheel->RemoveFreeNotification(this);
}

void TCustomWheel::BeforeDestruction() {
  if (FDragState > 0) MouseUp(FDragButton, 0, -1, -1);
  TCustomSelector::BeforeDestruction();
}

const TMessageMap& TCustomWheel::ClassMessages() {
  static const TMessageEntry e[] = {On<&TCustomWheel::CMMouseEnter>(CM_MOUSEENTER),
                                    On<&TCustomWheel::CMMouseLeave>(CM_MOUSELEAVE)};
  static const TMessageMap m{&TCustomSelector::ClassMessages(), e, std::size(e)};
  return m;
}

void TCustomWheel::Notification(TComponent* component, TOperation operation) {
  TCustomSelector::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FLinkedWheel) FLinkedWheel = nullptr;
}

void TCustomWheel::SetLinkedWheel(TCustomWheel* w) {
  if (w == FLinkedWheel || w == this) return;
  if (FLinkedWheel) RemoveFreeNotification(FLinkedWheel);
  FLinkedWheel = w;
  if (w) FreeNotification(w);
}

void TCustomWheel::SetHotSideX(int32_t v) {
  if (v == FHotSideX) return;
  FHotSideX = v;
  UpdateHotRect();
}
void TCustomWheel::SetHotSideY(int32_t v) {
  if (v == FHotSideY) return;
  FHotSideY = v;
  UpdateHotRect();
}

void TCustomWheel::SetMouseButton(TMouseButton v) noexcept {
  FMouseButton = v;
  FSlowMask = v == mbLeft ? ssCtrl | ssRight : ssCtrl | ssLeft;
}

double TCustomWheel::ExactScale() const {
  const TQuickControlCanvasEx* c = QuickCanvas();
  const double s = c && c->DispMetrics() ? c->DispMetrics()->GuiScale() : 1.0;
  return s > 0 ? s : 1.0;
}

void TCustomWheel::UpdateReciprocals() {
  const double n = double(FMax) + ((FOptions & WheelBit(wwEndless)) ? 1 : 0) - FMin;
  FPosRecip = n > 0 ? 1.0 / n : 0.0;
}

void TCustomWheel::SetOptions(TWheelOptions v) {
  if (v == FOptions) return;
  const TWheelOptions old = FOptions;
  FOptions = v;
  if ((old ^ v) & WheelBit(wwPause)) ApplyDefaultPause();
  if ((v & WheelBit(wwShowDisabled)) && FFXTarget) {
    FFXTarget = false;
    FFXLevel = 0;
    StopAnimation(HighlightStep(this));
  }
  UpdateReciprocals();
  OptionsChanged(old);
  UpdateDisplay();
  Redraw();
}

void TCustomWheel::ApplyDefaultPause() {
  if ((FOptions & WheelBit(wwPause)) && HasDefaultValue())
    SetPauses({FDefaultValue});
  else if (FPauses.size() == 1 && FPauses[0] == FDefaultValue)
    SetPauses({});
}

void TCustomWheel::SetDefaultValue(int32_t v) {
  if (v == FDefaultValue) return;
  const int32_t old = FDefaultValue;
  FDefaultValue = v;
  if (FOptions & WheelBit(wwPause)) {
    if (HasDefaultValue())
      SetPauses({v});
    else if (FPauses.size() == 1 && FPauses[0] == old)
      SetPauses({});
  }
}

void TCustomWheel::SetMinMax(int32_t index, int32_t v) {
  TCustomSelector::SetMinMax(index, v);
  UpdateReciprocals();
  if (!(ComponentState() & csLoading) && FMax >= FMin && (FValue < FMin || FValue > FMax))
    SetValueEx(FValue, false, false);
  else
    UpdateDisplay();
}

void TCustomWheel::Loaded() {
  TCustomSelector::Loaded();
  if (int64_t(FMax) - FMin > 32) FOptions |= WheelBit(wwSmoothing);
  UpdateReciprocals();
  ApplyDefaultPause();
  FDisplayPos = TargetPos();
  FLastValue = FValue;
}

void TCustomWheel::SetValueEx(int32_t value, bool notify, bool smooth) {
  if (FOptions & WheelBit(wwEndless)) {
    const int64_t range = int64_t(FMax) - FMin + 1;
    if (range > 0) {
      int64_t v = (int64_t(value) + range * 65536 - FMin) % range;
      if (v < 0) v += range;
      value = Clamp32(v + FMin);
    }
  }
  if (FMax >= FMin) value = std::clamp(value, FMin, FMax);
  const TWheelOptions saved = FOptions;
  if (!smooth) FOptions &= ~WheelBit(wwSmoothing);
  if (value == FValue) {
    UpdateDisplay();
  } else {
    FValue = value;
    UpdateDisplay();
    if (notify) Changed();
  }
  FOptions = (FOptions & ~WheelBit(wwSmoothing)) | (saved & WheelBit(wwSmoothing));
  FLastValue = FValue;
}

void TCustomWheel::UpdateDisplay() {
  const double target = TargetPos();
  if (FDisplayPos == target) return;
  if ((FOptions & WheelBit(wwSmoothing)) && CurrentSmoothing() > 0 && !IsHidden()) {
    StartAnimation(SmoothStep(this), false);
  } else {
    StopAnimation(SmoothStep(this));
    SetDisplayPos(target);
  }
}

void TCustomWheel::StepSmoothing() {
  const double target = TargetPos(), f = SmoothingFactor();
  const bool endless = (FOptions & WheelBit(wwEndless)) != 0;
  const int32_t frames = std::max(1, AnimFramesElapsed());
  double pos = FDisplayPos;
  for (int32_t i = 0; i < frames; ++i) {
    double diff = target - pos;
    if (endless) diff -= std::nearbyint(diff);
    if (std::fabs(diff) < 0.0005) {
      StopAnimation(SmoothStep(this));
      SetDisplayPos(target);
      return;
    }
    pos += diff * f;
    if (endless)
      pos -= std::floor(pos);
    else
      pos = std::clamp(pos, 0.0, 1.0);
  }
  SetDisplayPos(pos);
}

bool TCustomWheel::SmoothingAnimating() const { return FDisplayPos != TargetPos(); }

void TCustomWheel::SetDisplayPos(double pos) {
  FDisplayPos = pos;
  if (FOptions & WheelBit(wwUpdateOnSmooth)) Changed();
  Redraw();
}

void TCustomWheel::Redraw() { Invalidate(); }

int32_t TCustomWheel::PauseMarkState() const {
  if (FPauses.empty()) return 0;
  return FIgnorePauses ? 1 : 2;
}

void TCustomWheel::SetPauses(const std::vector<int32_t>& values) {
  std::vector<int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted == FPauses) return;
  FPauses = std::move(sorted);
  Redraw();
}

// --- the drag maths ----------------------------------------------------------------------

void TCustomWheel::ResetDrag() {
  FRefValue = FValue;
  FAccum = PositionOf(FValue);
  FOnPause = false;
  if (FIgnorePauses) return;
  const double own = PositionOf(FValue);
  for (int32_t p : FPauses) {
    const double pp = PositionOf(p);
    if (pp > own) continue;
    FAccum += DeadZone();
    if (pp == own) FOnPause = true;
  }
}

void TCustomWheel::ApplyMotion(double delta, TShiftState shift) {
  if (delta == 0) return;
  delta *= FMoveSpeed;
  if (!(shift & FSlowMask)) delta *= FSlowMotionDiv;
  FAccum += delta;
  const double unit = FSlowMotionDiv * 16.0, dz = DeadZone();
  const double zones = FIgnorePauses ? 0.0 : double(FPauses.size()) * dz;
  if (FOptions & WheelBit(wwEndless)) {
    const double total = (double(FMax) - FMin + 1) * unit + zones;
    if (total > 0) {
      FAccum = std::fmod(FAccum, total);
      if (FAccum < 0) FAccum += total;
    }
  } else {
    // Motion beyond the ends is not banked: turning back moves the value at once.
    FAccum = std::clamp(FAccum, 0.0, std::max(0.0, PositionOf(FMax) + zones));
  }
  if (FOnPause) {
    if (delta < 0) FAccum -= dz;
    FOnPause = false;
  }
  double b = FAccum;
  if (!FIgnorePauses) {
    for (int32_t p : FPauses) {
      const double pp = PositionOf(p);
      if (b >= pp + dz) {
        b -= dz;
      } else {
        if (b >= pp) b = pp;
        break;
      }
    }
  }
  SetValueEx(Clamp32(int64_t(FMin) + Nearest(b / unit)), true,
             (shift & ssTouch) || (FOptions & WheelBit(wwTweakSmoothing)));
  if (FOptions & WheelBit(wwDelayedChange)) {
    if (!FDelayTimer) {
      FDelayTimer = std::make_unique<TQuickTimer>(nullptr);
      FDelayTimer->SetInterval(kDelayedChangeMs);
      FDelayTimer->SetOnTimer(TNotifyEvent::Bind<TCustomWheel, &TCustomWheel::DelayedChange>(this));
    }
    FDelayTimer->SetEnabled(false);
    FDelayTimer->SetEnabled(true);
  }
}

void TCustomWheel::DelayedChange(TObject*) {
  if (FDelayTimer) FDelayTimer->SetEnabled(false);
  Released();
}

void TCustomWheel::StepBy(int32_t amount) {
  if (amount == 0) return;
  const int32_t size = std::max<int32_t>(1, int32_t((int64_t(FMoveSpeed) * std::abs(int64_t(amount))) >> 4));
  int64_t target = int64_t(FValue) + Sign(amount) * int64_t(size);
  for (int32_t p : FPauses) {
    if (amount > 0 && p > FValue && p < target) {
      target = p;
      break;
    }
  }
  if (amount < 0)
    for (auto it = FPauses.rbegin(); it != FPauses.rend(); ++it)
      if (*it<FValue&& * it> target) {
        target = *it;
        break;
      }
  SetValueEx(Clamp32(target), true, true);
}

void TCustomWheel::StepRelative(int32_t amount, TShiftState) {
  SetValueEx(Clamp32(int64_t(FValue) + amount), true, true);
}

void TCustomWheel::JumpToPause(int32_t direction) {
  const bool endless = (FOptions & WheelBit(wwEndless)) != 0;
  int64_t target;
  if (direction > 0) {
    auto it = std::upper_bound(FPauses.begin(), FPauses.end(), FValue);
    if (it != FPauses.end())
      target = *it;
    else if (endless) {
      if (FPauses.empty()) return;
      target = FPauses.front();
    } else
      target = FMax;
  } else {
    auto it = std::lower_bound(FPauses.begin(), FPauses.end(), FValue);
    if (it != FPauses.begin())
      target = *std::prev(it);
    else if (endless) {
      if (FPauses.empty()) return;
      target = FPauses.back();
    } else
      target = FMin;
  }
  SetValueEx(Clamp32(target), true, true);
}

bool TCustomWheel::ValueAt(int32_t, int32_t, int32_t&) { return false; }

// --- repeat stepping -----------------------------------------------------------------------

int32_t TCustomWheel::RepeatInterval(int32_t which) const {
  const bool small = int64_t(FMax) - FMin <= 32;
  if (small) return which == 1 ? 240 : 60;
  return 30;
}

void TCustomWheel::RepeatStep(int32_t& interval) {
  const int32_t k = FStepSpeed;
  if (k == 0) return;
  int32_t c = Sign(k);
  if (std::abs(k) > 1)
    interval = std::max(
        1, int32_t(std::lround(interval * std::pow(2.0, (1.0 - std::abs(k)) / (32.0 * ExactScale())))));
  while (interval < 6) {
    interval *= 2;
    c *= 2;
  }
  const int32_t size = std::max<int32_t>(1, int32_t((int64_t(FMoveSpeed) * std::abs(c)) >> 4));
  int64_t target = int64_t(FValue) + Sign(c) * int64_t(size);
  if (FRefValue != kNoDefaultValue &&
      ((FValue < FRefValue && target > FRefValue) || (FValue > FRefValue && target < FRefValue)))
    target = FRefValue;
  SetValueEx(Clamp32(target), true, (FOptions & WheelBit(wwTweakSmoothing)) != 0);
}

int32_t TCustomWheel::IncrementZone(int32_t coordinate) {
  FRefValue = kNoDefaultValue;
  if (!(FOptions & WheelBit(wwIncMode))) return 0;
  const bool flipped = (FOptions & WheelBit(wwFlipOrientation)) != 0;
  if (FVertical == flipped) return 0;
  const TQuickControlCanvasEx* cv = QuickCanvas();
  const TDispMetrics* dm = cv ? cv->DispMetrics() : nullptr;
  const int32_t four = dm ? dm->Scale(4) : 4;
  const TRect& hot = HotRect();
  const int32_t h = hot.Height();
  const int32_t zone = std::max(h / 3, four), margin = std::max(h / 8, four);
  const bool stepping = FDragState >= kDragStepping;
  const auto unscale = [&](double d) { return Nearest(dm ? dm->Unscale(d) : d); };
  if (coordinate < hot.Top + zone) {
    const int32_t r = unscale(hot.Top + margin - coordinate);
    return stepping ? std::max(1, r) : std::max(0, r);
  }
  if (coordinate >= hot.Bottom - zone) {
    const int32_t r = -unscale(coordinate - (hot.Bottom - margin - 1));
    return stepping ? std::min(-1, r) : std::min(0, r);
  }
  return 0;
}

void TCustomWheel::UpdateStepCursor() {
  if (FStepSpeed != 0) {
    if (!FCursorSaved) {
      FSavedCursor = Cursor();
      FCursorSaved = true;
    }
    const bool up = FStepSpeed > 0;
    SetCursor(FVertical ? (up ? crStepVertUp : crStepVertDown) : (up ? crStepHorzUp : crStepHorzDown));
  } else if (FCursorSaved) {
    FCursorSaved = false;
    SetCursor(FSavedCursor);
  }
}

void TCustomWheel::StartRepeat(bool hidden, TPoint screen, TShiftState shift) {
  FIgnorePauses = true;
  FDragState = hidden ? kDragSteppingHidden : kDragStepping;
  FControlStyle &= ~csDoubleClicks;
  if (hidden)
    HiddenCursorDrag().Start(*this, screen, shift);
  else
    UpdateStepCursor();
  int32_t interval = RepeatInterval(1);
  RepeatStep(interval);
  StartSharedRepeat(interval, TNotifyEvent::Bind<TCustomWheel, &TCustomWheel::RepeatTimer>(this));
}

void TCustomWheel::RepeatTimer(TObject*) {
  int32_t interval = RepeatInterval(0);
  RepeatStep(interval);
  if (TQuickTimer* t = SharedRepeatTimer()) t->SetInterval(interval);
}

// --- the highlight --------------------------------------------------------------------------

void TCustomWheel::SetPressed(bool on) {
  if (on == FPressed) return;
  FPressed = on;
  if (FFXWhen != FX_OnDemand && (FFXWhen == FX_OnPress || FFXBlink != FX_NoBlink)) SetFXTarget(on);
  OnPressedChange(this);
}

void TCustomWheel::SetFXTarget(bool on) {
  if (on == FFXTarget) return;
  if (on && (FOptions & WheelBit(wwShowDisabled))) return;
  FFXTarget = on;
  if (CurrentAnimationLevel() <= 0) {
    StopAnimation(HighlightStep(this));
    FFXLevel = on ? 1.0f : 0.0f;
    Redraw();
    return;
  }
  StartAnimation(HighlightStep(this), false);
}

bool TCustomWheel::HighlightAnimating() const { return FFXLevel != (FFXTarget ? 1.0f : 0.0f); }

void TCustomWheel::StepHighlight() {
  const bool showDisabled = (FOptions & WheelBit(wwShowDisabled)) != 0;
  if (FFXTarget) {
    FFXLevel = float((FFXLevel - 1.0) * Decay(300) + 1.0);
    const bool blinking = (FFXBlink != FX_NoBlink && !FPressed) || FFXWhen == FX_OnDemand;
    if (FFXLevel >= 0.984375f && blinking) {
      FFXTarget = false;
    } else if (FFXLevel >= 0.99951171875f) {
      FFXLevel = 1.0f;
      StopAnimation(HighlightStep(this));
    }
  } else {
    FFXLevel = float(FFXLevel * Decay(900));
    const bool again = !showDisabled && ((FHovering && FFXBlink == FX_BlinkOnOver) ||
                                         (FPressed && FFXWhen != FX_OnDemand && FFXBlink != FX_NoBlink));
    if (FFXLevel <= 0.015625f && again) {
      FFXTarget = true;
    } else if (FFXLevel <= 0.00048828125f) {
      FFXLevel = 0.0f;
      StopAnimation(HighlightStep(this));
    }
  }
  Redraw();
}

void TCustomWheel::CMMouseEnter(TMessage& m) {
  if (Enabled()) FHovering = true;
  TControl* captured = Application().CaptureControl();
  if (FFXWhen == FX_OnOver && (!captured || captured == this)) SetFXTarget(true);
  Inherited(ClassMessages(), m);
}

void TCustomWheel::CMMouseLeave(TMessage& m) {
  FHovering = false;
  if (FDragState == kDragIdle) {
    FStepSpeed = 0;
    UpdateStepCursor();
  }
  if (FFXWhen == FX_OnOver) SetFXTarget(FPressed);
  Inherited(ClassMessages(), m);
}

// --- mouse -----------------------------------------------------------------------------------

void TCustomWheel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  TCustomSelector::MouseDown(button, shift, x, y);
  if (FDragState != kDragIdle || (button == mbRight && PopupMenu())) return;
  const bool touchDoubleTap = (shift & ssDouble) && (shift & ssTouch) && button == mbLeft;
  if (button == mbMiddle || (HasDefaultValue() && ((shift & ssAlt) || touchDoubleTap))) {
    ResetToDefault();
    TCustomSelector::MouseUp(button, shift, x, y);
    SetMouseCapture(false);
    ReleaseCaptureControl(this);
    return;
  }
  FIgnorePauses = (shift & (ssShift | ssCtrl)) != 0;
  if (button == mbRight || ((shift & ssCtrl) && (FStepSpeed != 0 || CursorDragSystem().RightCtrlDown()))) {
    int32_t v = 0;
    if (ValueAt(x, y, v)) {
      SetValueEx(v, true, true);
      MouseMove(shift, x, y);
      FIgnorePauses = false;
      Released();
      SetMouseCapture(false);
      return;
    }
  }
  if (button != mbLeft) SetCaptureControl(this);
  FDragButton = button;
  if (FIgnorePauses && PauseMarkState() > 0) Redraw();
  SetPressed(true);
  FTouchSum = 0;
  const bool wasStepping = FStepSpeed != 0;
  const bool touchTablet = (shift & ssTouch) && DisplaySettings() && DisplaySettings()->InputDeviceType > 0;
  if ((shift & ssShift) || touchTablet) FStepSpeed = 0;
  const TPoint screen = ClientToScreen({x, y});
  if (FStepSpeed != 0) {
    StartRepeat(wasStepping, screen, shift);
  } else {
    if (!HiddenCursorDrag().Start(*this, screen, shift)) {
      // Nothing can be dragged without the hidden pointer: the press ends here.
      SetPressed(false);
      FIgnorePauses = false;
      ReleaseCaptureControl(this);
      return;
    }
    if (FOptions & WheelBit(wwFixedMoveSpeed)) HiddenCursorDrag().CancelTripleSpeed();
    FDragState = kDragMouse;
    FControlStyle |= csDoubleClicks;
    ResetDrag();
    if (FLinkedWheel) FLinkedWheel->ResetDrag();
  }
  if (FFXWhen == FX_OnOver) SetFXTarget(true);
}

void TCustomWheel::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  const bool swapped = !FVertical != HasOption(wwFlipOrientation);
  if (FDragState == kDragMouse) {
    THiddenCursorDrag& drag = HiddenCursorDrag();
    const TPoint d = drag.ReadDelta();
    const double s = 1.0 / ExactScale();
    double primary = d.Y * s, secondary = -d.X * s;
    if (swapped) std::swap(primary, secondary);
    if ((drag.Shift() & (ssTouch | ssPen)) && !FLinkedWheel) {
      FTouchSum += secondary;
      const double side = std::fabs(FTouchSum / std::max(1, drag.Factor()));
      if (side > 12) primary *= std::pow(2.0, -0.01 * (side - 12));
    }
    ApplyMotion(primary, shift);
    if (FLinkedWheel)
      FLinkedWheel->ApplyMotion((FOptions & WheelBit(wwReversedLink)) ? primary : secondary, shift);
  } else if (FDragState == kDragIdle || FDragState == kDragStepping) {
    FStepSpeed = IncrementZone(swapped ? x : y);
    UpdateStepCursor();
  }
  TCustomSelector::MouseMove(shift, x, y);
}

void TCustomWheel::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  // Only the button that began the gesture ends it (the other one is fine motion).
  if (FDragState > kDragIdle && button == FDragButton) {
    const bool stepping = FDragState >= kDragStepping;
    HiddenCursorDrag().End();
    if (stepping) {
      FStepSpeed = 0;
      UpdateStepCursor();
      StopSharedRepeat(TNotifyEvent::Bind<TCustomWheel, &TCustomWheel::RepeatTimer>(this));
    }
    if (FDelayTimer) FDelayTimer->SetEnabled(false);
    if (OnRelease && (stepping || (FOptions & WheelBit(wwNeedRelease)) || FValue != FRefValue)) Released();
    SetPressed(false);
    FDragState = kDragIdle;
    const bool redraw = FIgnorePauses && PauseMarkState() > 0;
    FIgnorePauses = false;
    if (redraw) Redraw();
    SetMouseButton(FMouseButton);
    if (FFXWhen == FX_OnOver && ((shift & ssTouch) || !FHovering)) SetFXTarget(false);
    ReleaseCaptureControl(this);
  }
  TCustomSelector::MouseUp(button, shift, x, y);
}

bool TCustomWheel::DoMouseWheel(TShiftState shift, int32_t delta, TPoint mousePos) {
  if (FDragState != kDragIdle || WindowSystem().CaptureWindow()) return true;
  int32_t d = delta > 0 ? 1 : -1;
  if (!FVertical) d = -d;
  bool handled = false;
  OnMouseWheel(this, shift, delta, mousePos, handled);
  if (!handled) {
    if (shift & ssAlt)
      JumpToPause(d);
    else if (shift & ssCtrl)
      StepBy(4 * d);
    else if (shift & ssShift)
      StepBy(8 * FShiftWheelFactor * d);
    else
      StepBy(8 * d);
  }
  Released();
  return true;
}

// --- touch and gestures ---------------------------------------------------------------------

void TCustomWheel::DoTouch() {
  TTouchEngine* engine = TouchEngine();
  if (!engine || engine->ContactCount() < 1) return;
  TTouchContact& c = engine->Contact(0);
  const bool swapped = !FVertical != HasOption(wwFlipOrientation);
  if (FDragState == kDragIdle && c.IsDown()) {
    if ((WindowSystem().KeyboardShiftState() & ssAlt) && HasDefaultValue()) {
      ResetToDefault();
      return;
    }
    c.StartDrag();
    SetPressed(true);
    FDragState = kDragTouch;
    ResetDrag();
    if (FLinkedWheel) FLinkedWheel->ResetDrag();
    if (FFXWhen == FX_OnOver) SetFXTarget(true);
    FTouchPrevX = c.X;
    FTouchPrevY = c.Y;
    return;
  }
  if (FDragState != kDragTouch) return;
  if (c.IsUp()) {
    EndGesture(true);
    return;
  }
  const double s = 2.0 / ExactScale();
  double primary = (FTouchPrevY - c.Y) * s, secondary = (c.X - FTouchPrevX) * s;
  if (swapped) std::swap(primary, secondary);
  if (!FLinkedWheel) {
    const double side = std::fabs(swapped ? c.MovedY() : c.MovedX());
    if (side > 12) primary *= std::pow(2.0, -0.005 * (side - 12));
  }
  FTouchPrevX = c.X;
  FTouchPrevY = c.Y;
  ApplyMotion(primary, ssTouch);
  if (FLinkedWheel) FLinkedWheel->ApplyMotion(secondary, ssTouch);
}

void TCustomWheel::EndGesture(bool fromTouch) {
  if ((FOptions & WheelBit(wwNeedRelease)) || FValue != FRefValue) Released();
  SetPressed(false);
  FDragState = kDragIdle;
  if (fromTouch && FFXWhen == FX_OnOver) SetFXTarget(false);
}

bool TCustomWheel::DoGesture(const TWheelGesture& g) {
  if (g.Kind == wgTwoFingerTap) {
    ResetToDefault();
    return true;
  }
  if (g.Begin) {
    SetPressed(true);
    ResetDrag();
    FGestureRef = g.Kind == wgZoom ? g.Distance : 0.0;
    FGestureActive = true;
    return true;
  }
  if (!FGestureActive) return true;
  if (g.Kind == wgZoom) {
    ApplyMotion((g.Distance - FGestureRef) * 0.5, 0);
    FGestureRef = g.Distance;
  } else {
    ApplyMotion((FGestureRef - g.Angle) * 64, 0);
    FGestureRef = g.Angle;
  }
  if (g.End) {
    FGestureActive = false;
    if ((FOptions & WheelBit(wwNeedRelease)) || FValue != FRefValue) Released();
    SetPressed(false);
  }
  return true;
}

void TCustomWheel::UpdateHotRect() {
  TCustomSelector::UpdateHotRect();
  FHotRect = {FHotRect.Left - FHotSideX, FHotRect.Top - FHotSideY, FHotRect.Right + FHotSideX,
              FHotRect.Bottom + FHotSideY};
}

// --- the ruler -------------------------------------------------------------------------------

TBaseVectorWheel::TBaseVectorWheel(TComponent* owner) : TCustomWheel(owner) { RebuildRuler(); }

void TBaseVectorWheel::SetVectorOptions(TVectorWheelOptions v) {
  if (v == FVectorOptions) return;
  FVectorOptions = v;
  Redraw();
}

void TBaseVectorWheel::SetRulerBigSteps(int32_t v) {
  if (v == FRulerBigSteps) return;
  FRulerBigSteps = v;
  RebuildRuler();
}

void TBaseVectorWheel::SetRulerSmallSteps(int32_t v) {
  if (v == FRulerSmallSteps) return;
  FRulerSmallSteps = v;
  RebuildRuler();
}

void TBaseVectorWheel::SetRailColor(uint32_t v) {
  if (v == FRailColor) return;
  FRailColor = v;
  Redraw();
}

void TBaseVectorWheel::SetRailRingColor(uint32_t v) {
  if (v == FRailRingColor) return;
  FRailRingColor = v;
  Redraw();
}

void TBaseVectorWheel::RebuildRuler() {
  FRuler = BuildRuler(FRulerBigSteps, FRulerSmallSteps, 0);
  UpdatePauses();
  Redraw();
}

void TBaseVectorWheel::UpdatePauses() {
  const TWheelOptions ruler = WheelBit(wwRulerPauses) | WheelBit(wwRulerPauses_Small);
  if (!(FOptions & ruler)) return;
  std::vector<int32_t> pauses = RulerPauses(FRuler, FMin, FMax, FOptions);
  if ((FOptions & WheelBit(wwPause)) && HasDefaultValue()) pauses.push_back(FDefaultValue);
  SetPauses(pauses);
}

void TBaseVectorWheel::OptionsChanged(TWheelOptions old) {
  if ((old ^ FOptions) & (WheelBit(wwRulerPauses) | WheelBit(wwRulerPauses_Small) | WheelBit(wwEndless))) {
    if (!(FOptions & (WheelBit(wwRulerPauses) | WheelBit(wwRulerPauses_Small)))) {
      FPauses.clear();
      ApplyDefaultPause();
    }
    UpdatePauses();
  }
}

void TBaseVectorWheel::SetPauses(const std::vector<int32_t>& values) {
  const std::vector<int32_t> before = FPauses;
  TCustomWheel::SetPauses(values);
  if (before != FPauses) UpdateOutside();
}

void TBaseVectorWheel::Loaded() {
  TCustomWheel::Loaded();
  RebuildRuler();
  UpdateOutside();
}

}  // namespace vb
