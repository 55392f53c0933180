/*
 * Runs a drag whose pointer is hidden and jumps to the opposite side of its monitor instead of
 * stopping at an edge. Start hides the pointer and records the position, ReadDelta is then polled
 * for the motion since the last read, and End restores what Start changed. All three go through
 * CursorDragSystem, so the system must stay the same from Start to End.
 */
#include "controls/HiddenCursorDrag.h"

#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {

namespace {

ICursorDragSystem* GSystem = nullptr;
constexpr int32_t kWrapInset = 32;

TRect Shrunk(const TRect& r) {
  return {r.Left + kWrapInset, r.Top + kWrapInset, r.Right - kWrapInset, r.Bottom - kWrapInset};
}

// Wraps one coordinate into lo..hi (an empty span leaves it alone).
int32_t Wrap(int32_t v, int32_t lo, int32_t hi) {
  if (hi <= lo) return v;
  if (v < lo) return hi + v - lo;
  // With lo 32 and hi 1888, 1890 becomes 34 and 30 becomes 1886: the overshoot carries over to the
  // other side.
  if (v > hi) return v + lo - hi;
  return v;
}

// The pointer of the headless window system (setting it queues a move, as the
// system's does), its monitors, and a show count.
class THeadlessCursorDrag final : public ICursorDragSystem {
 public:
  bool CursorPos(TPoint& p) override {
    p = WindowSystem().CursorPos();
    return true;
  }
  bool SetCursorPos(TPoint p) override {
    auto* headless = dynamic_cast<THeadlessWindowSystem*>(&WindowSystem());
    if (!headless) return false;
    headless->MoveMouse(p);
    return true;
  }
  bool ShowCursor(bool show) override {
    FShown += show ? 1 : -1;
    return true;
  }
  TPoint LogicalToPhysical(TControl&, TPoint p) override { return p; }
  TRect WrapBounds(TPoint p) override { return Screen().MonitorFromPoint(p).Bounds; }
  bool RightCtrlDown() override { return false; }

 private:
  int32_t FShown = 0;
};

}  // namespace

ICursorDragSystem& HeadlessCursorDragSystem() {
  static THeadlessCursorDrag system;
  return system;
}

void SetCursorDragSystem(ICursorDragSystem* system) noexcept { GSystem = system; }
ICursorDragSystem& CursorDragSystem() noexcept { return GSystem ? *GSystem : PlatformCursorDragSystem(); }

THiddenCursorDrag& HiddenCursorDrag() noexcept {
  static THiddenCursorDrag drag;
  return drag;
}

bool THiddenCursorDrag::Start(TControl& control, TPoint screen, TShiftState shift) {
  if (FActive) return false;
  ICursorDragSystem& sys = CursorDragSystem();
  const TPoint p = sys.LogicalToPhysical(control, screen);
  // Hiding comes before any field is changed, so a refusal leaves the object as it was.
  if (!sys.ShowCursor(false)) return false;
  FStart = FLast = p;
  FShift = shift;
  FByTouch = (shift & (ssTouch | ssPen)) != 0;
  FFactor = FByTouch ? 3 : 1;
  FWrap = Shrunk(sys.WrapBounds(p));
  FActive = true;
  return true;
}

TPoint THiddenCursorDrag::ReadDelta() {
  if (!FActive) return {};
  ICursorDragSystem& sys = CursorDragSystem();
  TPoint cur;
  if (!sys.CursorPos(cur)) return {};
  const TPoint delta{(FLast.X - cur.X) * FFactor, (FLast.Y - cur.Y) * FFactor};
  FLast = cur;
  if (!FByTouch) {
    const TPoint wrapped{Wrap(cur.X, FWrap.Left, FWrap.Right), Wrap(cur.Y, FWrap.Top, FWrap.Bottom)};
    if (!(wrapped == cur)) {
      if (!sys.SetCursorPos(wrapped)) return {};
      // The jump becomes the new reference point; otherwise the next read would count it as a
      // motion across the whole screen.
      FLast = wrapped;
    }
  }
  return delta;
}

void THiddenCursorDrag::End() {
  if (!FActive) return;
  ICursorDragSystem& sys = CursorDragSystem();
  // Moved back while still hidden, so the pointer does not appear at the drag's last position
  // first.
  if (!FByTouch) sys.SetCursorPos(FStart);
  sys.ShowCursor(true);
  FActive = false;
}

}  // namespace vb
