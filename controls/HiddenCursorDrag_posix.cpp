// The hidden-cursor drag's system side without a screen: the pointer of the
// headless window system (setting it queues a move, as the system's does),
// its monitors, and a show count.
#include "controls/HiddenCursorDrag.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {

namespace {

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

ICursorDragSystem& PlatformCursorDragSystem() {
  static THeadlessCursorDrag system;
  return system;
}

}  // namespace vb
