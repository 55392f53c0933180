// The non-client area of bordered controls on Windows: the client rectangle the
// system proposes, the frame recomputation, and painting the border on the window's
// device context.

#include <windows.h>

#include <algorithm>

#include "controls/QuickBorderedControl.h"
#include "graphics/ClassicFrames.h"

namespace vb::borderedsys {

void ShrinkProposedClient(TMessage& m, int32_t width) {
  if (width <= 0 || !m.LParam) return;
  // Both forms of the message start with the proposed client rectangle (window
  // coordinates of the parent).
  RECT& r =
      m.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0] : *reinterpret_cast<RECT*>(m.LParam);
  r.left += width;
  r.top += width;
  r.right = std::max(r.left, r.right - width);
  r.bottom = std::max(r.top, r.bottom - width);
}

void FrameChanged(void* window) {
  if (window)
    SetWindowPos(static_cast<HWND>(window), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace {

// Binds a canvas to a device context and gives back whatever it held before.
class TCanvasLock {
 public:
  TCanvasLock(TCanvas& canvas, HDC dc) noexcept : FCanvas(canvas), FPrevious(canvas.Handle()) {
    FCanvas.SetHandle(dc);
  }
  ~TCanvasLock() { FCanvas.SetHandle(FPrevious); }
  TCanvasLock(const TCanvasLock&) = delete;
  TCanvasLock& operator=(const TCanvasLock&) = delete;

 private:
  TCanvas& FCanvas;
  void* FPrevious;
};

// The client rectangle in window coordinates.
RECT ClientInWindow(HWND w, const RECT& window) {
  RECT client{};
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  return client;
}

}  // namespace

void PaintBorder(void* window, uintptr_t updateRegion, TCanvas& canvas, TQuickBorderStyle style,
                 const TBevelColors& colors) {
  HWND w = static_cast<HWND>(window);
  if (!w) return;
  RECT bounds{};
  GetWindowRect(w, &bounds);
  const RECT client = ClientInWindow(w, bounds);
  HDC dc = GetWindowDC(w);
  if (!dc) return;
  bool paint = true;
  // 1 (or nothing) stands for the whole window; a real region is in screen coordinates.
  if (updateRegion > 1) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    HRGN inside = CreateRectRgnIndirect(&client);
    paint =
        clip && inside && CombineRgn(clip, reinterpret_cast<HRGN>(updateRegion), nullptr, RGN_COPY) != ERROR;
    if (paint) {
      OffsetRgn(clip, -bounds.left, -bounds.top);
      const int kind = CombineRgn(clip, clip, inside, RGN_DIFF);
      paint = kind != NULLREGION && kind != ERROR;
    }
    if (paint) SelectClipRgn(dc, clip);
    if (inside) DeleteObject(inside);
    if (clip) DeleteObject(clip);
  } else {
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  }
  if (paint) {
    const TCanvasLock lock(canvas, dc);
    DrawClassicBorderDC(style, canvas, {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top},
                        colors);
  }
  ReleaseDC(w, dc);
}

}  // namespace vb::borderedsys
