#pragma once
// The rotary knob's interaction model, without its drawing.
//
// TCustomWheel turns pointer motion into values: a drag hides the pointer
// (HiddenCursorDrag.h) and accumulates the motion in position units, where
// every value is SlowMotionDiv x 16 units wide and every pause (detent) adds a
// dead zone of MoveSpeed x 20 x SlowMotionDiv units in which the value stays
// on it: at normal speed 20 pixels of travel. Plain motion moves MoveSpeed / 16
// values per pixel, fine motion (Ctrl, or the other mouse button) SlowMotionDiv
// times less; Shift or Ctrl at the press passes the pauses. The wheel steps,
// the extra zones of wwIncMode repeat on the shared repeat timer, Alt-click,
// the middle button and a touch double tap reset to the default value.
//
// Two animations run on the animation clock, each only while it has work: the
// display smoothing (the drawn position follows the value) and the hover and
// press highlight (FX level). Both are unregistered when the knob goes.
//
// TBaseVectorWheel adds the ruler ticks, the pauses taken from them and the
// rail colours.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/QuickSelector.h"
#include "controls/VectorWheelGeometry.h"
#include "controls/WheelOptions.h"

namespace vb {

class TQuickTimer;

enum TFXWhen : uint8_t { FX_OnPress, FX_OnOver, FX_OnDemand };
enum TFXBlink : uint8_t { FX_NoBlink, FX_BlinkOnPress, FX_BlinkOnOver };

// Drag states.
inline constexpr int32_t kDragIdle = 0;
inline constexpr int32_t kDragMouse = 1;
inline constexpr int32_t kDragStepping = 2;
inline constexpr int32_t kDragSteppingHidden = 3;
inline constexpr int32_t kDragTouch = -1;

// The stepping cursors of the cursor set.
inline constexpr TCursor crStepHorzDown = 200;
inline constexpr TCursor crStepHorzUp = 201;
inline constexpr TCursor crStepVertUp = 202;
inline constexpr TCursor crStepVertDown = 203;

// A touch gesture as the knob takes it.
enum TWheelGestureKind : uint8_t { wgZoom, wgRotate, wgTwoFingerTap };
struct TWheelGesture {
  TWheelGestureKind Kind = wgZoom;
  bool Begin = false, End = false;
  double Distance = 0;  // zoom: between the fingers, pixels
  double Angle = 0;     // rotate: radians
};

class TCustomWheel : public TCustomSelector {
 public:
  explicit TCustomWheel(TComponent* owner);
  ~TCustomWheel() override;

  // --- properties ---------------------------------------------------------------
  [[nodiscard]] TWheelOptions Options() const noexcept { return FOptions; }
  [[nodiscard]] bool HasOption(TWheelOption o) const noexcept { return HasWheelOption(FOptions, o); }
  void SetOptions(TWheelOptions v);
  [[nodiscard]] int32_t MoveSpeed() const noexcept { return FMoveSpeed; }
  void SetMoveSpeed(int32_t v) noexcept { FMoveSpeed = v; }
  [[nodiscard]] int32_t SlowMotionDiv() const noexcept { return FSlowMotionDiv; }
  // 1..256.
  void SetSlowMotionDiv(int32_t v) noexcept { FSlowMotionDiv = int16_t(v < 1 ? 1 : v > 256 ? 256 : v); }
  [[nodiscard]] bool Vertical() const noexcept { return FVertical; }
  void SetVertical(bool v) noexcept { FVertical = v; }
  [[nodiscard]] TMouseButton MouseButton() const noexcept { return FMouseButton; }
  void SetMouseButton(TMouseButton v) noexcept;
  [[nodiscard]] TShiftState SlowMotionMask() const noexcept { return FSlowMask; }
  [[nodiscard]] TFXWhen FXWhen() const noexcept { return FFXWhen; }
  void SetFXWhen(TFXWhen v) noexcept { FFXWhen = v; }
  [[nodiscard]] TFXBlink FXBlink() const noexcept { return FFXBlink; }
  void SetFXBlink(TFXBlink v) noexcept { FFXBlink = v; }
  [[nodiscard]] TCustomWheel* LinkedWheel() const noexcept { return FLinkedWheel; }
  void SetLinkedWheel(TCustomWheel* w);
  [[nodiscard]] int32_t HotSideX() const noexcept { return FHotSideX; }
  [[nodiscard]] int32_t HotSideY() const noexcept { return FHotSideY; }
  void SetHotSideX(int32_t v);
  void SetHotSideY(int32_t v);
  [[nodiscard]] bool PreciseHitTest() const noexcept { return (FPaintFlags & qfPreciseHitTest) != 0; }
  void SetPreciseHitTest(bool on) {
    SetPaintFlags(on ? FPaintFlags | qfPreciseHitTest : FPaintFlags & ~qfPreciseHitTest);
  }
  TNotifyEvent OnPressedChange;

  // --- state ----------------------------------------------------------------------
  [[nodiscard]] const std::vector<int32_t>& Pauses() const noexcept { return FPauses; }
  [[nodiscard]] double DisplayPos() const noexcept { return FDisplayPos; }
  // Where the display is heading: (Value - Min) x position reciprocal.
  [[nodiscard]] double TargetPos() const noexcept { return (double(FValue) - FMin) * FPosRecip; }
  [[nodiscard]] int32_t DragState() const noexcept { return FDragState; }
  [[nodiscard]] int32_t StepSpeed() const noexcept { return FStepSpeed; }
  [[nodiscard]] int32_t ReferenceValue() const noexcept { return FRefValue; }
  [[nodiscard]] float FXLevel() const noexcept { return FFXLevel; }
  [[nodiscard]] bool FXTarget() const noexcept { return FFXTarget; }
  [[nodiscard]] bool Pressed() const noexcept { return FPressed; }
  [[nodiscard]] bool IgnoringPauses() const noexcept { return FIgnorePauses; }
  [[nodiscard]] bool Hovering() const noexcept { return FHovering; }
  [[nodiscard]] double Accumulator() const noexcept { return FAccum; }
  [[nodiscard]] int32_t LastValue() const noexcept { return FLastValue; }
  [[nodiscard]] double PositionReciprocal() const noexcept { return FPosRecip; }
  // A value's place in position units, and the width of a pause's dead zone.
  [[nodiscard]] double PositionOf(int32_t v) const noexcept {
    return (double(v) - FMin) * FSlowMotionDiv * 16.0;
  }
  [[nodiscard]] double DeadZone() const noexcept { return double(FMoveSpeed) * 20.0 * FSlowMotionDiv; }
  [[nodiscard]] bool HighlightAnimating() const;
  [[nodiscard]] bool SmoothingAnimating() const;

  // --- values -----------------------------------------------------------------------
  void SetValueEx(int32_t value, bool notify) override { SetValueEx(value, notify, true); }
  // smooth = false makes the display jump.
  void SetValueEx(int32_t value, bool notify, bool smooth);
  void SetMinMax(int32_t index, int32_t v) override;
  void SetDefaultValue(int32_t v) override;
  // Nearest pause above (direction > 0) or below; Max or Min without one; endless knobs
  // wrap around the pause list. Smooth, notifying.
  void JumpToPause(int32_t direction);
  // Switches the highlight on or off (animated unless the animation level is 0).
  void SetFXTarget(bool on);

  // --- new virtual operations -----------------------------------------------------------
  // Start of a drag: reference value, accumulator and the on-pause flag.
  virtual void ResetDrag();
  virtual void ApplyMotion(double delta, TShiftState shift);
  virtual void SetDisplayPos(double pos);
  // 0 without pause marks, 2 while pauses are honoured, 1 while the drag ignores them.
  [[nodiscard]] virtual int32_t PauseMarkState() const;
  virtual void Redraw();
  virtual void SetPressed(bool on);
  // which: 1 the first interval, 0 the next ones (ms).
  [[nodiscard]] virtual int32_t RepeatInterval(int32_t which) const;
  virtual void RepeatStep(int32_t& interval);
  // The repeat-stepping speed at a coordinate along the primary axis (0: none).
  [[nodiscard]] virtual int32_t IncrementZone(int32_t coordinate);
  // Value + sign(amount) x max(1, (MoveSpeed x |amount|) shr 4), stopping on a pause it crosses.
  virtual void StepBy(int32_t amount);
  // Click-to-set: the value under a point, when the knob has that geometry.
  virtual bool ValueAt(int32_t x, int32_t y, int32_t& value);
  virtual void StepRelative(int32_t amount, TShiftState shift);
  // Ascending.
  virtual void SetPauses(const std::vector<int32_t>& values);

  // --- input ----------------------------------------------------------------------------
  bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint mousePos) override;
  void DoTouch() override;
  // A zoom, rotate or two-finger-tap gesture; answers whether it was taken.
  bool DoGesture(const TWheelGesture& gesture);

  // --- animation steps (the clock calls them) ---------------------------------------------
  void StepSmoothing();
  void StepHighlight();

  void Loaded() override;
  void BeforeDestruction() override;
  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void UpdateHotRect() override;

  // Options changed (after the default pause and the reciprocals were brought up to date).
  virtual void OptionsChanged(TWheelOptions /*old*/) {}
  void UpdateReciprocals();
  void UpdateDisplay();
  void ApplyDefaultPause();
  [[nodiscard]] double ExactScale() const;
  [[nodiscard]] bool Hidden() const { return IsHidden(); }
  void UpdateStepCursor();
  void StartRepeat(bool hidden, TPoint screen, TShiftState shift);
  void RepeatTimer(TObject* sender);
  void DelayedChange(TObject* sender);
  void EndGesture(bool fromTouch);

  TCustomWheel* FLinkedWheel = nullptr;
  int32_t FHotSideX = 0, FHotSideY = 0;
  std::vector<int32_t> FPauses;
  double FDisplayPos = 0;
  int32_t FDragState = kDragIdle;
  int32_t FStepSpeed = 0;
  int32_t FRefValue = kNoDefaultValue;
  float FFXLevel = 0;
  TCursor FSavedCursor = crDefault;
  bool FCursorSaved = false;
  double FPosRecip = 0;
  double FAccum = 0;
  int32_t FMoveSpeed = 32;
  int32_t FShiftWheelFactor = 2;
  bool FVertical = true;
  int16_t FSlowMotionDiv = 4;
  TWheelOptions FOptions = kDefaultWheelOptions;
  bool FOnPause = false, FPressed = false, FIgnorePauses = false, FHovering = false, FFXTarget = false;
  TFXWhen FFXWhen = FX_OnPress;
  TFXBlink FFXBlink = FX_NoBlink;
  TShiftState FSlowMask = ssCtrl | ssRight;
  TMouseButton FMouseButton = mbLeft;
  TMouseButton FDragButton = mbLeft;
  int32_t FLastValue = 0;
  // Touch and gestures.
  double FTouchSum = 0;
  double FTouchPrevX = 0, FTouchPrevY = 0;
  double FGestureRef = 0;
  bool FGestureActive = false;
  std::unique_ptr<TQuickTimer> FDelayTimer;
};

class TBaseVectorWheel : public TCustomWheel {
 public:
  explicit TBaseVectorWheel(TComponent* owner);

  [[nodiscard]] TVectorWheelOptions VectorOptions() const noexcept { return FVectorOptions; }
  void SetVectorOptions(TVectorWheelOptions v);
  [[nodiscard]] int32_t RulerBigSteps() const noexcept { return FRulerBigSteps; }
  [[nodiscard]] int32_t RulerSmallSteps() const noexcept { return FRulerSmallSteps; }
  void SetRulerBigSteps(int32_t v);
  void SetRulerSmallSteps(int32_t v);
  [[nodiscard]] uint32_t RailColor() const noexcept { return FRailColor; }
  [[nodiscard]] uint32_t RailRingColor() const noexcept { return FRailRingColor; }
  [[nodiscard]] const std::vector<TRulerTick>& Ruler() const noexcept { return FRuler; }

  void SetPauses(const std::vector<int32_t>& values) override;
  void Loaded() override;

  // New virtual operations.
  virtual void SetRailColor(uint32_t v);
  virtual void SetRailRingColor(uint32_t v);
  // The pauses from the ruler (wwRulerPauses, wwRulerPauses_Small), or the default's.
  virtual void UpdatePauses();
  virtual void Randomize() = 0;
  virtual void UpdateOutside() {}

 protected:
  void OptionsChanged(TWheelOptions old) override;
  void RebuildRuler();

  TVectorWheelOptions FVectorOptions = 0;
  int32_t FRulerBigSteps = 8;
  int32_t FRulerSmallSteps = 4;
  uint32_t FRailColor = 0x4D483F;
  uint32_t FRailRingColor = 0x1FFFFFFF;
  std::vector<TRulerTick> FRuler;
};

}  // namespace vb
