// The vector and glass forms' side of the system: the thread mouse hook of modal forms,
// gesture information, pending paints, the compositor's glass frame and layered windows
// (the compositor and layered-window functions bound by name, util/OsHelpers_win32.h).
#include <windows.h>

#include <cstring>

#include "controls/GlassForm.h"
#include "util/OsHelpers_win32.h"

namespace vb::glasssys {

namespace {

// The handle and its callback are kept per thread because the hook below covers the calling thread
// alone. A form must therefore remove its hook on the thread that installed it.
thread_local HHOOK tHook = nullptr;
thread_local void (*tOnNCRightPress)() = nullptr;
TGestureReader gGestureReader = nullptr;
TGesturePointHook gPointHook = nullptr;

// Looks at the message and passes it on in every case, so the right press still reaches its
// window. Testing for HC_ACTION leaves out messages that were peeked without being removed, which
// would otherwise be reported more than once.
LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == WM_NCRBUTTONDOWN && tOnNCRightPress) tOnNCRightPress();
  return CallNextHookEx(tHook, code, wp, lp);
}

// The system's gesture record and its reader, looked up by name (older systems lack it).
bool SystemGesture(intptr_t lParam, TGestureInfo& out) {
  using TGetGestureInfo = BOOL(WINAPI*)(HGESTUREINFO, PGESTUREINFO);
  using TClose = BOOL(WINAPI*)(HGESTUREINFO);
  static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  static const auto get = user32 ? reinterpret_cast<TGetGestureInfo>(
                                       reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetGestureInfo")))
                                 : nullptr;
  static const auto close = user32 ? reinterpret_cast<TClose>(reinterpret_cast<void (*)()>(
                                         GetProcAddress(user32, "CloseGestureInfoHandle")))
                                   : nullptr;
  if (!get) return false;
  GESTUREINFO gi{};
  // The system checks the record's size, so it has to be filled in before the call.
  gi.cbSize = sizeof(gi);
  if (!get(reinterpret_cast<HGESTUREINFO>(lParam), &gi)) return false;
  out.Id = gi.dwID;
  out.Flags = gi.dwFlags;
  out.Location = {gi.ptsLocation.x, gi.ptsLocation.y};
  out.Arguments = gi.ullArguments;
  // The fields are copied first because closing ends the handle's life. After a successful read
  // the same lParam cannot be read a second time.
  if (close) close(reinterpret_cast<HGESTUREINFO>(lParam));
  return true;
}

}  // namespace

// False means either that this thread already has a hook, whose callback then stays in place, or
// that the system refused a new one.
bool InstallMouseHook(void (*onNCRightPress)()) {
  if (tHook) return false;
  tHook = SetWindowsHookExW(WH_MOUSE, &MouseHook, nullptr, GetCurrentThreadId());
  // Setting the callback after the hook leaves no gap: the hook runs on this same thread, and only
  // while it fetches messages.
  if (tHook) tOnNCRightPress = onNCRightPress;
  return tHook != nullptr;
}

void RemoveMouseHook() {
  if (!tHook) return;
  UnhookWindowsHookEx(tHook);
  tHook = nullptr;
  tOnNCRightPress = nullptr;
}

bool MouseHookInstalled() { return tHook != nullptr; }

// An installed reader replaces the system's entirely; when it returns false, the system is not
// asked as a second try.
bool ReadGesture(intptr_t lParam, TGestureInfo& out) {
  return gGestureReader ? gGestureReader(lParam, out) : SystemGesture(lParam, out);
}

void SetGestureReader(TGestureReader reader) { gGestureReader = reader; }
void SetGesturePointHook(TGesturePointHook hook) { gPointHook = hook; }
TGesturePointHook GesturePointHook() { return gPointHook; }

void DispatchPendingPaints(int32_t max) {
  // WM_PAINT keeps coming while a window has an invalid area, so a window that does not validate
  // itself would hold this loop forever without max. The null window takes in the windows of this
  // thread.
  MSG m;
  for (int32_t i = 0; i < max && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
    DispatchMessageW(&m);
}

bool ExtendFrame(void* window, const TRect& margins) {
  BindOptionalFunctions();
  using TExtend = HRESULT(WINAPI*)(HWND, const MARGINS*);
  const auto extend = OptionalProc<TExtend>("DwmExtendFrameIntoClientArea");
  if (!extend || !CompositionEnabled()) return false;
  // MARGINS is ordered left, right, top, bottom, unlike a rectangle. The four values are widths of
  // the frame at each side, not corner positions.
  const MARGINS m{margins.Left, margins.Right, margins.Top, margins.Bottom};
  return SUCCEEDED(extend(static_cast<HWND>(window), &m));
}

void DisableBlurBehind(void* window) { BlurBehind(static_cast<HWND>(window), false); }

bool UpdateLayered(void* window, TDIB& surface, const TRect& bounds) {
  BindOptionalFunctions();
  using TUpdate = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
  const auto update = OptionalProc<TUpdate>("UpdateLayeredWindow");
  const int32_t w = bounds.Width(), h = bounds.Height();
  // A surface larger than bounds is accepted and its top-left part is shown; a smaller one would
  // make the row copy read past its end.
  if (!update || surface.BitCount() != 32 || surface.Width() < w || surface.Height() < h || w <= 0 || h <= 0)
    return false;
  // The surface's premultiplied rows, top-down, in a section the system can read.
  BITMAPINFO bi{};
  // The negative height makes the section top-down, so row 0 is the top row as in the copy below.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return false;
  // Rows are copied one by one because the surface's stride may differ from the section's, which
  // at 32 bits is exactly w * 4 bytes, 400 for a width of 100.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(bits) + ptrdiff_t(y) * w * 4,
                surface.PixelBase() + ptrdiff_t(y) * surface.Stride(), size_t(w) * 4);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, section);
  // The update also moves and sizes the window: pos and size come from bounds, in screen
  // coordinates.
  POINT pos{bounds.Left, bounds.Top}, src{0, 0};
  SIZE size{w, h};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL ok = update(static_cast<HWND>(window), screen, &pos, &size, mem, &src, 0, &blend, ULW_ALPHA);
  // The section must leave the device context before it is deleted, as a selected bitmap cannot
  // be.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  DeleteObject(section);
  return ok != FALSE;
}

}  // namespace vb::glasssys
