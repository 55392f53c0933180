// What the panels and forms need from the system: the window placement, the
// drawing locks, the whole-window device context, and the non-client records
// (whose portable mirrors are checked against the system's here).

#include <windows.h>

#include <cstddef>
#include <vector>

#include "controls/WPControl.h"

namespace vb {

// Equal size together with an equal offset of the last member makes a padded or reordered mirror
// fail the build instead of misreading a record at run time.
static_assert(sizeof(TRect) == sizeof(RECT) && offsetof(TRect, Bottom) == offsetof(RECT, bottom));
static_assert(sizeof(TPoint) == sizeof(POINT));
static_assert(sizeof(TWindowPosRecord) == sizeof(WINDOWPOS) &&
              offsetof(TWindowPosRecord, X) == offsetof(WINDOWPOS, x) &&
              offsetof(TWindowPosRecord, Flags) == offsetof(WINDOWPOS, flags));
static_assert(sizeof(TMinMaxInfoRecord) == sizeof(MINMAXINFO) &&
              offsetof(TMinMaxInfoRecord, MaxTrackSize) == offsetof(MINMAXINFO, ptMaxTrackSize));
static_assert(WM_WPRELEASELOCK == 0x056C && WM_TOUCHHITTESTING == 0x024D && HTERROR == -2);

namespace wpsys {

namespace {
HWND Window(void* w) { return static_cast<HWND>(w); }
TRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

// On false, out is left as the caller had it.
bool GetPlacement(void* window, TWindowPlacementInfo& out) {
  WINDOWPLACEMENT p{};
  // The system rejects the call unless length is filled in first.
  p.length = sizeof(p);
  if (!window || !GetWindowPlacement(Window(window), &p)) return false;
  // The style tells the state as it is being changed; the placement's own
  // field lags behind while a maximise is in progress.
  const LONG_PTR style = GetWindowLongPtrW(Window(window), GWL_STYLE);
  // Minimised is tested first, so a window that carries both style bits, one minimised from its
  // maximised state, reads as minimised.
  out.State = (style & WS_MINIMIZE)   ? TWindowPlacementInfo::wsMinimized
              : (style & WS_MAXIMIZE) ? TWindowPlacementInfo::wsMaximized
                                      : TWindowPlacementInfo::wsNormal;
  out.Normal = FromRECT(p.rcNormalPosition);
  return true;
}

// The current placement is read first so that the fields not set here, such as the minimised
// position, go back unchanged.
bool SetPlacement(void* window, const TRect& normal, int32_t showCmd, TPoint maxPosition) {
  WINDOWPLACEMENT p{};
  p.length = sizeof(p);
  if (!window || !GetWindowPlacement(Window(window), &p)) return false;
  p.rcNormalPosition = RECT{normal.Left, normal.Top, normal.Right, normal.Bottom};
  p.ptMaxPosition = POINT{maxPosition.X, maxPosition.Y};
  p.flags |= WPF_SETMINPOSITION;
  p.showCmd = UINT(showCmd);
  return SetWindowPlacement(Window(window), &p) != FALSE;
}

void ShowMaximized(void* window, bool maximized) {
  // SW_RESTORE also brings back a minimised window, not just a maximised one.
  if (window) ShowWindow(Window(window), maximized ? SW_MAXIMIZE : SW_RESTORE);
}

void SetRedraw(void* window, bool on) {
  // While redraw is off the window's changes are not painted, and switching it on again repaints
  // nothing by itself; the caller follows with Redraw.
  if (window) SendMessageW(Window(window), WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

void Redraw(void* window, uint32_t flags) {
  if (window) RedrawWindow(Window(window), nullptr, nullptr, flags);
}

// Null is meaningful here: it releases the lock, which is why there is no test. The system locks
// one window at a time.
void LockDrawing(void* window) { LockWindowUpdate(Window(window)); }

// Every non-null result must go back through ReleaseWindowDC with the same window.
void* GetWindowDC(void* window) { return window ? ::GetWindowDC(Window(window)) : nullptr; }

void ReleaseWindowDC(void* window, void* dc) {
  if (dc) ReleaseDC(Window(window), static_cast<HDC>(dc));
}

bool NCPaintRegion(void* window, uintptr_t wParam, TRegion& out) {
  // The value 1 is the system's way of saying the whole window, and 0 is no region; neither is a
  // handle to read.
  if (wParam <= 1) return false;
  HRGN h = reinterpret_cast<HRGN>(wParam);
  // Called without a buffer, GetRegionData answers the byte count needed; the second call fills
  // it.
  const DWORD size = GetRegionData(h, 0, nullptr);
  if (!size) return false;
  std::vector<uint8_t> bytes(size);
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  if (!GetRegionData(h, size, data)) return false;
  // The region is in screen coordinates; the window's device context in window ones.
  RECT w{};
  GetWindowRect(Window(window), &w);
  out.Clear();
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  // With the window's left edge at 100, a rectangle starting at screen column 130 starts at 30 in
  // out.
  for (DWORD i = 0; i < data->rdh.nCount; ++i) out.Unite(FromRECT(rects[i]).Offset(-w.left, -w.top));
  return true;
}

int32_t SizingFrameWidth() { return GetSystemMetrics(SM_CXSIZEFRAME); }

bool ShowNoActivate(void* window) {
  if (!window) return false;
  // ShowWindow answers whether the window was visible before, not whether it worked, so its result
  // is not passed on.
  ShowWindow(Window(window), SW_SHOWNOACTIVATE);
  return true;
}

void SetFocusTo(void* window) {
  if (window) ::SetFocus(Window(window));
}

void ChangeExStyle(void* window, uint32_t set, uint32_t clear) {
  if (!window) return;
  const LONG_PTR style = GetWindowLongPtrW(Window(window), GWL_EXSTYLE);
  // Clearing comes after setting, so a bit given in both set and clear ends up cleared.
  const LONG_PTR next = (style | LONG_PTR(set)) & ~LONG_PTR(clear);
  if (next != style) SetWindowLongPtrW(Window(window), GWL_EXSTYLE, next);
}

}  // namespace wpsys

}  // namespace vb
