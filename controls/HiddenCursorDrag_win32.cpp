// The hidden-cursor drag's system side on Windows: the pointer in physical
// pixels where the system offers that (per-monitor scaling), its show count,
// the monitor under it and the pointer's clip rectangle.
#include <windows.h>

#include "controls/HiddenCursorDrag.h"

namespace vb {

namespace {

using TPointCall = BOOL(WINAPI*)(POINT*);
using TSetPointCall = BOOL(WINAPI*)(int, int);
using TConvertCall = BOOL(WINAPI*)(HWND, POINT*);

// Gives null when the system lacks the function; the members below then fall back to the plain
// calls or leave points unconverted.
template <class T>
T User32(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  return user ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

class TWinCursorDrag final : public ICursorDragSystem {
 public:
  bool CursorPos(TPoint& p) override {
    POINT pt{};
    const BOOL ok = FGetPhysical ? FGetPhysical(&pt) : GetCursorPos(&pt);
    if (!ok) return false;
    p = {pt.x, pt.y};
    return true;
  }
  bool SetCursorPos(TPoint p) override {
    return (FSetPhysical ? FSetPhysical(p.X, p.Y) : ::SetCursorPos(p.X, p.Y)) != FALSE;
  }
  bool ShowCursor(bool show) override {
    ::ShowCursor(show ? TRUE : FALSE);
    // The system's call returns its show count, not success, so there is no failure to report. The
    // count adds up, which is why each hide needs one show.
    return true;
  }
  TPoint LogicalToPhysical(TControl& control, TPoint p) override {
    if (!FConvert) return p;
    TControl* top = &control;
    while (top->Parent()) top = top->Parent();
    auto* windowed = dynamic_cast<TWinControl*>(top);
    // Without a window there is no scaling to convert by, and the point goes back unchanged.
    if (!windowed || !windowed->HandleAllocated()) return p;
    HWND w = GetAncestor(static_cast<HWND>(windowed->Handle()), GA_ROOT);
    POINT pt{p.X, p.Y};
    if (w && FConvert(w, &pt)) return {pt.x, pt.y};
    return p;
  }
  TRect WrapBounds(TPoint p) override {
    RECT clip{};
    GetClipCursor(&clip);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    // Starts from the clip rectangle so that it still holds when the monitor cannot be queried. A
    // monitor of 0..1920 with a clip of 100..800 gives 100..800.
    RECT r = clip;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{p.X, p.Y}, MONITOR_DEFAULTTONEAREST), &mi))
      IntersectRect(&r, &mi.rcMonitor, &clip);
    return {r.left, r.top, r.right, r.bottom};
  }
  // The high bit means held down; the low bit is the toggle state and is masked off.
  bool RightCtrlDown() override { return (GetKeyState(VK_RCONTROL) & 0x8000) != 0; }

 private:
  TPointCall FGetPhysical = User32<TPointCall>("GetPhysicalCursorPos");
  TSetPointCall FSetPhysical = User32<TSetPointCall>("SetPhysicalCursorPos");
  TConvertCall FConvert = User32<TConvertCall>("LogicalToPhysicalPoint");
};

}  // namespace

ICursorDragSystem& PlatformCursorDragSystem() {
  static TWinCursorDrag system;
  return system;
}

}  // namespace vb
