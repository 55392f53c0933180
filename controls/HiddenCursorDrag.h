#pragma once
// The hidden-cursor drag of the knobs: one process-wide drag at a time, with
// the pointer hidden and wrapped around inside its monitor so that a drag
// never runs into a screen edge, and put back where it started at the end.
//
// The rules are portable; the system's part (reading, setting, hiding the
// pointer, the monitor under it, physical pixels) sits behind
// ICursorDragSystem: HiddenCursorDrag_win32.cpp on Windows, the headless
// window system's pointer natively.
//
// Threads: the user-interface thread only.

#include <cstdint>

#include "toolkit/Controls.h"

namespace vb {

class ICursorDragSystem {
 public:
  virtual ~ICursorDragSystem() = default;
  // The pointer's screen position (physical pixels where the system has them); false on failure.
  virtual bool CursorPos(TPoint& p) = 0;
  virtual bool SetCursorPos(TPoint p) = 0;
  // Hides (false) or shows (true) the pointer; false when it cannot.
  virtual bool ShowCursor(bool show) = 0;
  // A logical screen point of control's top-level window in physical pixels.
  [[nodiscard]] virtual TPoint LogicalToPhysical(TControl& control, TPoint p) = 0;
  // The bounds of the monitor under p intersected with the pointer's clip rectangle.
  [[nodiscard]] virtual TRect WrapBounds(TPoint p) = 0;
  // Whether the right-hand Ctrl key is held now.
  [[nodiscard]] virtual bool RightCtrlDown() = 0;
};

// The headless window system's pointer (natively the build's own; tests on
// Windows that run on the headless window side install it).
[[nodiscard]] ICursorDragSystem& HeadlessCursorDragSystem();
// The build's own (Windows, or the headless pointer).
[[nodiscard]] ICursorDragSystem& PlatformCursorDragSystem();
// Installs another system (null: the platform's). Only while no drag is active.
void SetCursorDragSystem(ICursorDragSystem* system) noexcept;
[[nodiscard]] ICursorDragSystem& CursorDragSystem() noexcept;

class THiddenCursorDrag {
 public:
  // Starts a drag at a screen point; false (and no drag) when one is active
  // or the pointer cannot be hidden. Touch and pen (ssTouch, ssPen) count triple.
  bool Start(TControl& control, TPoint screen, TShiftState shift);
  // The motion since the last read, (last - current) x factor: positive when
  // the pointer moved left or up. A pointer outside the wrap rectangle is
  // moved to its opposite side (not for touch and pen). Zero on failure.
  [[nodiscard]] TPoint ReadDelta();
  // Puts the pointer back where the drag started (not for touch and pen) and shows it.
  void End();

  [[nodiscard]] bool Active() const noexcept { return FActive; }
  [[nodiscard]] TPoint StartPoint() const noexcept { return FStart; }
  [[nodiscard]] int32_t Factor() const noexcept { return FFactor; }
  // wwFixedMoveSpeed: no triple speed.
  void CancelTripleSpeed() noexcept { FFactor = 1; }
  [[nodiscard]] const TRect& WrapRect() const noexcept { return FWrap; }
  [[nodiscard]] TShiftState Shift() const noexcept { return FShift; }

 private:
  bool FActive = false;
  bool FByTouch = false;
  TPoint FStart, FLast;
  TShiftState FShift = 0;
  int32_t FFactor = 1;
  TRect FWrap{-1000000, -1000000, 1000000, 1000000};
};

// The process-wide drag.
[[nodiscard]] THiddenCursorDrag& HiddenCursorDrag() noexcept;

}  // namespace vb
